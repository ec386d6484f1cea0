/*
 * Cuts script text into tokens in one forward pass and turns integer tokens into literals.
 * Tokenize chooses a reader by the next character; the reader moves the shared iterator past what
 * it takes, and the two that can cross a line break, for strings and block comments, also raise
 * the line counter. Tokens keep their text as written, except that strings lose their quotes and
 * escapes. An integer's value and range are therefore judged only later, in ParseInt, which
 * reports a ParseException where the scan itself reports a TokenException.
 */
#include "script/Tokenizer.h"

#include "script/Expressions.h"
#include "util/Assert.h"
#include "util/LexCast.h"

#include <cstdint>

namespace script
{

// Does not add the line to the message: the flag only records whether the message already has it,
// so that a handler can add it where it is absent.
TokenException::TokenException(uint32_t line, const util::String& message, bool namesLine)
    : BadDataException(message), m_line(line), m_namesLine(namesLine)
{
}

TokenException::~TokenException() = default;

ParseException::ParseException(const Token& token, const util::String& message)
    : BadDataException("line " + util::ToString(token.line) + " '" + token.text + "': " + message)
{
}

ParseException::~ParseException() = default;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// ASCII letters only. Outside strings and comments, a byte of a UTF-8 character matches none of
// the character classes and ends up in a symbol run.
bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentifierChar(char c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

// These never join with a neighbour: "((" gives two tokens, while "==" gives one.
bool IsSingleCharToken(char c)
{
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '{' || c == '}' || c == ',';
}

namespace
{

// The C locale's white-space class, without its dependence on the current locale.
bool IsWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A sign followed by "inf" in any case, with at least four bytes left.
bool IsSignedInfinity(StringIt it, StringIt end)
{
    if (end - it < 4 || (*it != '+' && *it != '-'))
        return false;
    return LowerAscii(it[1]) == 'i' && LowerAscii(it[2]) == 'n' && LowerAscii(it[3]) == 'f';
}

// The errors inside a string literal name their line; the reason alone serves the others.
[[noreturn]] void ThrowTokenError(uint32_t line, const char* reason, bool namesLine)
{
    throw util::LogThrow(WHERE,
                         TokenException(line,
                                        namesLine ? "Line " + util::ToString(line) + ": " + reason
                                                  : util::String(reason),
                                        namesLine));
}

StringIt SkipDigits(StringIt it, StringIt end)
{
    while (it != end && IsDigit(*it))
        ++it;
    return it;
}

// Reads the literal after its opening quote; leaves it after the closing quote.
Token ReadString(uint32_t& line, StringIt& it, StringIt end)
{
    // The token gets the line of the opening quote, before an escaped line break can raise the
    // counter.
    Token token{util::String(), line, Token::TYPE_STRING};
    for (;;)
    {
        if (it == end)
            ThrowTokenError(line, "Unmatched quote (\")", true);
        const char c = *it++;
        if (c == '"')
            return token;
        if (c == '\n')
            ThrowTokenError(line, "Newline in string literal", true);
        if (c != '\\')
        {
            token.text += c;
            continue;
        }
        if (it == end)
            ThrowTokenError(line, "Bad \\-escape in string", true);
        const char escaped = *it++;
        if (escaped == 'n')
            token.text += '\n';
        else if (escaped == 't')
            token.text += '\t';
        else
        {
            // A backslash before a line break keeps the break in the text, so the line must be
            // counted here; SkipWhitespace never sees it. Any other escaped character stands for
            // itself, which is how a quote or a backslash gets into a string.
            if (escaped == '\n')
                ++line;
            token.text += escaped;
        }
    }
}

Token ReadName(uint32_t line, StringIt& it, StringIt end)
{
    const StringIt start = it;
    while (it != end && IsIdentifierChar(*it))
        ++it;
    Token token{util::String(start, it), line, Token::TYPE_SYMBOL};
    // The words are compared exactly, case included: "nan" or "True" stays an ordinary symbol.
    if (TextIs(token.text, "true") || TextIs(token.text, "false"))
        token.type = Token::TYPE_BOOL;
    else if (TextIs(token.text, "NaN"))
        token.type = Token::TYPE_FLOAT;
    return token;
}

// Skips a comment that starts at it ("//" or "/*"); false when it is no comment.
bool SkipComment(uint32_t& line, StringIt& it, StringIt end)
{
    // The caller guarantees that a character is left; the length test protects the look at it[1].
    // On false nothing has been consumed, so ReadSymbolRun can take the "/" as an operator.
    if (*it != '/' || end - it < 2)
        return false;
    if (it[1] == '/')
    {
        // Stops at the line break without taking it, so that SkipWhitespace counts the line.
        while (it != end && *it != '\n')
            ++it;
        return true;
    }
    if (it[1] != '*')
        return false;
    // The closing "*" must lie two bytes after the opening "/", so "/*/" stays open.
    for (StringIt scan = it + 2; scan != end; ++scan)
    {
        if (*scan == '*' && scan + 1 != end && scan[1] == '/')
        {
            // Lines are counted only once the end is found. An unclosed comment is thus reported
            // at the line where it opens, not at the last line of the text.
            for (StringIt counted = it; counted != scan; ++counted)
                if (*counted == '\n')
                    ++line;
            it = scan + 2;
            return true;
        }
    }
    ThrowTokenError(line, "Unmatched /*", false);
}

bool EndsSymbolRun(StringIt it, StringIt end)
{
    return IsWhitespace(*it) || IsIdentifierStart(*it) || IsNumberStart(it, end) ||
           IsSingleCharToken(*it) || *it == '"';
}

Token ReadSymbolRun(uint32_t line, StringIt& it, StringIt end)
{
    const StringIt start = it;
    ++it;
    // A repeat of the first character continues the run even where a number could start. In "1..5"
    // the second "." stands before a digit, yet the tokens are "1", ".." and "5", not "1", "." and
    // ".5".
    while (it != end && (*it == *start || !EndsSymbolRun(it, end)))
        ++it;
    return Token{util::String(start, it), line, Token::TYPE_SYMBOL};
}

} // namespace

// Needs a look ahead: "." counts only with a digit after it, so ".5" is a number and a lone "." is
// a symbol.
bool IsNumberStart(StringIt it, StringIt end)
{
    if (it == end)
        return false;
    if (IsDigit(*it))
        return true;
    if (*it == '.')
        return it + 1 != end && IsDigit(it[1]);
    return IsSignedInfinity(it, end);
}

StringIt SkipWhitespace(StringIt it, StringIt end, uint32_t& line)
{
    while (it != end && IsWhitespace(*it))
    {
        if (*it == '\n')
            ++line;
        ++it;
    }
    return it;
}

// Finds only the extent and type of a number and computes no value. The caller must have checked
// IsNumberStart, or the token could be empty.
Token ReadNumber(uint32_t line, StringIt& it, StringIt end)
{
    const StringIt start = it;
    if (IsSignedInfinity(it, end))
    {
        it += 4;
        return Token{util::String(start, it), line, Token::TYPE_FLOAT};
    }
    // Takes nothing for ".5"; the fraction branch below then reads the whole number.
    it = SkipDigits(it, end);
    int type = Token::TYPE_INT;
    if (it != end && (*it == 'x' || *it == 'X'))
    {
        ++it;
        while (it != end && IsHexDigit(*it))
            ++it;
    }
    else if (it != end && (*it == 'b' || *it == 'B'))
    {
        ++it;
        while (it != end && (*it == '0' || *it == '1'))
            ++it;
    }
    else if (it != end)
    {
        // A "." without a digit after it is left for the next token.
        if (*it == '.' && it + 1 != end && IsDigit(it[1]))
        {
            it = SkipDigits(it + 1, end);
            type = Token::TYPE_FLOAT;
        }
        if (it != end && (*it == 'e' || *it == 'E'))
        {
            ++it;
            if (it != end && (*it == '+' || *it == '-'))
                ++it;
            it = SkipDigits(it, end);
            // A fraction after the exponent stays in the same token: "1e2.5" is one float token,
            // not "1e2" and ".5".
            if (it != end && *it == '.')
                it = SkipDigits(it + 1, end);
            type = Token::TYPE_FLOAT;
        }
    }
    return Token{util::String(start, it), line, type};
}

// An empty text gives an empty list; no token marks the end. Each branch takes at least one
// character, so the loop ends.
TokenList Tokenizer::Tokenize(const util::String& text)
{
    TokenList tokens;
    // Code holds a token in about four characters, a configuration's attribute lines one in
    // 3.8: room for one in three covers both, since growing copies every token and room left
    // unused is never touched.
    tokens.reserve(text.size() / 3 + 1);
    uint32_t line = 1;
    StringIt it = text.begin();
    const StringIt end = text.end();
    for (;;)
    {
        CODE_ASSERT(it <= end);
        it = SkipWhitespace(it, end, line);
        if (it == end)
            return tokens;
        CODE_ASSERT(it < end);
        if (*it == '"')
        {
            ++it;
            tokens.push_back(ReadString(line, it, end));
        }
        else if (IsIdentifierStart(*it))
            tokens.push_back(ReadName(line, it, end));
        else if (IsNumberStart(it, end))
            tokens.push_back(ReadNumber(line, it, end));
        else if (IsSingleCharToken(*it))
        {
            tokens.push_back(Token{util::String(1, *it), line, Token::TYPE_SYMBOL});
            ++it;
        }
        else if (!SkipComment(line, it, end))
            tokens.push_back(ReadSymbolRun(line, it, end));
    }
}

namespace
{

util::String Quoted(const util::String& text)
{
    return "\"" + text + "\"";
}

// Any 32 bits, as "0xFFFFFFFF" for -1; a literal of more is refused as a decimal one past the
// integer's range is.
uint32_t ParseDigits(const Token& token, uint32_t base, const char* error)
{
    uint64_t value = 0;
    // Starts behind the two characters of the prefix.
    for (size_t i = 2; i < token.text.size(); ++i)
    {
        const char c = LowerAscii(token.text[i]);
        // The base itself serves as the mark for "no digit": a character that sets no other value
        // fails the test below, as does a digit too large for the base, such as "2" in binary.
        uint32_t digit = base;
        if (IsDigit(c))
            digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint32_t(c - 'a' + 10);
        if (digit >= base)
            throw util::LogThrow(WHERE, ParseException(token, error + Quoted(token.text)));
        value = value * base + digit;
        // Tested after every digit, so value is at most 32 bits before the next step and the
        // 64-bit product cannot overflow. Leading zeros do no harm, as the value is limited and
        // not the digit count.
        if (value > UINT32_MAX)
            throw util::LogThrow(WHERE,
                                 ParseException(token, "Bad integer: " + Quoted(token.text)));
    }
    return uint32_t(value);
}

} // namespace

util::SharedPtr<Literal<int>> ParseInt(const Token& token)
{
    const util::String& text = token.text;
    int value = 0;
    if (text.size() >= 2 && text[0] == '0' && LowerAscii(text[1]) == 'x')
        value = static_cast<int>(ParseDigits(token, 16, "Bad hexadecimal integer: "));
    else if (text.size() >= 2 && text[0] == '0' && LowerAscii(text[1]) == 'b')
        value = static_cast<int>(ParseDigits(token, 2, "Bad binary integer: "));
    else
    {
        try
        {
            value = util::FromString<int>(text);
        }
        catch (const std::exception&)
        {
            // A failed conversion is rethrown as a ParseException, so that the message carries the
            // token's line.
            throw util::LogThrow(WHERE, ParseException(token, "Bad integer: " + Quoted(text)));
        }
    }
    // Tokenize never puts a minus sign into an integer token, so a negative value comes from a
    // hexadecimal or binary literal with its top bit set: 0x80000000 becomes -2147483648. Such
    // values get a literal type of their own.
    if (value < 0)
        return util::SharedPtr<Literal<int>>(new WrappedIntLiteral(value));
    return util::SharedPtr<Literal<int>>(new Literal<int>(value));
}

} // namespace script
