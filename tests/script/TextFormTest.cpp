/*
 * Checks the two ways a script value becomes text: ToString for a user and, through ToExpression
 * and ToCode, source code that parses again. One table compares both texts for many values, and
 * another prints parsed programs twice to see that the printing is stable. Further tests cover
 * parts that have no text, which blocks and lists drop while keeping their neighbours, and the
 * round trip from value to code and back through the fixture's Run.
 */
#include "ScriptTestHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

namespace
{

using script::ObjectPtr;
using testsupport::ValueOf;

class TextFormTest : public testsupport::ScriptFixture
{
};

util::String CodeOf(const script::Object& value)
{
    const script::ExpressionPtr tree = value.ToExpression();
    return tree ? tree->ToCode() : util::String("<none>");
}

// The texts differ where the user text would read back as something else. The float 3 shows as "3"
// but needs "3.0" in code, since "3" alone is an integer. INT32_MIN is written 0x80000000 because
// decimal digits are accepted up to 2147483647, with the minus sign apart from them. In a string,
// a carriage return stays raw while quote, backslash, newline and tab get escapes.
TEST_F(TextFormTest, ValuesHaveAUserTextAndACodeText)
{
    const float inf = std::numeric_limits<float>::infinity();
    script::ListPtr mixed(new script::List());
    mixed->GetElements() = {
        ObjectPtr(new script::Value<std::string>("a")), ObjectPtr(new script::Value<int>(1)),
        ObjectPtr(new script::Value<float>(2.5f)), ObjectPtr(new script::Value<bool>(true)),
        ObjectPtr(new script::NullObject())};
    script::ListPtr withVoid(new script::List());
    withVoid->GetElements() = {ObjectPtr(new script::Value<int>(1)), ObjectPtr(new script::Void())};
    const struct
    {
        ObjectPtr value;
        const char* text;
        const char* code;
    } cases[] = {
        {ObjectPtr(new script::Value<float>(3.0f)), "3", "3.0"},
        {ObjectPtr(new script::Value<float>(100.0f)), "100", "100.0"},
        {ObjectPtr(new script::Value<float>(2.5f)), "2.5", "2.5"},
        {ObjectPtr(new script::Value<float>(0.1f)), "0.1", "0.1"},
        {ObjectPtr(new script::Value<float>(1.0f / 3.0f)), "0.33333334", "0.33333334"},
        {ObjectPtr(new script::Value<float>(1e20f)), "1e+20", "1e+20"},
        {ObjectPtr(new script::Value<float>(1e-7f)), "1e-07", "1e-07"},
        {ObjectPtr(new script::Value<float>(103.21731567382812f)), "103.21732", "103.217316"},
        {ObjectPtr(new script::Value<float>(inf)), "+inf", "+inf"},
        {ObjectPtr(new script::Value<float>(-inf)), "-inf", "-inf"},
        {ObjectPtr(new script::Value<float>(std::nanf(""))), "NaN", "NaN"},
        {ObjectPtr(new script::Value<int>(-12)), "-12", "-12"},
        {ObjectPtr(new script::Value<int>(INT32_MIN)), "-2147483648", "0x80000000"},
        {ObjectPtr(new script::Value<bool>(false)), "false", "false"},
        {ObjectPtr(new script::Value<std::string>("a\"\n\t\\\rz")), "a\"\n\t\\\rz",
         "\"a\\\"\\n\\t\\\\\rz\""},
        {ObjectPtr(new script::NullObject()), "null", "null"},
        {ObjectPtr(new script::ErrorObject()), "error", "<none>"},
        {ObjectPtr(new script::Void()), "void", "<none>"},
        {ObjectPtr(new script::Unbound()), "unbound", "<none>"},
        {ObjectPtr(new script::IntrinsicCmd([] { return ObjectPtr(); })), "intrinsic function",
         "<none>"},
        {mixed, "[a, 1, 2.5, true, null]", "[\"a\", 1, 2.5, true, null]"},
        {withVoid, "[1, void]", "[1]"},
        {ObjectPtr(new script::ClassObject()), "ClassObject", "<none>"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.text, c.value->ToString()) << c.code;
        EXPECT_EQ(c.code, CodeOf(*c.value)) << c.text;
    }
}

TEST_F(TextFormTest, ParsedProgramsPrintTheirCode)
{
    // Printing follows the tree and not the source: "f x y" becomes "f(x)(y)" because calls group
    // to the left. An infix declaration without precedence and side is printed with the values it
    // got, "2 right". The precedence 0.1 is held as a float, which written with a double's digits
    // is 0.10000000149011612.
    const struct
    {
        const char* source;
        const char* code;
    } cases[] = {
        {"f(1, 2)", "f(1, 2)"},
        {"f x", "f(x)"},
        {"f [1, 2]", "f([1, 2])"},
        {"f x y", "f(x)(y)"},
        {"-5", " - 5"},
        {"a + (b + c)", "a + (b + c)"},
        {"a - b - c", "a - b - c"},
        {"(a, b)=>{a + b}", "(a, b)=>{a + b}"},
        {"(x)=>{x * 2}", "(x)=>{x * 2}"},
        {"{x}", "{x}"},
        {"{a = 1; b = 2}", "{\n    a = 1;\n    b = 2\n}"},
        {"{a = 1; {b = 2; c = 3}}",
         "{\n    a = 1;\n    {\n        b = 2;\n        c = 3\n    }\n}"},
        {"Scene.x = 5", "Scene.x = 5"},
        {"a.b.c", "a.b.c"},
        {"a := [1, 2.5, true, null, \"s\"]", "a := [1, 2.5, true, null, \"s\"]"},
        {"a -> {b = 1}", "a -> {b = 1}"},
        {"x = 1; y = 2;", "x = 1;\ny = 2"},
        {"()", "()"},
        {"[]", "[]"},
        {"", ""},
        {"infix 3 left: _ plus _ => add", "infix 3 left: _ plus _ => add"},
        {"infix : _ meets _ => f", "infix 2 right: _ meets _ => f"},
        {"infix 0.1 left: _ tiny _ => f", "infix 0.10000000149011612 left: _ tiny _ => f"},
        {"infix 1 left: zero => f; zero", "infix 1 left: zero => f;\n zero "},
        // Digits that wrap to a negative value are written as digits again, never as "-N".
        {"h - 0 - 0xEAEEE5EE", "h - 0 - 0xEAEEE5EE"},
        {"(a)=>{a - 0xFFFFFFFF}", "(a)=>{a - 0xFFFFFFFF}"},
        {"x = 0b11111111111111111111111111111110", "x = 0xFFFFFFFE"},
        {"f 0x80000000", "f(0x80000000)"},
        {"0x7fffffff", "2147483647"},
    };
    script::Parser& parser = *script::Parser::GetInstance();
    for (const auto& c : cases)
    {
        // A new scope for each parse keeps what one program declares from changing how the next is
        // read.
        const script::ReflectedPtr scope(new script::Reflected("scope", m_root.Get()));
        // The tree is printed without being evaluated, so names such as f and Scene.x need no
        // meaning here.
        const util::String code =
            parser.ParseOrThrow(script::Tokenizer::Tokenize(c.source), scope)->ToCode();
        EXPECT_EQ(c.code, code) << c.source;
        // The printed code reads back to a tree that prints the same.
        const script::ReflectedPtr again(new script::Reflected("scope", m_root.Get()));
        EXPECT_EQ(code, parser.ParseOrThrow(script::Tokenizer::Tokenize(code), again)->ToCode())
            << c.source;
    }
}

TEST_F(TextFormTest, InfixCallWithWrongArgumentsCannotBePrinted)
{
    // The pattern holds "?" and ":" with three argument places around them, so a call with c, x
    // and y prints as "c ? x : y".
    const script::InfixPtr conditional(new script::Infix(
        1, 1, {"", "?", "", ":", ""}, script::ExpressionPtr(new script::Identifier(nullptr, "f"))));
    EXPECT_EQ(3, conditional->GetArgCount());
    const script::ExpressionPtr x(new script::Identifier(nullptr, "x"));
    EXPECT_EQ("c ? x : y",
              script::InfixFunctionCall(
                  conditional, {script::ExpressionPtr(new script::Identifier(nullptr, "c")), x,
                                script::ExpressionPtr(new script::Identifier(nullptr, "y"))})
                  .ToCode());
    // One argument for three places is refused when the call is built, before ToCode is asked for.
    EXPECT_THROW(script::InfixFunctionCall(conditional, {x}), BadCoderException);
}

TEST_F(TextFormTest, StatementsWithoutCodeAreLeftOutOfABlock)
{
    script::CodeBlock block;
    // The null pointer and the empty nested block have nothing to write. They must go without
    // leaving a ";" behind, or the result would be more than "1".
    block.AddStatement(script::ExpressionPtr());
    block.AddStatement(script::ExpressionPtr(new script::Literal<int>(1)));
    block.AddStatement(script::ExpressionPtr(new script::CodeBlock()));
    testsupport::LogCapture capture;
    EXPECT_EQ("1", block.ToCode());
    ASSERT_FALSE(capture.Entries().empty());
    EXPECT_EQ(logging::LOG_DETAIL, capture.Entries().back().level);
}

// A node whose text cannot be written.
class UnprintableNode : public script::Expression
{
public:
    script::ObjectPtr Evaluate(const script::ReflectedPtr&, const script::Settings&) const override
    {
        return script::ObjectPtr();
    }
    util::String ToCode() const override { throw std::runtime_error("no text"); }
};

// A statement that fails after writing part of its text ("x = ") leaves none of it, in every
// kind of block, and the statements around it stay.
TEST_F(TextFormTest, StatementFailingHalfWrittenLeavesNoText)
{
    const script::ExpressionPtr failing(
        new script::Assignment(script::IdentifierPtr(new script::Identifier(nullptr, "x")),
                               script::ExpressionPtr(new UnprintableNode())));
    // Puts the failing statement between two good ones, so a stray separator or a lost neighbour
    // would show. Returning the address lets the table fill a block and point to it in one
    // expression.
    const auto fill = [&](script::CodeBlock& block)
    {
        block.AddStatement(script::ExpressionPtr(new script::Literal<int>(1)));
        block.AddStatement(failing);
        block.AddStatement(script::ExpressionPtr(new script::Literal<int>(2)));
        return &block;
    };
    script::CodeBlock code;
    script::Block block;
    script::ListDeclaration list;
    const script::CodeBlockPtr body(new script::CodeBlock());
    fill(*body);
    const script::FunctionDeclaration function({}, body);
    const struct
    {
        const char* name;
        const script::Expression* tree;
        const char* code;
    } cases[] = {
        {"code block", fill(code), "1;\n2"},
        {"block", fill(block), "(1, 2)"},
        {"list", fill(list), "[1, 2]"},
        {"function body", &function, "{\n    1;\n    2\n}"},
    };
    testsupport::LogCapture capture;
    for (const auto& c : cases)
        EXPECT_EQ(c.code, c.tree->ToCode()) << c.name;
}

// The text of a value, tokenized, parsed and evaluated, gives the same value back.
TEST_F(TextFormTest, CodeTextReadsBackToTheSameValue)
{
    // A fixed seed gives the same values in every run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::vector<float> floats = {0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.1f,
                                 103.21731567382812f,
                                 1e-45f,
                                 3.4028235e38f,
                                 -2.5e-20f,
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::nanf("")};
    for (int i = 0; i < 20000; ++i)
    {
        // Random bits, rather than random numbers, spread the samples over all exponents and both
        // signs. About one pattern in 256 is an infinity or a NaN, which makes some 78 of the
        // 20000.
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        floats.push_back(value);
    }
    for (float value : floats)
    {
        const script::Value<float> original(value);
        const util::String code = CodeOf(original);
        const ObjectPtr back = Run(code);
        // A float whose code lacked a point or an exponent would come back as an integer, so the
        // type is checked before the value is read.
        const float* read = ValueOf<float>(back);
        ASSERT_TRUE(read) << code;
        // NaN is written as one word, so its sign and payload do not survive and being a NaN is
        // all that can be compared. Other values are compared by their bytes, which unlike ==
        // tells -0 from 0.
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(*read)) << code;
        else
            EXPECT_EQ(0, std::memcmp(&value, read, sizeof value)) << code << " read " << *read;
        // User text keeps eight significant digits, which is too few for some floats:
        // 103.21731567382812f shows as 103.21732 and is written in code as 103.217316.
        if (std::isfinite(value))
        {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.8g", double(value));
            EXPECT_EQ(expected, original.ToString());
        }
    }
    // Negative numbers come back through a minus applied to the digits. That cannot work for
    // INT32_MIN, whose digits alone are too large, so it travels as 0x80000000 and wraps to the
    // same value.
    for (int value : {0, 1, -1, INT32_MAX, INT32_MIN, 12345, -98765})
    {
        const util::String code = CodeOf(script::Value<int>(value));
        const ObjectPtr back = Run(code);
        ASSERT_TRUE(ValueOf<int>(back)) << code;
        EXPECT_EQ(value, *ValueOf<int>(back)) << code;
    }
    for (const char* text : {"", "plain", "q\"uote", "back\\slash", "line\nfeed", "tab\t", "cr\r"})
    {
        const ObjectPtr back = Run(CodeOf(script::Value<std::string>(text)));
        ASSERT_TRUE(ValueOf<std::string>(back));
        EXPECT_EQ(text, *ValueOf<std::string>(back));
    }
}

