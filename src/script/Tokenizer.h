#pragma once

#include "util/BulkMemory.h"
#include "util/Exception.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace script
{

template <class T> class Literal;

struct Token
{
    enum Type
    {
        TYPE_BOOL = 0,
        TYPE_FLOAT = 1,
        TYPE_INT = 2,
        TYPE_STRING = 3,
        TYPE_SYMBOL = 4,
    };

    util::String text;
    uint32_t line;
    int type;
};

// A large text's tokens fill fresh memory in one burst: see util::BulkAllocator.
using TokenList = std::vector<Token, util::BulkAllocator<Token>>;

// A token's text against a literal: the length first, so that most tests end there.
template <size_t N> bool TextIs(const util::String& text, const char (&literal)[N])
{
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}
using TokenIt = TokenList::const_iterator;
using TokenPos = int;

// Malformed script text; raised by the tokenizer only. It keeps the line it stopped on, which
// the message names itself unless told otherwise.
class TokenException : public BadDataException
{
public:
    TokenException(uint32_t line, const util::String& message, bool namesLine);
    ~TokenException() override;

    uint32_t GetLine() const { return m_line; }
    bool NamesLine() const { return m_namesLine; }

private:
    uint32_t m_line;
    bool m_namesLine;
};

// A grammar error, usually with its line and token in the message.
class ParseException : public BadDataException
{
public:
    using BadDataException::BadDataException;
    ParseException(const Token& token, const util::String& message);
    ~ParseException() override;
};

using StringIt = util::String::const_iterator;

bool IsDigit(char c);
bool IsIdentifierStart(char c);
bool IsIdentifierChar(char c);
bool IsSingleCharToken(char c);
bool IsNumberStart(StringIt it, StringIt end);
StringIt SkipWhitespace(StringIt it, StringIt end, uint32_t& line);
Token ReadNumber(uint32_t line, StringIt& it, StringIt end);

class Tokenizer
{
public:
    static TokenList Tokenize(const util::String& text);
};

// The integer literal of a type-2 token: decimal, 0x hexadecimal or 0b binary.
util::SharedPtr<Literal<int>> ParseInt(const Token& token);

} // namespace script
