/*
 * Feeds short script texts to the parser and checks what comes back: the error with its line, the
 * grouping of the tree as ToCode prints it, or the value that running the text gives. Most tests
 * walk a table of cases and pass the source text to the failing check, so that a failure names its
 * case. Parse, Run, RunToString and ParseError come from the fixture, and the parser is a member
 * of it, so what one text leaves in the parser can be seen by the next text of the same test.
 */
#include "ScriptTestHelpers.h"

namespace
{

class ParserTest : public testsupport::ScriptFixture
{
};

// The token and line forms name their line in the message; the others give the message
// alone, and the parser keeps the line it stopped on for the callers that name the file.
TEST_F(ParserTest, ErrorsGiveTheirMessageAndTheLineTheyStoppedOn)
{
    const struct
    {
        const char* source;
        const char* message;
        // Put in front by Locate; 0 where the message names its line.
        int line;
    } cases[] = {
        {";", "line 1 ';': Empty expression", 0},
        {"a; ;", "line 1 ';': Empty expression", 0},
        {"(, 1)", "line 1 ',': Empty expression", 0},
        {"a + b = c", "line 1 '=': Bad placement of = (info: c)", 0},
        {"a b := c", "line 1 ':=': Bad placement of := (info: c)", 0},
        {"=", "line 1 '=': Bad placement of = (info: )", 0},
        {"a b -> c", "line 1 '->': Bad placement of -> (info: c)", 0},
        {"null = 3", "line 1 '=': You can only assign to an identifier", 0},
        {"true := 3", "line 1 ':=': You can only declare an identifier", 0},
        {"f(x]", "line 1 ']': Missing )", 0},
        {"f(x", "Missing ) at the end of expression.", 1},
        {"f(\n\nx", "Missing ) at the end of expression.", 3},
        {"\n)", "line 2: Unexpected token: )", 0},
        {"a, b", "line 1 ',': Missing ;", 0},
        {"[a; b]", "line 1 ';': Missing ,", 0},
        {"a.", "General parse error", 1},
        {".b", ".", 1},
        {"a.\"s\"", "s", 1},
        {"f(a.]", "]", 1},
        {"a.\n+", "+", 2},
        {"x =", "Unexpected end of expression", 1},
        {"x =\n\n", "Unexpected end of expression", 1},
        {"(1, 2) => {x}", "line 1 '1': Argument list must consist of Identifiers", 0},
        {"(1)=>{x}", "line 1 '1': Argument list must consist of Identifiers", 0},
        {"infix", "line 1 'infix': infix declaration ended prematurely", 0},
        {"infix 3", "line 1 '3': infix declaration ended prematurely", 0},
        {"infix 3 up: _ x _ => f", "line 1 'up': Bad infix function", 0},
        {"infix = 3", "Bad lexical cast: \"=\" is not a real", 1},
        {"y;\nx = 1e999", "Bad lexical cast: \"1e999\" is not a real", 2},
        {"x = 0xFFFFFFFFFFFFFFFFFFFF",
         "line 1 '0xFFFFFFFFFFFFFFFFFFFF': Bad integer: \"0xFFFFFFFFFFFFFFFFFFFF\"", 0},
    };
    for (const auto& c : cases)
    {
        // Both start with text that no case expects, so a source that parses without an error
        // fails the two checks below.
        util::String message = "<no error>", located;
        try
        {
            Parse(c.source);
        }
        catch (const std::exception& e)
        {
            message = e.what();
            // Asked before the next Parse, which would replace the line kept for this error.
            located = m_parser.Locate(e);
        }
        EXPECT_EQ(c.message, message) << c.source;
        EXPECT_EQ((c.line ? "line " + std::to_string(c.line) + ": " : "") + c.message, located)
            << c.source;
    }
    // Parameter names that differ only in case count as duplicates. Only the start of the message
    // is compared, since the rest belongs to the assertion's own wording.
    EXPECT_TRUE(
        util::StartsWith(ParseError("(x, X)=>{x}"), "Data assertion failed: \"!HasVariable"));
}

TEST_F(ParserTest, TreesPrintAsTheirGrouping)
{
    // Calls by juxtaposition print with parentheses, which makes the grouping visible: "f x y" is
    // f(x) called with y. Adjacent operator characters form one token, so "a=-1" is no assignment
    // but a chain of calls through "=-". The space in "1e20 .b" has to survive printing, or the
    // dot could be read as part of the number.
    const struct
    {
        const char* source;
        const char* code;
    } cases[] = {
        {"a=-1", "a(=-)(1)"},
        {"f ;; g", "f(;;)(g)"},
        {"f x y", "f(x)(y)"},
        {"f (x, y)", "f(x, y)"},
        {"f ()", "f()"},
        {"f [x, y]", "f([x, y])"},
        {"f(x).y", "f((x).y)"},
        {"a - b + c", "a - b + c"},
        {"a ^ b ^ c", "a ^ b ^ c"},
        {"a = b = c", "a = b = c"},
        {"p -> q = 1", "p -> q = 1"},
        {"a.b + c", "a.b + c"},
        {"a\nb", "a(b)"},
        {"x = 1;", "x = 1"},
        {"()=>{x}", "{x}"},
        {"(x)", "(x)"},
        {"\")\"", "\")\""},
        {"[\"]\", \",\"]", "[\"]\", \",\"]"},
        {"f infix", "f(infix)"},
        {"(infix)", "(infix)"},
        {"x = + ; y = 1", "x = + ;\ny = 1"},
        {"+ . b", "+ .b"},
        {"1e20 .b", "1e+20 .b"},
        {"a1.b", "a1.b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, Parse(c.source)->ToCode()) << c.source;
}

TEST_F(ParserTest, OperatorsGroupByPriorityAndAssociativity)
{
    // The values tell the groupings apart: 10 - 3 + 2 is 9 from the left and would be 5 from the
    // right. Ordinary powers of 1 are 1 either way, so the 3003 relies on another meaning of ^.
    const struct
    {
        const char* source;
        const char* value;
    } cases[] = {
        {"10 - 3 + 2", "9"},   {"10 - (3 + 2)", "5"}, {"2 + 3 * 4", "14"},
        {"1 ^ 2 ^ 3", "3003"}, {"-3 + 5", "2"},       {"2 * (-3)", "-6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, RunToString(c.source)) << c.source;
}

TEST_F(ParserTest, PrintedCodeParsesToTheSameCode)
{
    const char* programs[] = {
        "x = 1; y := [1, 2.5, \"s\\n\", true, null]; z = x + y 0 * 2",
        "f = (a, b)=>{c = a - b; c * 2}; f(3, 1)",
        "obj -> {a = 1; b -> {c = -2}}",
        "g = {h = {1}; h}; g",
        "infix 3 left: _ plus _ => add; 1 plus 2 plus (3 - 4)",
        "l = [[1, 2], [3]]; l [0, 1]",
        "s = \"quote \\\" and backslash \\\\ and tab \\t\"",
        "a.b.c = -(1 + 2) ^ 3",
    };
    for (const char* program : programs)
    {
        // The printed code is compared with its own reprint, not with the program, so spacing and
        // redundant parentheses may differ from the source as long as printing settles after one
        // round.
        const util::String code = Parse(program)->ToCode();
        EXPECT_EQ(code, Parse(code)->ToCode()) << program;
    }
}

TEST_F(ParserTest, DeepNestingIsAParseErrorNotACrash)
{
    // None of these openers is closed, so the depth limit has to stop the parser before it can
    // reach the end and complain about a missing bracket.
    for (const char* open : {"(", "[", "{", "a = ", "- "})
    {
        util::String text;
        for (int i = 0; i < 100000; ++i)
            text += open;
        text += "1";
        testsupport::LogCapture capture;
        EXPECT_TRUE(util::EndsWith(ParseError(text), "Expression nested too deeply")) << open;
    }
    // Member chains and repeated calls nest to the left without any bracket, so their depth has to
    // be limited as well.
    util::String chain = "a";
    for (int i = 0; i < 100000; ++i)
        chain += ".a";
    EXPECT_TRUE(util::EndsWith(ParseError(chain), "Expression nested too deeply"));
    util::String calls = "f";
    for (int i = 0; i < 100000; ++i)
        calls += " 1";
    EXPECT_TRUE(util::EndsWith(ParseError(calls), "Expression nested too deeply"));
    // The limit must leave room for 500 levels, which still parse and run.
    util::String nested;
    for (int i = 0; i < 500; ++i)
        nested += "(";
    nested += "7";
    for (int i = 0; i < 500; ++i)
        nested += ")";
    EXPECT_EQ("7", RunToString(nested));
}

// Literals that read the same value share one value; nothing else does, and the values go
// with the tree.
TEST_F(ParserTest, EqualLiteralsOfATextShareTheirValue)
{
    const struct
    {
        const char* source;
        bool shared;
    } cases[] = {
        {"[1, 1]", true},         {"[0x10, 16]", true},
        {"[2.5, 2.5]", true},     {"[\"text\", \"text\"]", true},
        {"[true, true]", true},   {"[1, 2]", false},
        {"[1, 1.0]", false},      {"[\"text\", \"Text\"]", false},
        {"[true, false]", false}, {"[\"1\", 1]", false},
    };
    for (const auto& c : cases)
    {
        const script::ObjectPtr result = Run(c.source);
        const script::List* list = dynamic_cast<const script::List*>(result.Get());
        ASSERT_TRUE(list) << c.source;
        ASSERT_EQ(2u, list->GetElements().size()) << c.source;
        // Compares the pointers held by the list, so equal but separate values would count as not
        // shared.
        EXPECT_EQ(c.shared, list->GetElements()[0] == list->GetElements()[1]) << c.source;
    }
    // Counted around a parse whose tree is dropped at the end of the statement. The text isn't
    // run, so x and y are not declared and cannot keep the literals alive.
    const int32_t before = util::Pointee::GetCurrentCount();
    Parse("x := [1, 1, 2.5, \"text\", true]; y := 1");
    EXPECT_EQ(before, util::Pointee::GetCurrentCount());
}

} // namespace
