/*
 * Evaluates one-line programs and compares the printed value or error text of the script operators
 * and the math functions behind them. Many tests are tables of source and result handed to
 * ExpectAll, while the one on grouping looks mainly at the parsed tree. An operator calls a
 * function found by name, such as math.add for "+", so two later tests change what that name gives
 * and expect the same source to give another result.
 */
#include "ServiceFixture.h"

namespace
{

// One program and the text Eval gives for it.
struct Case
{
    const char* source;
    // Printed so that the type can be told: strings keep their quotes, reals have a decimal point,
    // and a failure starts with "error: ".
    const char* result;
};

class OperatorsTest : public testsupport::ServiceFixture
{
protected:
    // A mismatch does not end the loop, so one run reports all the rows that differ.
    void ExpectAll(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(c.result, Eval(c.source)) << c.source;
    }
};

// Two integers give an integer, except under "^", which works on reals: 2 ^ 3 is 8.0. One real
// operand makes the whole operation real, so dividing by zero gives an infinity or NaN instead of
// the integer error.
TEST_F(OperatorsTest, ArithmeticPromotesAndWraps)
{
    // Integer division cuts towards zero and the remainder takes the sign of the left operand: -7
    // is -3 * 2 - 1. Results wrap at 32 bits, so 2147483647 * 2 = 4294967294 becomes -2. The
    // smallest integer divided by -1 does not fit either and needs its own handling, since plain
    // C++ division leaves that case undefined. Reals have single precision, where 16777217 does
    // not exist, so 16777216 + 1.0 stays as it is.
    ExpectAll({
        {"7 / 2", "3"},
        {"(-7) / 2", "-3"},
        {"7 / 2.0", "3.5"},
        {"7.0 / 2", "3.5"},
        {"1 / 0", "error: Division by zero"},
        {"1 / 0.0", "+inf"},
        {"1.0 / 0", "+inf"},
        {"(-1.0) / 0", "-inf"},
        {"0.0 / 0", "NaN"},
        {"(-7) % 2", "-1"},
        {"7 % (-2)", "1"},
        {"7.5 % 2", "1.5"},
        {"5 % 0", "error: Modulus by zero"},
        {"5 % 0.0", "NaN"},
        // The smallest integer is written in its hexadecimal form.
        {"2147483647 + 1", "0x80000000"},
        {"0x80000000 - 1", "2147483647"},
        {"2147483647 * 2", "-2"},
        {"-0x80000000", "0x80000000"},
        {"0x80000000 / (-1)", "0x80000000"},
        {"0x80000000 % (-1)", "0"},
        {"0x80000000 / 1", "0x80000000"},
        {"0.1 + 0.2", "0.30000001"},
        {"16777216 + 1.0", "16777216.0"},
        {"2 ^ 3", "8.0"},
        {"2 ^ 0.5", "1.4142135"},
        {"2 ^ (-1)", "0.5"},
        {"2.5 ^ 2", "6.25"},
        {"\"a\" ^ 2", "error: Not a real"},
        {"[2] ^ 2", "error: Not a real"},
        {"3 - 1.5", "1.5"},
    });
}

// Lists of equal size combine pair by pair, down through nested lists. "*" also spreads a number
// over a list from either side, and "/" and "%" take a number on the right, but "+" and "-" refuse
// to mix a list with a number.
TEST_F(OperatorsTest, ListsCombineElementByElement)
{
    // The left operand decides the error text: an integer before a list complains about a
    // non-number, a real about "Not a real". "++" joins lists end to end and so accepts different
    // sizes.
    ExpectAll({
        {"[1, 2] + [10, 20]", "[11, 22]"},
        {"[[1, 2], [3]] + [[1, 1], [1]]", "[[2, 3], [4]]"},
        {"[1, 2] + [1]", "error: Cannot add lists of different size"},
        {"[1, 2] + 1", "error: Cannot add list and no-list"},
        {"1 + [1, 2]", "error: Cannot add an int and a non-number"},
        {"1.5 + [1, 2]", "error: Not a real"},
        {"[1, 2] - 1", "error: Cannot subtract list and no-list"},
        {"[1, 2] * 2", "[2, 4]"},
        {"2 * [1, 2]", "[2, 4]"},
        {"[1, 2] * [3, 4]", "[3, 8]"},
        {"[1, [2]] * 2.5", "[2.5, [5.0]]"},
        {"[2, 4] / 2", "[1, 2]"},
        {"2 / [1, 2]", "error: Cannot divide an int and a non-number"},
        {"[7, 8] % [2, 3]", "[1, 2]"},
        {"[1] / [1, 2]", "error: Cannot divide lists of different size"},
        {"[1] % 0", "error: Modulus by zero"},
        {"[] + []", "[]"},
        {"[1] ++ [2, 3]", "[1, 2, 3]"},
        {"[] ++ []", "[]"},
        {"[1] ++ 2", "error: ++ only add lists"},
        {"\"a\" * [1]", "error: Cannot multiply an int and a non-number"},
    });
}

// With "+", one string operand is enough: the other one is printed and joined, so "a" + [1, 2]
// gives "a[1, 2]". The other operators fail with the name of their function and both operands.
TEST_F(OperatorsTest, StringsJoinUnderPlusOnly)
{
    ExpectAll({
        {"\"a\" + 1", "\"a1\""},
        {"1 + \"a\"", "\"1a\""},
        {"\"a\" + \"b\"", "\"ab\""},
        {"\"a\" + [1, 2]", "\"a[1, 2]\""},
        {"2.5 + \"x\"", "\"2.5x\""},
        {"\"a\" - \"b\"", "error: Failed: Subtract(a, b)"},
        {"\"a\" * \"b\"", "error: Failed: Multiply(a, b)"},
        {"\"a\" / 2", "error: Failed: Divide(a, 2)"},
        {"\"a\" % 2", "error: Failed: Mod(a, 2)"},
        {"null + 1", "error: Failed: Add(null, 1)"},
        {"true + 1", "error: Failed: Add(true, 1)"},
    });
}

// Integers and reals compare by value. Booleans and null cannot be compared, not even with
// themselves, and lists know equality but no order.
TEST_F(OperatorsTest, ComparisonsAndEquality)
{
    // Strings compare byte by byte with unsigned values: "B" (66) comes before "a" (97), and the
    // byte 0xff comes after it, which a signed char would turn round. A shorter string comes
    // before a longer one that it begins. Comparisons with NaN are false except "!=".
    ExpectAll({
        {"1 == 1.0", "true"},
        {"1 < 2", "true"},
        {"2 <= 2.0", "true"},
        {"2.5 > 2", "true"},
        {"2 >= 3", "false"},
        {"1 != 2", "true"},
        {"\"abc\" < \"abd\"", "true"},
        {"\"ab\" < \"abc\"", "true"},
        {"\"B\" < \"a\"", "true"},
        {"\"a\" == \"a\"", "true"},
        {"\"\\xff\" > \"a\"", "true"},
        {"NaN < 1", "false"},
        {"NaN >= NaN", "false"},
        {"NaN == NaN", "false"},
        {"NaN != NaN", "true"},
        {"1 < \"a\"", "error: Incompatible types"},
        {"true == true", "error: Incompatible types"},
        {"null == null", "error: Incompatible types"},
        {"[1, [2, 3]] == [1, [2, 3]]", "true"},
        {"[1, 2] == [1, 3]", "false"},
        {"[] == []", "true"},
        {"[1, 2] != [1, 3]", "true"},
        {"[1] == [1, 2]", "error: Incompatible list lengths"},
        {"[1] == 1", "error: Incompatible types"},
        {"[1] < [2]", "error: Incompatible types"},
        {"{1} == 1", "true"},
    });
}

// "&&" and "||" also work element by element on lists, and a single boolean is combined with each
// element. Numbers do not count as booleans anywhere here, neither as operands nor as conditions.
TEST_F(OperatorsTest, LogicConditionalAndPrefixOperators)
{
    // The rows with braces show that the chosen branch is evaluated to its value and the other one
    // is not: missingName would fail if it were looked up. A condition in braces is evaluated as
    // well.
    ExpectAll({
        {"true || false", "true"},
        {"true && false", "false"},
        {"[true, false] && true", "[true, false]"},
        {"false || [true, false]", "[true, false]"},
        {"[true, false] || [false, false]", "[true, false]"},
        {"[true] && [true, true]", "error: Cannot and lists of different size"},
        {"1 || true", "error: Failed: or(1, true)"},
        {"true && 1", "error: Failed: and(true, 1)"},
        {"1 ? 2 : 3", "error: Expected boolean, got 1"},
        {"true ? 1 : 2", "1"},
        {"false ? 1 : 2", "2"},
        {"true ? {1} : {missingName}", "1"},
        {"{false} ? 1 : {2}", "2"},
        {"!true", "false"},
        {"!1", "error: Not a bool"},
        {"-2.5", "-2.5"},
        {"+3", "3"},
        {"+2.5", "2.5"},
        {"-[1, 2]", "error: Cannot negate [1, 2]"},
        {"+\"a\"", "error: Cannot posivate a"},
        {"+[1]", "error: Cannot posivate [1]"},
    });
}

TEST_F(OperatorsTest, OnlyBracedBranchesAreLazy)
{
    // bump runs although the left side is already false, because "&&" does not stop early. k
    // therefore ends at 1.
    EXPECT_EQ("1", Eval("k = 0; bump = {k = k + 1; true}; false && bump; k"));
    // Both parenthesised branches are evaluated before the choice, so k is raised twice.
    EXPECT_EQ("2", Eval("k = 0; true ? (k = k + 1) : (k = k + 1); k"));
    // Only the chosen braced branch runs. Running both would leave 11.
    EXPECT_EQ("1", Eval("k = 0; true ? {k = k + 1} : {k = k + 10}; k"));
}

// An integer result may take the place of an operand that nothing else holds; values that
// names, lists, literals and call scopes hold keep what they were.
TEST_F(OperatorsTest, IntegerResultsLeaveHeldValuesAlone)
{
    // In (a + 1) * 2 nothing but the expression holds the 6, so 12 may take its place, but the 5
    // belongs to a and must stay. After q := p both names hold the same 6, and p = p + 1 may not
    // turn q into 7. A literal in a function body has to give the same value on the next call, as
    // in [f, f * 2, f].
    ExpectAll({
        {"a := 5; b := (a + 1) * 2; [a, b]", "[5, 12]"},
        {"a := 5; a + 1; a - 1; a", "5"},
        {"l := [1, 2]; m := l(0) + 1; [l, m]", "[[1, 2], 2]"},
        {"l := [3 + 4]; z := l(0) * 2; [l, z]", "[[7], 14]"},
        {"f := ()=>{2 + 3}; [f, f * 2, f]", "[5, 10, 5]"},
        {"x := 7; g := ()=>{x}; y := g + 1; [x, y]", "[7, 8]"},
        {"h := (n)=>{n}; r := h(4) + 1; [r, h(4)]", "[5, 4]"},
        {"k := (n)=>{n * 3}; p := k(3); q := p + 1; [p, q]", "[9, 10]"},
        {"(1 + 2) * (3 + 4) - 10 % 4", "19"},
        {"s := 0; s = s + 1; s = s * 10 + s; s", "11"},
        {"p := 2 * 3; q := p; p = p + 1; [p, q]", "[7, 6]"},
        {"(2 + 3) / 0", "error: Division by zero"},
    });
}

TEST_F(OperatorsTest, GroupingFollowsPriorityAndAssociativity)
{
    // Grouped prints the parsed tree with its parentheses and evaluates nothing, so names such as
    // a and b need not exist.
    const Case cases[] = {
        {"2 ^ 3 ^ 2", "(2 ^ (3 ^ 2))"},
        {"8 - 2 - 1", "((8 - 2) - 1)"},
        {"a || b && c", "(a || (b && c))"},
        {"1 + 2 * 3", "(1 + (2 * 3))"},
        {"a < b == c", "((a < b) == c)"},
        {"a ++ b + c", "((a ++ b) + c)"},
        {"c ? a : b ? d : e", "(c ? a : (b ? d : e))"},
        {"-a ^ b", "(- (a ^ b))"},
        {"!a && b", "((! a) && b)"},
        {"a % b * c / d", "(((a % b) * c) / d)"},
        // The operator binds what stands left of it: the prefix "-" finds no operand here.
        {"a * -b", "(a(*) - b)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result,
                  testsupport::Grouped(m_parser.Parse(c.source, m_root)->GetStatements()[0]))
            << c.source;
    // These values depend on the grouping: (2 ^ 3) ^ 2 would be 64, 8 - (2 - 1) would be 7, (1 +
    // 2) * 3 would be 9, and (true || false) && false would be false.
    EXPECT_EQ("512.0", Eval("2 ^ 3 ^ 2"));
    EXPECT_EQ("5", Eval("8 - 2 - 1"));
    EXPECT_EQ("7", Eval("1 + 2 * 3"));
    EXPECT_EQ("true", Eval("true || false && false"));
}

TEST_F(OperatorsTest, MixedAssociativityAtOnePriorityIsRefused)
{
    // With "||" and "?" next to each other, the parser refuses to choose a grouping. Parentheses
    // around the condition settle it.
    EXPECT_EQ("error: Multiple matching infix functions found", Eval("a || b ? c : d"));
    EXPECT_EQ("1", Eval("(true || false) ? 1 : 2"));
}

TEST_F(OperatorsTest, FunctionsBehindTheOperatorsAreCallableByName)
{
    // These functions can be called like others, but the names tried here refuse assignment.
    // Reading math.add does not call it, because it needs arguments, so the function itself is
    // printed.
    ExpectAll({
        {"math.add(1, 2)", "3"},
        {"math.comp.l(1, 2)", "true"},
        {"if_then_else(true, 1, 2)", "1"},
        {"math.negate(4)", "-4"},
        {"math.addlist([1], [2])", "[1, 2]"},
        {"math.add = 1", "error: Cannot set constant variable: \"add\""},
        {"math.comp.eq = 1", "error: Cannot set constant variable: \"eq\""},
        {"if_then_else = 1", "error: Cannot set constant variable: \"if_then_else\""},
        {"math.add", "intrinsic function"},
    });
}

TEST_F(OperatorsTest, OperatorsCallWhatTheirPathNamesWhereTheyAreUsed)
{
    // math itself may be assigned, unlike its member add. With a number there, "+" finds no
    // math.add, while if_then_else lies outside math and goes on working.
    EXPECT_EQ("2", Eval("math = 5; 2"));
    EXPECT_TRUE(util::StartsWith(Eval("1 + 2"), "error: ")) << Eval("1 + 2");
    EXPECT_EQ("3", Eval("if_then_else(true, 3, 4)"));
    m_root->FindVariable("math")->SetValue(m_math);
    EXPECT_EQ("3", Eval("1 + 2"));

    // A scope with a math of its own changes what "+" does inside it.
    const script::ReflectedPtr scope(new script::Reflected("scope", m_root.Get()));
    const script::ReflectedPtr ownMath(new script::Reflected("unnamed", nullptr));
    // Answers 42 whatever the operands are, so the result shows which function "+" called.
    script::ClassObject::AddCmd2(*ownMath, "add",
                                 [](const script::ObjectPtr&, const script::ObjectPtr&,
                                    const script::Settings&) -> script::ObjectPtr
                                 { return script::ObjectPtr(new script::Value<int>(42)); });
    scope->AddVariable("math", ownMath);
    // The same source gives 42 in this scope and 3 in the root, since the path is looked up from
    // the scope where the expression is evaluated.
    EXPECT_EQ("42", Eval("1 + 2", scope));
    EXPECT_EQ("3", Eval("1 + 2"));
    scope->RemoveVariable("math");
}

// The function behind an operator is read from its name at every use, after the lookups
// have been kept: a new value of the name takes effect at once, and a function of no
// arguments there is called for the function on every use.
TEST_F(OperatorsTest, AnOperatorsNewFunctionTakesEffectAtOnce)
{
    // The variable is kept, not its value, so that the steps can replace the function. SetValue
    // works here although a script assignment to math.add is refused.
    const script::VariablePtr add =
        script::ObjectCast<script::ClassObject>(m_math)->FindVariable("add");
    // Keeps the built-in function alive while the variable holds something else, and lets later
    // steps put it back.
    const script::ObjectPtr builtIn = add->GetValue();
    int calls = 0;
    const struct
    {
        const char* step;
        script::ObjectPtr function;
        const char* result;
    } steps[] = {
        {"built in", builtIn, "3"},
        {"a function of two arguments",
         script::ObjectPtr(new script::IntrinsicCmd2(
             [](const script::ObjectPtr&, const script::ObjectPtr&, const script::Settings&)
             { return script::ObjectPtr(new script::Value<int>(7)); })),
         "7"},
        {"a function of no arguments giving the built-in one",
         script::ObjectPtr(new script::IntrinsicCmd(
             [&]
             {
                 ++calls;
                 return builtIn;
             })),
         "3"},
        {"a number", script::ObjectPtr(new script::Value<int>(1)),
         "error: Function call applied to non-function: math.add(1, 2)"},
        {"built in again", builtIn, "3"},
    };
    for (const auto& step : steps)
    {
        add->SetValue(step.function);
        // Evaluated twice so that the second use comes after a lookup with the new function in
        // place.
        EXPECT_EQ(step.result, Eval("1 + 2")) << step.step;
        EXPECT_EQ(step.result, Eval("1 + 2")) << step.step << ", again";
    }
    // The two uses in the step with the function of no arguments make one call each; the other
    // steps add none.
    EXPECT_EQ(calls, 2);
}

TEST_F(OperatorsTest, MathFunctionsMapOverNestedLists)
{
    // Integers are accepted but the result is real, and a list gives a list of the same shape. A
    // number outside the function's range, as in math.asin(2), gives NaN without failing, while a
    // string fails even deep inside a list.
    ExpectAll({
        {"math.sin(0)", "0.0"},
        {"math.cos([0, [0, 0]])", "[1.0, [1.0, 1.0]]"},
        {"math.sin([])", "[]"},
        {"math.atan(1) * 4", "3.1415927"},
        {"math.tan(0.0)", "0.0"},
        {"math.acos(1)", "0.0"},
        {"math.asin(2)", "NaN"},
        {"math.acos([2, 1])", "[NaN, 0.0]"},
        {"math.sin(\"a\")", "error: Not a real"},
        {"math.sin([0, [\"a\"]])", "error: Not a real"},
        {"math.pi", "3.1415927"},
        {"math.pi * 2", "6.2831855"},
    });
    EXPECT_EQ("3.1415927", m_parser.ExecuteToString("math.pi"));
}

TEST_F(OperatorsTest, ColourConvertersKeepAlpha)
{
    // Hue is in degrees, so pure blue has 240, and the other components run from 0 to 1. A fourth
    // component is passed through unchanged but must still be a number. With a saturation of 0 the
    // hue does not matter: [0, 0, 0.25] gives the grey [0.25, 0.25, 0.25].
    ExpectAll({
        {"math.HSV2RGB([0, 1, 1])", "[1.0, 0.0, 0.0]"},
        {"math.RGB2HSV([0, 0, 1])", "[240.0, 1.0, 1.0]"},
        {"math.HSV2RGB([120, 1, 1, 0.5])", "[0.0, 1.0, 0.0, 0.5]"},
        {"math.RGB2HSL([1, 0, 0])", "[0.0, 1.0, 0.5]"},
        {"math.RGB2HSL([0, 0, 1, 0.25])", "[240.0, 1.0, 0.5, 0.25]"},
        {"math.HSL2RGB([0, 0, 0.25])", "[0.25, 0.25, 0.25]"},
        {"math.HSL2RGB([0, 0, 0.5, 1])", "[0.5, 0.5, 0.5, 1.0]"},
        {"math.HSV2RGB(5)", "error: Not a color"},
        {"math.HSV2RGB([1, 2])", "error: HSV2RGB must have a 3 or 4 component vector as input"},
        {"math.RGB2HSL([1, 2, 3, 4, 5])",
         "error: RGB2HSL must have a 3 or 4 component vector as input"},
        {"math.HSV2RGB([0, 1, \"x\"])", "error: Not a real"},
        {"math.HSV2RGB([0, 1, 1, \"x\"])", "error: Not a real"},
    });
}

} // namespace
