/*
 * Covers operator lookup, child ownership and naming in script::Reflected. GetInfix takes a split
 * expression, looks through a scope and its owners, and returns the operator at which the
 * expression divides; the table test builds a small scope with an owner for each case. Further
 * tests check repeated definitions, name clashes, moving a child and renaming it. The fixture at
 * the end goes through the parser instead and shows that parsing a declaration registers the
 * operator for later texts of that scope.
 */
#include "ScriptTestHelpers.h"

#include <cmath>

namespace
{

using script::InfixPtr;
using script::ObjectPtr;
using script::Reflected;
using script::ReflectedPtr;

// The function is just an identifier with no object before it, so its printed code is the bare
// name. The tests recognise the chosen operator by that name and never call it.
InfixPtr MakeInfix(double priority, int associativity, const util::StringList& keywords,
                   const util::String& function)
{
    return InfixPtr(new script::Infix(
        priority, associativity, keywords,
        script::ExpressionPtr(new script::Identifier(script::ExpressionPtr(), function))));
}

util::String FunctionName(const InfixPtr& infix)
{
    return infix ? infix->GetFunction()->ToCode() : util::String("<none>");
}

TEST(ReflectedTest, OperatorChoice)
{
    struct Op
    {
        bool inOwner;
        double priority;
        // As the cases use it, 0 groups from the left and 1 from the right.
        int associativity;
        // An empty string is a slot for an operand and anything else is a keyword, so {"", "+",
        // ""} is a binary plus and {"-", ""} a prefix minus.
        util::StringList keywords;
        const char* name;
    };
    // The operator found is the outermost one, which is why the lower priority wins: in a + b * c
    // the split is at +. At equal priority, left grouping takes the latest keyword, so a - b + c
    // splits at + into (a - b) + c, and right grouping takes the earliest, giving a - (b + c).
    // Comparisons with a NaN priority are false, so it never becomes the best.
    const struct
    {
        const char* description;
        std::vector<Op> ops;
        util::StringList pattern;
        const char* expected;
    } cases[] = {
        {"lower priority splits first",
         {{false, 4, 0, {"", "*", ""}, "mul"}, {false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+", "b", "*", "c"},
         "add"},
        {"left: latest last keyword",
         {{false, 3, 0, {"", "-", ""}, "sub"}, {false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "-", "b", "+", "c"},
         "add"},
        {"left: latest last keyword, other order",
         {{false, 3, 0, {"", "-", ""}, "sub"}, {false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+", "b", "-", "c"},
         "sub"},
        {"right: earliest first keyword",
         {{false, 3, 1, {"", "-", ""}, "sub"}, {false, 3, 1, {"", "+", ""}, "add"}},
         {"a", "-", "b", "+", "c"},
         "sub"},
        {"keywords compare without case in the tie-break",
         {{false, 3, 0, {"", "AND", ""}, "and"}, {false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+", "b", "AND", "c"},
         "and"},
        {"ties keep the earlier operator",
         {{false, 3, 0, {"", "+", ""}, "first"}, {false, 3, 0, {"", "x", "", "+", ""}, "second"}},
         {"a", "x", "b", "+", "c"},
         "first"},
        {"mixed associativity",
         {{false, 1, 0, {"", "||", ""}, "or"}, {false, 1, 1, {"", "?", "", ":", ""}, "cond"}},
         {"a", "||", "b", "?", "c", ":", "d"},
         "Multiple matching infix functions found"},
        {"mixed associativity across scopes",
         {{true, 1, 0, {"", "||", ""}, "or"}, {false, 1, 1, {"", "?", "", ":", ""}, "cond"}},
         {"a", "||", "b", "?", "c", ":", "d"},
         "Multiple matching infix functions found"},
        {"all-slot operator in a tie",
         {{false, 3, 0, {"", ""}, "slots"}, {false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+", "b"},
         "Infix function had no keyword"},
        {"owner's strictly lower priority wins at once",
         {{true, 2, 0, {"", "+", ""}, "add"}, {false, 3, 0, {"", "-", ""}, "sub"}},
         {"a", "+", "b", "-", "c"},
         "add"},
        {"owner's equal priority joins the candidates",
         {{true, 3, 0, {"", "+", ""}, "add"}, {false, 3, 0, {"", "-", ""}, "sub"}},
         {"a", "-", "b", "+", "c"},
         "add"},
        {"owner's higher priority is ignored",
         {{true, 4, 0, {"", "+", ""}, "add"}, {false, 3, 0, {"", "-", ""}, "sub"}},
         {"a", "-", "b", "+", "c"},
         "sub"},
        {"a higher priority met first does not sway the associativity",
         {{false, 4, 1, {"", "*", ""}, "mul"},
          {false, 3, 0, {"", "+", ""}, "add"},
          {false, 3, 0, {"", "-", ""}, "sub"}},
         {"a", "*", "b", "+", "c", "-", "d"},
         "sub"},
        {"a slot takes several entries",
         {{false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+", "b", "+", "c"},
         "add"},
        {"a pattern shorter than the keywords",
         {{false, 3, 0, {"", "+", ""}, "add"}},
         {"a", "+"},
         "<none>"},
        {"a prefix operator needs its keyword first",
         {{false, 5, 1, {"-", ""}, "neg"}},
         {"a", "-", "b"},
         "<none>"},
        {"a prefix operator", {{false, 5, 1, {"-", ""}, "neg"}}, {"-", "b", ""}, "neg"},
        {"keywords match exactly",
         {{false, 3, 0, {"", "and", ""}, "and"}},
         {"a", "AND", "b"},
         "<none>"},
        {"not a number never wins",
         {{false, std::nan(""), 0, {"", "+", ""}, "nan"}},
         {"a", "+", "b"},
         "<none>"},
    };
    for (const auto& c : cases)
    {
        // The scope gets a plain pointer to its owner, so the owner is declared first and is
        // destroyed last.
        const ReflectedPtr owner(new Reflected("owner", nullptr));
        const ReflectedPtr scope(new Reflected("scope", owner.Get()));
        // Operators are added in the order listed, which the case about ties depends on: both end
        // on the same +, and the one added earlier is kept.
        for (const Op& op : c.ops)
            (op.inOwner ? owner : scope)
                ->AddInfix(MakeInfix(op.priority, op.associativity, op.keywords, op.name));
        testsupport::LogCapture capture;
        util::String result;
        try
        {
            result = FunctionName(scope->GetInfix(c.pattern));
        }
        catch (const std::exception& e)
        {
            result = e.what();
        }
        EXPECT_EQ(c.expected, result) << c.description;
    }
}

TEST(ReflectedTest, NonReflectedOwnerEndsTheOperatorSearchWithAWarning)
{
    // A plain ClassObject has no operators to search, so the lookup ends there with a null result
    // instead of an exception.
    const script::ClassObjectPtr plain(new script::ClassObject());
    const ReflectedPtr scope(new Reflected("scope", plain.Get()));
    testsupport::LogCapture capture;
    EXPECT_FALSE(scope->GetInfix({"a", "+", "b"}));
    EXPECT_TRUE(capture.Contains("Reflected::GetInfix: Reflected had non-reflected parent"));
}

TEST(ReflectedTest, SecondDefinitionOfAKeywordPatternIsDroppedWithAWarning)
{
    const ReflectedPtr scope(new Reflected("scope", nullptr));
    const InfixPtr plus = MakeInfix(3, 0, {"", "+", ""}, "add");
    scope->AddInfix(plus);
    testsupport::LogCapture capture;
    // The same definition may come again without a warning, either as the same object or as a new
    // one with equal priority, associativity and keywords and the same function expression.
    scope->AddInfix(plus);
    scope->AddInfix(InfixPtr(new script::Infix(3, 0, {"", "+", ""}, plus->GetFunction())));
    // Has to stand before the next AddInfix, which does log.
    EXPECT_TRUE(capture.Entries().empty());
    scope->AddInfix(MakeInfix(4, 0, {"", "+", ""}, "add"));
    EXPECT_TRUE(capture.Contains("Multiple definitions of same infix function"));
    // The first definition stays in force; the later one neither replaces it nor is added beside
    // it.
    ASSERT_EQ(1u, scope->GetInfixList().size());
    EXPECT_EQ(plus, scope->GetInfixList().front());
}

TEST(ReflectedTest, ClashingChildNamesGetARandomSuffix)
{
    const ReflectedPtr root(new Reflected("[ROOT]", nullptr));
    const ReflectedPtr first(new Reflected("App", nullptr));
    root->AddReflectedChild(first);
    EXPECT_EQ("App", first->GetReflectedName());
    EXPECT_TRUE(root->FindVariable("app")->IsConstant());
    // Adding a child again to the owner it already has is no clash with itself, so the name stays.
    root->AddReflectedChild(first);
    EXPECT_EQ("App", first->GetReflectedName());
    // Names clash without regard to case, yet the suffix is put after the newcomer's own spelling:
    // "app" becomes "app_" and digits.
    for (const char* name : {"App", "app"})
    {
        const ReflectedPtr second(new Reflected(name, nullptr));
        root->AddReflectedChild(second);
        const util::String given = second->GetReflectedName();
        const util::String prefix = util::String(name) + "_";
        // The min keeps substr within range when no suffix was given: for "App" and the prefix
        // "App_" it cuts at 3, digits is empty and the check fails instead of throwing.
        const util::String digits = given.substr(std::min(given.size(), prefix.size()));
        // Ten digits are enough for any unsigned 32-bit number, the largest being 4294967295.
        EXPECT_TRUE(util::StartsWith(given, prefix) && !digits.empty() && digits.size() <= 10 &&
                    digits.find_first_not_of("0123456789") == util::String::npos)
            << given;
        EXPECT_EQ(second, root->FindValue(second->GetReflectedName()));
        EXPECT_EQ(root.Get(), second->GetOwnerPtr());
    }
    EXPECT_EQ(first, root->FindValue("App"));
}

TEST(ReflectedTest, MovingAChildRemovesTheMemberThatHoldsIt)
{
    const ReflectedPtr a(new Reflected("a", nullptr));
    const ReflectedPtr b(new Reflected("b", nullptr));
    const ReflectedPtr child(new Reflected("child", nullptr));
    a->AddVariable("alias", child);
    // Has the child's name but holds another value. The move must go by the object held, so
    // "alias" disappears and this one stays.
    a->AddVariable("child", ObjectPtr(new script::Value<int>(1)));
    b->AddReflectedChild(child);
    EXPECT_FALSE(a->HasVariable("alias"));
    EXPECT_TRUE(a->HasVariable("child"));
    EXPECT_EQ(b.Get(), child->GetOwnerPtr());
    EXPECT_EQ(child, b->FindValue("child"));
}

TEST(ReflectedTest, RenamingIsRefusedOnceTheObjectHasAnOwner)
{
    const ReflectedPtr root(new Reflected("[ROOT]", nullptr));
    const ReflectedPtr object(new Reflected("unnamed", nullptr));
    // Without an owner the name can change freely. Once there is one, the child is registered
    // there under its name, and a rename would leave the two out of step.
    object->SetReflectedName("Sim");
    object->SetReflectedName("Sim2");
    EXPECT_EQ("Sim2", object->ToString());
    root->AddReflectedChild(object);
    try
    {
        object->SetReflectedName("Other");
        ADD_FAILURE() << "renamed after publication";
    }
    catch (const BadDataException& e)
    {
        EXPECT_TRUE(util::StartsWith(e.what(), "Data assertion failed: \"!GetOwner()\""));
    }
    // The refused call must fail before it touches the name.
    EXPECT_EQ("Sim2", object->GetReflectedName());
}

class InfixDeclarationTest : public testsupport::ScriptFixture
{
};

TEST_F(InfixDeclarationTest, DeclaredOperatorsApplyToLaterTextOfTheScope)
{
    // The texts below share the fixture's scope, so the order matters: "2 plus 3" parses as a sum
    // only because this declaration came first.
    EXPECT_EQ("3", RunToString("infix 3 left: _ plus _ => add; 1 plus 2"));
    EXPECT_EQ("5", RunToString("2 plus 3"));
    testsupport::LogCapture capture;
    // Parsing alone registers the operator, without running the text. The words equal the first
    // declaration, but a new parse makes a new function expression, so it counts as a second
    // definition and warns.
    Parse("infix 3 left: _ plus _ => add");
    EXPECT_TRUE(capture.Contains("Multiple definitions of same infix function"));
    // An operator may consist of a keyword with no slots; the word then stands for the value of
    // its block.
    EXPECT_EQ("-1", RunToString("infix 1 left: zero => {-1}; zero"));
    EXPECT_EQ("{infix 1 left: _ local _ => add}",
              RunToString("f = {infix 1 left: _ local _ => add}"));
    // The operator declared inside the block of f is unknown out here, so the words are read as a
    // chain of calls.
    EXPECT_EQ("f(1)(local)(2)", Parse("f 1 local 2")->ToCode());
}

} // namespace
