/*
 * Checks the steps from script text to integer values: Tokenizer::Tokenize cuts source into tokens
 * with a text, a type and a line, and ParseInt turns an integer token into a 32-bit value. The
 * tokenizer is loose about numbers and lets "12x34" through as one integer token; ParseInt is the
 * step that refuses it. Both report bad input by an exception that is also logged, and the tables
 * check its text and line.
 */
#include "script/Tokenizer.h"
#include "ScriptTestHelpers.h"
#include "script/Expressions.h"

#include <gtest/gtest.h>

namespace
{

using script::Token;
using script::Tokenizer;
using script::TokenList;

// The rows use bare type numbers: 0 for true and false, 1 for reals, 2 for integers, 3 for
// strings, and 4 for names and symbols.
struct Expected
{
    const char* text;
    int type;
    uint32_t line;
};

util::String Describe(const TokenList& tokens)
{
    util::String text;
    for (const Token& token : tokens)
        text += "<" + token.text + ">" + std::to_string(token.type) + "@" +
                std::to_string(token.line) + " ";
    return text;
}

TEST(TokenizerTest, CutsTextIntoTokensWithTypeAndLine)
{
    struct Case
    {
        const char* source;
        std::vector<Expected> tokens;
    };
    // Symbol characters join into runs, so "a=-1" gives "=-" and ";//" hides a comment start,
    // while brackets and commas stand alone. A signed infinity is split off: "=-inf" is "=" and
    // "-inf", yet "--inf" is "--" and "inf". An exponent needs a digit right before its e but none
    // after it, so "1else" becomes "1e" and "lse".
    const std::vector<Case> cases = {
        {"", {}},
        {"  \t\r\n // only a comment\n /* and a block */ ", {}},
        {"a=-1", {{"a", 4, 1}, {"=-", 4, 1}, {"1", 2, 1}}},
        {"a = -1", {{"a", 4, 1}, {"=", 4, 1}, {"-", 4, 1}, {"1", 2, 1}}},
        {"=-inf", {{"=", 4, 1}, {"-inf", 1, 1}}},
        {"x = 5;// note", {{"x", 4, 1}, {"=", 4, 1}, {"5", 2, 1}, {";//", 4, 1}, {"note", 4, 1}}},
        {"x = 5; // note", {{"x", 4, 1}, {"=", 4, 1}, {"5", 2, 1}, {";", 4, 1}}},
        {"f(a,b)", {{"f", 4, 1}, {"(", 4, 1}, {"a", 4, 1}, {",", 4, 1}, {"b", 4, 1}, {")", 4, 1}}},
        {"(x)=>{x}",
         {{"(", 4, 1},
          {"x", 4, 1},
          {")", 4, 1},
          {"=>", 4, 1},
          {"{", 4, 1},
          {"x", 4, 1},
          {"}", 4, 1}}},
        {"a->b", {{"a", 4, 1}, {"->", 4, 1}, {"b", 4, 1}}},
        {"a:=b", {{"a", 4, 1}, {":=", 4, 1}, {"b", 4, 1}}},
        {"..5", {{"..", 4, 1}, {"5", 2, 1}}},
        {".5", {{".5", 1, 1}}},
        {"a.5", {{"a", 4, 1}, {".5", 1, 1}}},
        {"7.", {{"7", 2, 1}, {".", 4, 1}}},
        {"5.x", {{"5", 2, 1}, {".", 4, 1}, {"x", 4, 1}}},
        {"1.e5", {{"1", 2, 1}, {".", 4, 1}, {"e5", 4, 1}}},
        {"3.14", {{"3.14", 1, 1}}},
        {".5e-3", {{".5e-3", 1, 1}}},
        {"1e5.5", {{"1e5.5", 1, 1}}},
        {"1e", {{"1e", 1, 1}}},
        {"2e-", {{"2e-", 1, 1}}},
        {"5e2e3", {{"5e2", 1, 1}, {"e3", 4, 1}}},
        {"1else", {{"1e", 1, 1}, {"lse", 4, 1}}},
        {"0x1F", {{"0x1F", 2, 1}}},
        {"0XfF", {{"0XfF", 2, 1}}},
        {"12x34", {{"12x34", 2, 1}}},
        {"0x1g", {{"0x1", 2, 1}, {"g", 4, 1}}},
        {"0b102", {{"0b10", 2, 1}, {"2", 2, 1}}},
        {"+inf", {{"+inf", 1, 1}}},
        {"-INF", {{"-INF", 1, 1}}},
        {"+Inf", {{"+Inf", 1, 1}}},
        {"+inf5", {{"+inf", 1, 1}, {"5", 2, 1}}},
        {"+5", {{"+", 4, 1}, {"5", 2, 1}}},
        {"--inf", {{"--", 4, 1}, {"inf", 4, 1}}},
        {"NaN nan true True false",
         {{"NaN", 1, 1}, {"nan", 4, 1}, {"true", 0, 1}, {"True", 4, 1}, {"false", 0, 1}}},
        {"\"\"", {{"", 3, 1}}},
        {"\"\\\"\\\\\\n\\t\\q\"", {{"\"\\\n\tq", 3, 1}}},
        {"/**/x", {{"x", 4, 1}}},
        {"a\n/* one\ntwo */ b\nc", {{"a", 4, 1}, {"b", 4, 3}, {"c", 4, 4}}},
        {"\"one\\\ntwo\" x", {{"one\ntwo", 3, 1}, {"x", 4, 2}}},
        {"a // comment\nb", {{"a", 4, 1}, {"b", 4, 2}}},
        {"\xC3\xA9t\xC3\xA9", {{"\xC3\xA9", 4, 1}, {"t", 4, 1}, {"\xC3\xA9", 4, 1}}},
        {"x\r\ny", {{"x", 4, 1}, {"y", 4, 2}}},
    };
    for (const Case& c : cases)
    {
        const TokenList tokens = Tokenizer::Tokenize(c.source);
        bool same = tokens.size() == c.tokens.size();
        // The sizes are compared first, so the index is valid in both lists.
        for (size_t i = 0; same && i < tokens.size(); ++i)
            same = tokens[i].text == c.tokens[i].text && tokens[i].type == c.tokens[i].type &&
                   tokens[i].line == c.tokens[i].line;
        EXPECT_TRUE(same) << "source <" << c.source << "> gave " << Describe(tokens);
    }
}

// The errors inside a string literal name their line; an open comment gives the reason
// alone. Each keeps the line for the callers that name the file.
TEST(TokenizerTest, MalformedTextThrowsWithLine)
{
    const struct
    {
        const char* source;
        const char* message;
        uint32_t line;
        bool namesLine;
    } cases[] = {
        {"x = \"abc", "Line 1: Unmatched quote (\")", 1, true},
        {"\n\n\"abc\ndef\"", "Line 3: Newline in string literal", 3, true},
        {"\"a\\", "Line 1: Bad \\-escape in string", 1, true},
        {"\"a\\\n\\", "Line 2: Bad \\-escape in string", 2, true},
        {"a /* open", "Unmatched /*", 1, false},
        {"a\n/* open\n", "Unmatched /*", 2, false},
        {"/*/", "Unmatched /*", 1, false},
    };
    for (const auto& c : cases)
    {
        testsupport::LogCapture capture;
        try
        {
            Tokenizer::Tokenize(c.source);
            ADD_FAILURE() << "no exception for <" << c.source << ">";
        }
        catch (const script::TokenException& e)
        {
            // Wrapping the expected text in a String compares characters; two plain char pointers
            // would be compared by address.
            EXPECT_EQ(util::String(c.message), e.what()) << "source <" << c.source << ">";
            EXPECT_EQ(c.line, e.GetLine()) << "source <" << c.source << ">";
            EXPECT_EQ(c.namesLine, e.NamesLine()) << "source <" << c.source << ">";
            EXPECT_TRUE(testsupport::HasLogStartingWith(capture, "Exception thrown: " +
                                                                     util::String(c.message)))
                << "source <" << c.source << ">";
        }
    }
}

TEST(ParseIntTest, ReadsDecimalHexadecimalAndBinaryOfUpTo32Bits)
{
    // Hexadecimal and binary digits are taken as a 32-bit pattern, so 0xFFFFFFFF is -1 and
    // 0x80000000 is INT32_MIN. Leading zeros do not count toward the limit, and a prefix with no
    // digits after it is 0.
    const struct
    {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"0x", 0},
        {"0b", 0},
        {"0XFF", 255},
        {"0x1f", 31},
        {"0xFFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"0x00000000012345678", 0x12345678},
        {"0b11111111111111111111111111111111", -1},
        {"0b101", 5},
        {"0B11", 3},
        {"2147483647", 2147483647},
    };
    for (const auto& c : cases)
    {
        const Token token{c.text, 1, Token::TYPE_INT};
        EXPECT_EQ(c.value, script::ParseInt(token)->GetValue()) << c.text;
    }
}

TEST(ParseIntTest, RefusesBadIntegersWithTheTokenInTheMessage)
{
    // 2147483648 is one past the decimal limit and 0x123456789 needs 33 bits. A wrong digit after
    // a prefix puts the base into the message, while a number that is too large does not. The
    // tokens are built by hand, since the tokenizer would cut "0x1g" into "0x1" and "g".
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"2147483648", "line 7 '2147483648': Bad integer: \"2147483648\""},
        {"12x34", "line 7 '12x34': Bad integer: \"12x34\""},
        {"1b", "line 7 '1b': Bad integer: \"1b\""},
        {"00x5", "line 7 '00x5': Bad integer: \"00x5\""},
        {"0x1g", "line 7 '0x1g': Bad hexadecimal integer: \"0x1g\""},
        {"0b102", "line 7 '0b102': Bad binary integer: \"0b102\""},
        {"0x123456789", "line 7 '0x123456789': Bad integer: \"0x123456789\""},
        {"0xFFFFFFFFFFFFFFFFFFFF",
         "line 7 '0xFFFFFFFFFFFFFFFFFFFF': Bad integer: \"0xFFFFFFFFFFFFFFFFFFFF\""},
        {"0b100000000000000000000000000000000",
         "line 7 '0b100000000000000000000000000000000': Bad integer: "
         "\"0b100000000000000000000000000000000\""},
    };
    for (const auto& c : cases)
    {
        testsupport::LogCapture capture;
        const Token token{c.text, 7, Token::TYPE_INT};
        try
        {
            script::ParseInt(token);
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const script::ParseException& e)
        {
            EXPECT_EQ(util::String(c.message), e.what());
            EXPECT_TRUE(testsupport::HasLogStartingWith(capture, "Exception thrown: " +
                                                                     util::String(c.message)))
                << c.text;
        }
    }
}

} // namespace
