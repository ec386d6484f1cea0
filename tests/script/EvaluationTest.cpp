/*
 * Runs short script programs and compares their printed values, logged errors and call depth with
 * what is expected. Programs go through Run or RunToString into the root scope m_root, where names
 * stay from one run to the next within a test; a failing statement is logged and turned into an
 * error value. Some later tests instead parse a name or a chain once and evaluate it directly
 * while the scopes around it change, to check that nothing remembered from an earlier evaluation
 * outlives the change.
 */
#include "ScriptTestHelpers.h"
#include "script/CallScope.h"

#include <functional>

namespace
{

using script::ObjectPtr;
using testsupport::HasLogStartingWith;
using testsupport::ValueOf;

class EvaluationTest : public testsupport::ScriptFixture
{
};

// The rows share one root scope and nothing is removed between them, so names such as f, l and x
// stay behind. A row that reads a name therefore assigns it first.
TEST_F(EvaluationTest, ProgramsGiveTheirLastValue)
{
    // ":=" declares in the running function's own scope, while "=" writes to a variable found
    // further out. So {y := 5; y} leaves the outer y at 1, and {y = 7} changes it to 7.
    const struct
    {
        // Names match whatever their case: Foo, FOO and foo are one variable.
        const char* program;
        // The printed form of the last statement's value. "(1)" is just 1, but "()" and "(1, 2)"
        // are lists. Indexing by a list keeps that list's shape, so [[0, 1], 2] gives [[10, 20],
        // 30].
        const char* result;
    } cases[] = {
        {"x = 1; x = 2; x", "2"},
        {"Foo = 1; foo", "1"},
        {"Foo = 1; FOO = 2; foo", "2"},
        {"(1)", "1"},
        {"()", "[]"},
        {"(1, 2)", "[1, 2]"},
        {"[1]", "[1]"},
        {"[]", "[]"},
        {"f = {5}; f", "5"},
        {"adder = (n)=>{(x)=>{x + n}}; add2 = adder(2); add2(5)", "7"},
        {"adder = (n)=>{(x)=>{x + n}}; adder(2)(40)", "42"},
        {"y = 1; g = {y := 5; y}; [g, y]", "[5, 1]"},
        {"y = 1; h = {y = 7}; h; y", "7"},
        {"f = (a, b)=>{a - b}; f(10, 4)", "6"},
        {"f = (a)=>{a * 2}; f 21", "42"},
        {"1 - 2 + 3", "2"},
        {"2 + 3 * 4", "14"},
        {"l = [10, 20, 30]; [l 0, l(2)]", "[10, 30]"},
        {"l = [10, 20, 30]; l [2, 0]", "[30, 10]"},
        {"l = [10, 20, 30]; l [[0, 1], 2]", "[[10, 20], 30]"},
        {"l = [10, 20, 30]; l []", "[]"},
        {"", "void"},
        {"x := 1", "1"},
        {"null", "null"},
        {"s = \"a\\tb\"; s", "a\tb"},
        {"f = (a, b)=>{a - b}; f(f(10, 1), f(f(3, 1), 1))", "8"},
        {"k = {3}; [k, k, k + k]", "[3, 3, 6]"},
    };
    // The nested call row shows that arguments of inner calls stay apart: f(10, 1) is 9, f(f(3,
    // 1), 1) is 1, and 9 - 1 gives 8.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, RunToString(c.program)) << c.program;
}

TEST_F(EvaluationTest, FailingStatementIsLoggedAndTheNextOneRuns)
{
    // Reading the name of a function without parameters calls it. In "f = {5}; f()" the name
    // already gives 5, and the parentheses are then applied to a number.
    const struct
    {
        const char* program;
        // The statement as printed back from its parsed form, not as typed: "l 3" comes back as
        // "l(3)". When a statement inside a function body fails, it is that inner one, "q" rather
        // than "f(1)".
        const char* failing;
        const char* message;
    } cases[] = {
        {"nosuch", "nosuch", "Cannot find identifier \"nosuch\" in \"[ROOT]\""},
        {"f = {5}; f()", "f()", "Function call applied to non-function: f()"},
        {"3(1)", "3(1)", "Function call applied to non-function: 3(1)"},
        {"l = [10, 20, 30]; l 3", "l(3)", "List index out of bounds"},
        {"l = [10, 20, 30]; l(-1)", "l( - 1)", "List index out of bounds"},
        {"l = [10, 20, 30]; l 1.0", "l(1.0)", "Bad index in list: 1"},
        {"l = [10, 20, 30]; l \"a\"", "l(\"a\")", "Bad index in list: a"},
        {"l = [10, 20, 30]; l()", "l()", "Wrong number of arguments to list index"},
        {"l = [10, 20, 30]; l(1, 2)", "l(1, 2)", "Wrong number of arguments to list index"},
        {"f = (a, b)=>{a}; f(1)", "f(1)", "Wrong number of arguments to function"},
        {"f = (x)=>{x = 1}; r = f(2)", "x = 1", "Cannot set constant variable: \"x\""},
        {"f = (x)=>{q}; f(1)", "q",
         "Cannot find identifier \"q\" in \"[function closure: (x)=>{q}]\""},
        {"3 -> {1}", "3 -> {1}",
         "Bad indirection (->): a class object must proceed the indirection (i.e: \"foo -> "
         "{bar}\""},
        {"obj -> 5", "obj -> 5",
         "Bad indirection (->): a function must follow the indirection (i.e: \"foo -> {bar}\""},
    };
    for (const auto& c : cases)
    {
        // Only the last row uses obj, but it is set up and removed in every pass so that the rows
        // start alike.
        m_root->AddVariable("obj", ObjectPtr(new script::Reflected("obj", nullptr)));
        testsupport::LogCapture capture;
        // The two added statements show that evaluation went on after the failure: the result is
        // 99 although a statement before them threw.
        const ObjectPtr result = Run(util::String(c.program) + "; after = 99; after");
        // Stops the test here if the result is not an integer, because the next line dereferences
        // the same lookup.
        ASSERT_TRUE(ValueOf<int>(result)) << c.program;
        EXPECT_EQ(99, *ValueOf<int>(result)) << c.program;
        // One failure leaves three traces in the log: when it is thrown, when it is caught, and
        // with the code that failed. The first two are matched by their beginning, so text may
        // follow the message.
        EXPECT_TRUE(HasLogStartingWith(capture, "Exception thrown: " + util::String(c.message)))
            << c.program;
        EXPECT_TRUE(HasLogStartingWith(capture, "Caught exception: " + util::String(c.message)))
            << c.program;
        EXPECT_TRUE(
            capture.Contains("Failed to evaluate: " + util::String(c.failing) + ", " + c.message))
            << c.program;
        m_root->RemoveVariable("obj");
        // Also runs for rows that define no f, so removing a name that is not there has to be
        // harmless.
        m_root->RemoveVariable("f");
    }
}

// The arguments of a call that failed half way are gone by the next call.
TEST_F(EvaluationTest, ACallAfterAFailedArgumentGetsOnlyItsOwnArguments)
{
    testsupport::LogCapture capture;
    // When nowhere fails, the outer call has already gathered 1 and the inner one 2. If either
    // stayed behind, f(5, 2) would get too many arguments instead of giving 3.
    EXPECT_EQ("3", RunToString("f = (a, b)=>{a - b}; f(1, f(2, nowhere)); f(5, 2)"));
    // The same for a list and an infix operator that are given up half way. The f from the run
    // before is still there, and 1 - 2 gives -1.
    EXPECT_EQ("-1", RunToString("[1, 2 + nowhere]; f(1, 2)"));
    EXPECT_FALSE(capture.Contains("Wrong number of arguments"));
}

TEST_F(EvaluationTest, FailedStatementGivesAnErrorValueAndSilentSettingsLogNothing)
{
    EXPECT_EQ("error", RunToString("nosuch"));
    m_settings.silent = true;
    testsupport::LogCapture capture;
    // The value 1 of the first statement is not a fallback: the result belongs to the last
    // statement, which failed.
    EXPECT_EQ("error", RunToString("1; nosuch"));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST_F(EvaluationTest, DeclarationWarnsWhenTheNameExistsInTheSameScope)
{
    testsupport::LogCapture capture;
    // "x = 1" creates x in the root scope, so ":=" meets it there. The warning does not stop the
    // declaration, and x is 3 afterwards.
    EXPECT_EQ("3", RunToString("x = 1; x := 3; x"));
    EXPECT_TRUE(capture.Contains("Variable \"x\" already declared in this scope"));
}

TEST_F(EvaluationTest, MemberAccessStartsTheLookupInTheOwner)
{
    const script::ReflectedPtr a(new script::Reflected("a", nullptr));
    m_root->AddVariable("a", a);
    // The lookup of b starts in a, finds nothing there and goes on to the root, so the assignment
    // changes the root's b and adds no member to a.
    Run("b = 1; a.b = 2");
    EXPECT_FALSE(a->HasVariable("b"));
    EXPECT_EQ("2", RunToString("b"));
    // ":=" does not search: it declares b in a itself, which from then on hides the root's b for
    // a.b.
    Run("a.b := 5");
    EXPECT_EQ("5", RunToString("a.b"));
    EXPECT_EQ("2", RunToString("b"));
    // A plain assignment inside "->" does not create a member of a. Once y has been declared
    // there, the same kind of assignment finds and changes it.
    Run("a -> {x = 1}");
    EXPECT_FALSE(a->HasVariable("x"));
    Run("a.y := 0; a -> {y = 2}");
    EXPECT_EQ("2", a->FindValue("y")->ToString());
}

TEST_F(EvaluationTest, MemberAccessOnANonObjectFailsTheOwnerAssertion)
{
    testsupport::LogCapture capture;
    // i holds a number, so there is no scope in which the lookup of b could start.
    Run("i = 3; i.b");
    EXPECT_TRUE(
        HasLogStartingWith(capture, "Failed to evaluate: i.b, Data assertion failed: \"owner\""));
}

// Wraps inner in depth pairs of open and close: Nested("id(", "7", ")", 2) gives "id(id(7))". With
// a depth of 0 the text is inner alone.
util::String Nested(const util::String& open, const util::String& inner, const util::String& close,
                    int depth)
{
    util::String text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// NameChain(3) defines f1 = {f2}, f2 = {f3} and f3 = {7}, then reads f1, which takes three nested
// calls. f1 may name f2 before it exists because a body is looked up when it runs.
util::String NameChain(int length)
{
    util::String text;
    for (int i = 1; i < length; ++i)
        text += "f" + std::to_string(i) + " = {f" + std::to_string(i + 1) + "};\n";
    return text + "f" + std::to_string(length) + " = {7};\nf1";
}

// Every call path counts: call expressions, names of functions without arguments, infix
// operators and "->".
TEST_F(EvaluationTest, OneHundredNestedCallsSucceedOnEveryPathAndTheNextFails)
{
    m_root->AddVariable("obj", ObjectPtr(new script::Reflected("obj", nullptr)));
    Run("id = (x)=>{x}");
    const struct
    {
        const char* path;
        // Builds a program that needs the given number of nested calls. The lambdas capture
        // nothing, so they convert to plain function pointers.
        util::String (*program)(int depth);
    } paths[] = {
        {"call", [](int depth) { return Nested("id(", "7", ")", depth); }},
        {"name", [](int depth) { return NameChain(depth); }},
        {"infix", [](int depth) { return Nested("0 ^ ", "7", "", depth); }},
        {"->", [](int depth) { return Nested("obj -> {", "7", "}", depth); }},
    };
    for (const auto& path : paths)
    {
        {
            // The inner block ends this capture before the one for 101 calls begins, which keeps
            // the two logs apart.
            testsupport::LogCapture capture;
            const ObjectPtr result = Run(path.program(100));
            EXPECT_TRUE(ValueOf<int>(result)) << path.path << " gave " << result->ToString();
            EXPECT_FALSE(HasLogStartingWith(capture, "Exception thrown: Stack overflow!"))
                << path.path;
            // The depth has to be back at zero, or the next program would start with less room
            // than 100 calls.
            EXPECT_EQ(0u, m_settings.depth) << path.path;
        }
        testsupport::LogCapture capture;
        // One call past the limit. The count must also return to zero when the exception unwinds
        // through the nested calls.
        Run(path.program(101));
        EXPECT_TRUE(HasLogStartingWith(
            capture, "Exception thrown: Stack overflow! Please don't make too deep function calls"))
            << path.path;
        EXPECT_EQ(0u, m_settings.depth) << path.path;
    }
}

TEST_F(EvaluationTest, SelfRecursionThroughANameStopsAtTheLimit)
{
    testsupport::LogCapture capture;
    // The body of f reads f, and reading it calls it again, so without the limit this would not
    // end.
    EXPECT_EQ("error", RunToString("f = {f}; f"));
    EXPECT_TRUE(HasLogStartingWith(capture, "Exception thrown: Stack overflow!"));
    EXPECT_EQ(0u, m_settings.depth);
}

// One parsed name read and assigned again and again finds what the scopes on its way hold
// now: after members are added, removed or hidden, owners change, and a scope dies and
// another takes its place.
TEST_F(EvaluationTest, AParsedNameFindsTheScopesAsTheyAreNow)
{
    testsupport::LogCapture capture;
    const auto Int = [](int value) { return ObjectPtr(new script::Value<int>(value)); };
    // Both statements are parsed once and used for all steps, so anything they remember from one
    // evaluation is still with them at the next.
    const script::ExpressionPtr read = Parse("x")->GetStatements().at(0);
    const script::ExpressionPtr write = Parse("x = 9")->GetStatements().at(0);
    // The way of the lookup is inner, mid, root. The scope other stands beside mid and becomes the
    // owner of inner half way through the steps.
    const script::ReflectedPtr mid(new script::Reflected("mid", nullptr));
    const script::ReflectedPtr other(new script::Reflected("other", nullptr));
    m_root->AddVariable("mid", mid);
    m_root->AddVariable("other", other);
    script::ReflectedPtr inner(new script::Reflected("inner", nullptr));
    mid->AddVariable("inner", inner);
    // Evaluating the expression directly lets the exception through, unlike Run, so its text is
    // returned as the value to compare. inner is captured by reference because the last step
    // replaces it.
    const auto readX = [&]() -> util::String
    {
        try
        {
            return read->Evaluate(inner, m_settings)->ToString();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
    };
    // The steps build on each other and must stay in this order. Removing the 9 from inner, for
    // example, uncovers the 2 that an earlier step put into mid.
    const struct
    {
        const char* step;
        std::function<void()> change;
        const char* value;
    } steps[] = {
        {"root member", [&] { m_root->AddVariable("x", Int(1)); }, "1"},
        {"hidden by the owner", [&] { mid->AddVariable("x", Int(2)); }, "2"},
        {"hidden by the scope", [&] { inner->AddVariable("x", Int(3)); }, "3"},
        {"written in the scope", [&] { write->Evaluate(inner, m_settings); }, "9"},
        {"scope member removed", [&] { inner->RemoveVariable("x"); }, "2"},
        {"owner member removed", [&] { mid->RemoveVariable("x"); }, "1"},
        {"moved to another owner",
         [&]
         {
             other->AddVariable("x", Int(4));
             // From here the lookup goes from inner to other and then to the root, past mid,
             // although mid still has the variable that holds inner.
             inner->SetOwner(other.Get());
         },
         "4"},
        {"written through the new owner", [&] { write->Evaluate(inner, m_settings); }, "9"},
        {"new owner member removed", [&] { other->RemoveVariable("x"); }, "1"},
        {"root member removed", [&] { m_root->RemoveVariable("x"); },
         "Cannot find identifier \"x\" in \"inner\""},
        {"written at the end of the way", [&] { write->Evaluate(inner, m_settings); }, "9"},
        {"replaced by a scope without it",
         [&]
         {
             // Both references to the old scope have to go, this one in mid and the local one,
             // before it can be freed.
             mid->RemoveVariable("inner");
             // Freed first, so the new scope may take its address.
             inner = script::ReflectedPtr();
             inner = script::ReflectedPtr(new script::Reflected("inner", nullptr));
             mid->AddVariable("inner", inner);
         },
         "Cannot find identifier \"x\" in \"inner\""},
    };
    for (const auto& step : steps)
    {
        step.change();
        // The first read meets the change with what was remembered before it; the second uses
        // whatever the first one left.
        EXPECT_EQ(step.value, readX()) << step.step;
        EXPECT_EQ(step.value, readX()) << step.step << ", read again";
    }
    mid->RemoveVariable("inner");
}

// A chain of names finds each owner as it is now: a changed value of an owner's variable, a
// member changed in the owner, an owner that is a function of no arguments (called on every
// evaluation) and a parameter of the same name in a call scope.
TEST_F(EvaluationTest, ANameChainFindsItsOwnersAsTheyAreNow)
{
    testsupport::LogCapture capture;
    const auto Int = [](int value) { return ObjectPtr(new script::Value<int>(value)); };
    const script::ReflectedPtr a(new script::Reflected("a", nullptr));
    const script::ReflectedPtr b(new script::Reflected("b", nullptr));
    a->AddVariable("x", Int(1));
    b->AddVariable("x", Int(2));
    const script::ReflectedPtr inner(new script::Reflected("inner", nullptr));
    a->AddVariable("p", inner);
    inner->AddVariable("y", Int(7));
    m_root->AddVariable("o", a);
    // g has a parameter named o, which hides the root's o inside its body. f and h read the root's
    // o, and h goes one name further, through p.
    Run("f := ()=>{o.x}; g := (o)=>{o.x}; h := ()=>{o.p.y}");
    int calls = 0;
    const auto readAll = [&]() -> util::String
    {
        util::String text;
        // The values are joined in this order with a space after each, so "2 2 error " means that
        // o.x and f gave 2 and h failed.
        for (const char* program : {"o.x", "f", "h"})
        {
            const ObjectPtr value = Run(program);
            text += (value ? value->ToString() : util::String("<null>")) + " ";
        }
        return text;
    };
    // The steps build on each other. When o first changes to b, which has x but no p, the chains
    // ending in x give 2 while o.p.y fails, until a later step adds p to b.
    const struct
    {
        const char* step;
        std::function<void()> change;
        const char* values;
    } steps[] = {
        {"as made", [] {}, "1 1 7 "},
        {"the owner's variable holds another scope",
         [&] { m_root->FindVariable("o")->SetValue(b); }, "2 2 error "},
        {"a member of the owner changes", [&] { b->FindVariable("x")->SetValue(Int(3)); },
         "3 3 error "},
        {"the owner's scope gains the inner one", [&] { b->AddVariable("p", inner); }, "3 3 7 "},
        {"the owner's variable holds a number",
         [&] { m_root->FindVariable("o")->SetValue(Int(5)); }, "error error error "},
        {"the owner's variable holds the scope again",
         [&] { m_root->FindVariable("o")->SetValue(b); }, "3 3 7 "},
        {"the inner scope's variable holds another scope",
         [&] { b->FindVariable("p")->SetValue(a); }, "3 3 error "},
        {"the owner is a command that gives a scope",
         [&]
         {
             // Reading o now calls this command, and the chain goes on in the scope it returns. a
             // was not changed by the earlier steps, so the values are those of the first row
             // again.
             m_root->FindVariable("o")->SetValue(ObjectPtr(new script::IntrinsicCmd(
                 [&]
                 {
                     ++calls;
                     return ObjectPtr(a);
                 })));
         },
         "1 1 7 "},
    };
    for (const auto& step : steps)
    {
        step.change();
        // Reset in each step, so the count checked after the loop is that of the last one: three
        // programs, read twice, make 6 calls.
        calls = 0;
        EXPECT_EQ(step.values, readAll()) << step.step;
        EXPECT_EQ(step.values, readAll()) << step.step << ", read again";
    }
    EXPECT_EQ(calls, 6) << "the command runs on every evaluation of the chain";
    b->FindVariable("p")->SetValue(inner);
    m_root->AddVariable("other", b);
    // The parameter o holds b, whose x is 3. The root's o would have led to a, whose x is 1.
    EXPECT_EQ("3", RunToString("g(other)")) << "a parameter hides the root's name";
    b->RemoveVariable("p");
    a->RemoveVariable("p");
}

// Members of call scopes change without the count of scope changes: a chain whose walk
// meets a call scope past its first name finds the member as it is now.
TEST_F(EvaluationTest, ANameChainThroughACallScopeFindsItsMembersAsTheyAreNow)
{
    const auto Int = [](int value) { return ObjectPtr(new script::Value<int>(value)); };
    const script::FunctionDeclarationPtr literal(
        new script::FunctionDeclaration({}, script::CodeBlockPtr(new script::CodeBlock())));
    const script::ReflectedPtr call(new script::CallScope(literal, m_root.Get()));
    const script::ReflectedPtr o(new script::Reflected("o", nullptr));
    // o has no x of its own, so o.x is found only by going on from o to its owner, the call scope.
    o->SetOwner(call.Get());
    m_root->AddVariable("o", o);
    const script::ExpressionPtr read = Parse("o.x")->GetStatements().at(0);
    for (int value : {1, 2, 3})
    {
        // Removing and adding gives the scope a new variable in each pass, not just a new value.
        // In the first pass there is nothing to remove.
        call->RemoveVariable("x");
        call->AddVariable("x", Int(value));
        EXPECT_EQ(std::to_string(value), read->Evaluate(m_root, m_settings)->ToString());
        EXPECT_EQ(std::to_string(value), read->Evaluate(m_root, m_settings)->ToString())
            << "read again";
    }
    // The root still holds o after the local references are gone, and o's owner is the call scope
    // made in this test, so o is taken out first.
    m_root->RemoveVariable("o");
}

} // namespace