TEST_F(TextFormTest, ListHoldingAClassObjectIsWrittenWithoutIt)
{
    // A class object has no source form even when its variables do, so the list is written without
    // it and something is logged. Reading the code back gives two elements where there were three.
    script::ClassObjectPtr object(new script::ClassObject());
    object->AddVariable("a", ObjectPtr(new script::Value<int>(1)));
    object->AddVariable("b", ObjectPtr(new script::Value<int>(2)));
    script::ListPtr list(new script::List());
    list->GetElements() = {ObjectPtr(new script::Value<int>(1)), object,
                           ObjectPtr(new script::Value<int>(2))};
    testsupport::LogCapture capture;
    const util::String code = CodeOf(*list);
    EXPECT_EQ("[1, 2]", code);
    EXPECT_FALSE(capture.Entries().empty());
    EXPECT_EQ("[1, 2]", RunToString(code));
}

TEST_F(TextFormTest, FunctionShowsItsLiteral)
{
    // A function value prints its declaration. A brace block inside a list stays a function too:
    // if it were run, the list would show its result and not its code.
    EXPECT_EQ("(x)=>{x + 1}", RunToString("(x)=>{x + 1}"));
    EXPECT_EQ("[{\n    a = 1;\n    b = 2\n}]", RunToString("[{a = 1; b = 2}]"));
}

} // namespace
