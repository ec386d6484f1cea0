#include "ScriptTestHelpers.h"
#include "ServiceFixture.h"
#include "script/TypedAttributes.h"
#include "util/Profiler.h"

#include <functional>

namespace
{

class CallScopeTest : public testsupport::ServiceFixture
{
protected:
    bool Logged(const util::String& message) const
    {
        const util::StringList texts = m_log.Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const util::String& text)
                           { return text.find(message) != util::String::npos; });
    }
};

// Functions a call defines and keeps in its own scope (directly, in a list, in a nested
// call) hold that scope, which holds them: each such call must leave nothing behind.
TEST_F(CallScopeTest, ACallLeavesNothingBehind)
{
    const struct
    {
        const char* definition;
        const char* call;
        const char* result;
    } rows[] = {
        {"g = {h = {1}; h}", "g", "1"},
        {"g = {h = (x)=>{x + 1}; h(2)}", "g", "3"},
        {"g = {l = [{1}, [{2}]]; 3}", "g", "3"},
        {"g = (n)=>{h = {k = {n}; k}; h}", "g(4)", "4"},
        {"g = {h = {h}; 5}", "g", "5"},
        {"g = (n)=>{n > 0 ? {h = {n}; h} : {0}}", "g(1)", "1"},
    };
    for (const auto& row : rows)
    {
        Eval(row.definition);
        EXPECT_EQ(row.result, Eval(row.call)) << row.definition;
        const int32_t live = util::Pointee::GetCurrentCount();
        for (int i = 0; i < 100; ++i)
            Eval(row.call);
        EXPECT_EQ(live, util::Pointee::GetCurrentCount()) << row.definition;
    }
}

// The value of one statement goes before the next runs: a function it holds may be all that
// keeps the scope of the call before from being looked over when the next statement calls
// again.
TEST_F(CallScopeTest, AProgramThatCallsAgainLeavesNothingBehind)
{
    m_parser.ExecuteCode("g = {h = {1}}");
    m_parser.ExecuteCode("g; g");
    const int32_t live = util::Pointee::GetCurrentCount();
    for (int i = 0; i < 100; ++i)
        m_parser.ExecuteCode("g; g; g");
    EXPECT_EQ(live, util::Pointee::GetCurrentCount());
}

// Parameters of one name (letter case aside) fail as a duplicate member does; distinct ones
// are all there, however their names fall in the scope's table.
TEST_F(CallScopeTest, ParametersOfOneNameFailAsADuplicateMemberDoes)
{
    EXPECT_TRUE(util::StartsWith(Eval("dup = (a, A)=>{a}; dup(1, 2)"),
                                 "error: Data assertion failed: \"!HasVariable(var->GetName())\""));
    EXPECT_EQ("[1, 2, 3, 4, 5, 6]",
              Eval("six = (p, q, r, s, t, u)=>{[p, q, r, s, t, u]}; six(1, 2, 3, 4, 5, 6)"));
}

// A function that leaves the call keeps the scope it was made in, however it left.
TEST_F(CallScopeTest, ClosuresThatEscapeKeepTheirScope)
{
    const struct
    {
        const char* program;
        const char* result;
    } rows[] = {
        {"mk = (n)=>{(x)=>{n + x}}; add2 = mk(2); mk(5); add2(1)", "3"},
        {"kept = 0; g = (n)=>{h = (x)=>{n * x}; kept = h; 0}; g(3); g(4); g(5); kept(2)", "10"},
        {"g = (n)=>{h = (x)=>{n - x}; [h]}; l = g(9); g(1); l(0)(2)", "7"},
        {"g = (n)=>{h = {n}; h2 = (x)=>{h}; h2}; f = g(6); g(1); f(0)", "6"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result, Eval(row.program)) << row.program;
}

// A call scope is named after the code of its function wherever the name is read: in the
// error texts of its own calls (the braced branches of ?: included), in the failure a
// completion through an alias reports, and on the scope itself after the call has ended.
TEST_F(CallScopeTest, ACallScopeIsNamedAfterItsFunctionWhereverTheNameIsRead)
{
    const struct
    {
        const char* program;
        const char* completion;
        const char* message;
    } rows[] = {
        {"f = (x)=>{x + q}; f(1)", "",
         "Cannot find identifier \"q\" in \"[function closure: (x)=>{x + q}]\""},
        {"t = (n)=>{n < 1 ? {nope} : {n}}; t(0)", "",
         "Cannot find identifier \"nope\" in \"[function closure: {nope}]\""},
        {"g = (x)=>{y := x; y + w}; g(1)", "",
         "Cannot find identifier \"w\" in \"[function closure: (x)=>{\n    y := x;\n    y + "
         "w\n}]\""},
        {"mkalias = {{gone}}; al = mkalias", "al.",
         "Cannot find identifier \"gone\" in \"[function closure: {{gone}}]\""},
    };
    for (const auto& row : rows)
    {
        m_log.Clear();
        Eval(row.program);
        util::String text = row.completion;
        if (!text.empty())
            m_parser.Complete(text);
        EXPECT_TRUE(Logged(row.message)) << row.program;
    }
    // Branches that run in the scope they were entered from: the failure names the branch
    // that runs, also through calls that nest and after a branch failed or ended.
    const struct
    {
        const char* program;
        util::StringList messages;
    } branchRows[] = {
        {"bu = (n)=>{n > 0 ? {bv(n)} : {nope2}}; bv = (m)=>{m > 5 ? {1} : {bu(0)}}; bu(1)",
         {"Cannot find identifier \"nope2\" in \"[function closure: {nope2}]\""}},
        {"bw = (n)=>{n > 0 ? {1} : {2}; zz}; bw(1)",
         {"Cannot find identifier \"zz\" in \"[function closure: (n)=>{\n    n > 0 ? {1} : "
          "{2};\n    zz\n}]\""}},
        {"bx = (n)=>{n > 0 ? {nope3.a} : {0}; q4}; bx(1)",
         {"Cannot find identifier \"nope3\" in \"[function closure: {nope3.a}]\"",
          "Cannot find identifier \"q4\" in \"[function closure: (n)=>{\n    n > 0 ? "
          "{nope3.a} : {0};\n    q4\n}]\""}},
    };
    for (const auto& row : branchRows)
    {
        m_log.Clear();
        Eval(row.program);
        for (const util::String& message : row.messages)
            EXPECT_TRUE(Logged(message)) << row.program << "\n" << message;
    }

    Eval("inc = (x)=>{x + 1}; inc(1)");
    const script::Function* inc =
        dynamic_cast<const script::Function*>(m_root->FindValue("inc").Get());
    ASSERT_TRUE(inc && inc->GetCallScope());
    EXPECT_EQ("[function closure: (x)=>{x + 1}]", inc->GetCallScope()->GetReflectedName());
    EXPECT_EQ("[function closure: (x)=>{x + 1}]", inc->GetCallScope()->ToString());
}

// The braced branches of the built-in ?: run as the calls of functions of their own: in scopes
// of their own, counted against the call depth and in the frame profiler. Only the built-in
// runs them so: one that hides it gets the branches as functions.
TEST_F(CallScopeTest, BracedBranchesRunAsCallsOfTheirOwn)
{
    const struct
    {
        const char* program;
        const char* result;
    } rows[] = {
        {"true ? {made := 1} : {0}; made", "error: Cannot find identifier \"made\" in \"[ROOT]\""},
        {"false ? {0} : {set = 2}; set", "error: Cannot find identifier \"set\" in \"[ROOT]\""},
        {"s = {k := 0; if_then_else := (c, x, y)=>{x; y}; true ? {k = k + 1} : {k = k + 10}; "
         "if_then_else(0, 0, 0); k}; s",
         "11"},
        {"mk = (n)=>{n > 0 ? {m := n * 2} : {0}}; mk(3)", "6"},
        {"mk2 = (n)=>{n > 0 ? {(x)=>{n + x}} : {0}}; a = mk2(3); a(1)", "4"},
        {"mk3 = (n)=>{n > 0 ? {m := n * 2; (x)=>{m + x}} : {0}}; b = mk3(3); b(1)", "7"},
        {"t = (n)=>{n > 0 ? {t(n - 1)} : {n}}; t(32)", "0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.result, Eval(row.program)) << row.program;

    // A call, the conditional and the branch each hold a level: 33 levels are one too many.
    m_log.Clear();
    EXPECT_EQ("error", Eval("t(33)"));
    EXPECT_TRUE(testsupport::HasLogStartingWith(m_log, "Exception thrown: Stack overflow!"));
    EXPECT_EQ(0u, m_parser.GetSettings().depth);

    // A branch that binds a name, makes a function or declares an operator keeps a scope of
    // its own; one that only reads runs in the scope it was entered from.
    const struct
    {
        const char* literal;
        bool leavesScopeAlone;
    } bodyRows[] = {
        {"{n}", true},
        {"{f(n - 1, [a, (b, c)]) + math.pi}", true},
        {"{1; \"s\"; null; 2.5; 0xFFFFFFFF}", true},
        {"{x := 1}", false},
        {"{x = 1}", false},
        {"{a.b = 1}", false},
        {"{(y)=>{y}}", false},
        {"{n > 0 ? {1} : {2}}", false},
        {"{f({1})}", false},
        {"{a -> {b}}", false},
        {"{infix 3 left: _ zork _ => math.add}", false},
    };
    for (const auto& row : bodyRows)
    {
        const script::CodeBlockPtr code =
            m_parser.ParseOrThrow(script::Tokenizer::Tokenize(row.literal), m_root);
        ASSERT_EQ(1u, code->GetStatements().size()) << row.literal;
        const auto* literal =
            dynamic_cast<const script::FunctionDeclaration*>(code->GetStatements()[0].Get());
        ASSERT_TRUE(literal) << row.literal;
        EXPECT_EQ(row.leavesScopeAlone, literal->BodyLeavesScopeAlone()) << row.literal;
    }
    // Deeper than the look goes: the branch keeps its scope and still gives its value.
    util::String deep = "{";
    for (int i = 0; i < 300; ++i)
        deep += "(";
    deep += "7";
    for (int i = 0; i < 300; ++i)
        deep += ")";
    deep += "}";
    const script::CodeBlockPtr deepCode =
        m_parser.ParseOrThrow(script::Tokenizer::Tokenize(deep), m_root);
    const auto* deepLiteral =
        dynamic_cast<const script::FunctionDeclaration*>(deepCode->GetStatements()[0].Get());
    ASSERT_TRUE(deepLiteral);
    EXPECT_FALSE(deepLiteral->BodyLeavesScopeAlone());
    EXPECT_EQ("7", Eval("true ? " + deep + " : {0}"));

    util::Profiler& profiler = *util::Profiler::GetInstance();
    profiler.Reset();
    Eval("f = (b)=>{b ? {1} : {2}}; f(true); f(false)");
    const util::Profiler::Node& root = *profiler.GetRoot();
    ASSERT_EQ(1u, root.children.size());
    const util::Profiler::Node& call = *root.children[0];
    EXPECT_STREQ("Function::Call", call.name);
    EXPECT_EQ(2, call.calls);
    ASSERT_EQ(1u, call.children.size());
    EXPECT_EQ(call.name, call.children[0]->name);
    EXPECT_EQ(2, call.children[0]->calls);
    profiler.Reset();
}

// The function a call keeps in its own scope holds that scope: run as the console and the
// frame's pass over bound attributes run script, ten thousand calls leave nothing behind,
// while a closure that left a call keeps adding with what that call gave it.
TEST_F(CallScopeTest, ScopesHeldOnlyByTheirOwnFunctionsGoCallAfterCall)
{
    const script::ReflectedPtr owner(new script::Reflected("CycleObj", nullptr));
    m_root->AddReflectedChild(owner);
    const auto bound = script::Attrib<float>::Create(owner.Get(), "v", 0.0f);
    Eval("cycle = ()=>{g := (x)=>{x}; g(1)}; mk = (n)=>{g := (x)=>{x + n}; g}; add2 = mk(2)");
    const struct
    {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"a console line", [&] { m_parser.ExecuteCode("cycle()"); }},
        {"a returned closure dropped", [&] { m_parser.ExecuteCode("mk(5)"); }},
        {"a bound attribute's pass", [&] { m_parser.Update(); }},
    };
    m_parser.ExecuteCode("passes = 0; CycleObj.v = {passes = passes + 1; cycle(); 1.5}");
    for (const auto& row : rows)
    {
        row.run();
        const int32_t live = util::Pointee::GetCurrentCount();
        for (int i = 0; i < 10000; ++i)
            row.run();
        EXPECT_EQ(live, util::Pointee::GetCurrentCount()) << row.name;
    }
    EXPECT_EQ(1.5f, bound.Get());
    EXPECT_EQ("true", Eval("passes > 10000"));
    EXPECT_EQ("3", Eval("add2(1)"));
    EXPECT_EQ("12", Eval("add2(10)"));
}

} // namespace

// Programs whose names a call finds again and again, with the scopes changing between the
// lookups: each must print what a fresh search would give.
TEST_F(CallScopeTest, NamesFoundAgainFollowTheScopesAsTheyChange)
{
    const script::ReflectedPtr obj(new script::Reflected("LookObj", nullptr));
    m_root->AddReflectedChild(obj);
    const struct
    {
        const char* program;
        const char* printed;
    } rows[] = {
        // Recursion: each call reads its own parameter.
        {"fibr = (n)=>{n < 2 ? {n} : {fibr(n - 1) + fibr(n - 2)}}; fibr(15)", "610"},
        // Closures keep the scopes of the calls that made them.
        {"mk = (n)=>{(x)=>{x + n}}; a2 = mk(2); a5 = mk(5); [a2(1), a5(1), a2(10)]", "[3, 6, 12]"},
        // A parameter and a call's own variable hide the outer name.
        {"sv = 1; sf = (sv)=>{sv * 10}; sg = {sv := 7; sv}; [sf(2), sg, sv, sf(3)]",
         "[20, 7, 1, 30]"},
        // A name added to a nearer scope after it was found farther out.
        {"hv = 1; outer = {inner = {hv}; r1 = inner; hv := 2; [r1, inner]}; outer", "[1, 2]"},
        {"qq = 1; readq = {LookObj -> {qq}}; r1 = readq; LookObj.qq := 4; [r1, readq, qq]",
         "[1, 4, 1]"},
        // A value changed and a function redefined between calls.
        {"vv = 1; rv = {vv}; r1 = rv; vv = 3; [r1, rv]", "[1, 3]"},
        {"rf = (x)=>{x + 1}; ru = {rf(1)}; r1 = ru; rf = (x)=>{x * 10}; [r1, ru]", "[2, 10]"},
        // A name missing at first, then defined.
        {"ms = (x)=>{x + nope}; ms(1); nope = 1; ms(1)", "2"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.printed, Eval(row.program)) << row.program;
    EXPECT_TRUE(
        Logged("Cannot find identifier \"nope\" in \"[function closure: (x)=>{x + nope}]\""));
}

// A call may run in the scope of an ended call of the same function, and a name may keep the
// member it found in a call's scope: each program must print what fresh scopes and fresh
// searches give, whatever the calls before kept, bound or took away.
TEST_F(CallScopeTest, ScopesOfEndedCallsServeLaterCallsUnseen)
{
    const struct
    {
        const char* program;
        const char* printed;
    } rows[] = {
        // Recursion: nested calls take scopes of their own, later ones those that ended.
        {"fr = (n)=>{n < 2 ? {n} : {fr(n - 1) + fr(n - 2)}}; [fr(10), fr(1), fr(12)]",
         "[55, 1, 144]"},
        {"cnt = (n)=>{n > 0 ? {cnt(n - 1) + 1} : {0}}; [cnt(20), cnt(3), cnt(20)]", "[20, 3, 20]"},
        // A closure keeps the scope of its call; the calls after it get others.
        {"mka = (n)=>{(x)=>{x + n}}; a1 = mka(1); a2 = mka(2); mka(3); a3 = mka(3); "
         "[a1(10), a2(10), a3(10), mka(4)(10)]",
         "[11, 12, 13, 14]"},
        // A call's own variable is new in every call.
        {"lc = (n)=>{m := n * 2; m + n}; [lc(1), lc(2), lc(3)]", "[3, 6, 9]"},
        // Shadowed names: the parameter, the outer name, a branch's own.
        {"ov = 5; sh = (a)=>{a > 0 ? {ov + a} : {ov := 1; ov}}; [sh(1), sh(0), sh(2), ov]",
         "[6, 1, 7, 5]"},
        {"pv = 3; ps = (pv)=>{pv + 1}; [ps(1), pv, ps(pv)]", "[2, 3, 4]"},
        // A function redefined between calls, and a name defined after the call that missed it.
        {"rd = (n)=>{n}; use = (n)=>{rd(n) + 1}; r1 = use(1); rd = (n)=>{n * 100}; [r1, use(1)]",
         "[2, 101]"},
        {"gx = (n)=>{n + late}; gx(1); late = 1; r1 = gx(1); late = 10; [r1, gx(1)]", "[2, 11]"},
        // Arguments keep their own values after the scope that held them served again.
        {"idf = (x)=>{x}; l1 = idf([1, 2]); l2 = idf([3]); [l1, l2, idf(\"s\")]",
         "[[1, 2], [3], \"s\"]"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.printed, Eval(row.program)) << row.program;
    EXPECT_FALSE(Logged("already declared"));

    // A call that failed on its arguments between two that ran.
    EXPECT_EQ("3", Eval("wa = (a, b)=>{a - b}; wa(5, 2)"));
    EXPECT_EQ("error: Wrong number of arguments to function", Eval("wa(1)"));
    EXPECT_EQ("4", Eval("wa(7, 3)"));

    // A variable of the outer scope taken away after calls found it.
    EXPECT_EQ("2", Eval("dl = 1; rdl = (n)=>{n + dl}; rdl(1)"));
    m_root->RemoveVariable("dl");
    m_log.Clear();
    EXPECT_EQ("error", Eval("rdl(1)"));
    EXPECT_TRUE(Logged("Cannot find identifier \"dl\" in \"[function closure: (n)=>{n + dl}]\""));
    EXPECT_EQ("5", Eval("dl = 4; rdl(1)"));
}
