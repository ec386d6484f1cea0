/*
 * Compares, converts and cuts up byte strings. The comparisons without case check lengths first,
 * then fold both sides through the global locale's character facet, one character at a time; the
 * converters to upper and lower case use the C library instead. Going to 16-bit characters and
 * back is not symmetric: bytes widen as Latin-1, but only ASCII narrows again.
 */
#include "util/String.h"

#include "logging/Log.h"

#include <cctype>
#include <locale>

namespace util
{

namespace
{

// Letters fold through the global locale's classification facet (the classic one here).
bool SameNoCase(char a, char b, const std::ctype<char>& facet)
{
    return facet.toupper(a) == facet.toupper(b);
}

const std::ctype<char>& GlobalCharFacet(const std::locale& locale)
{
    return std::use_facet<std::ctype<char>>(locale);
}

} // namespace

bool StartsWith(const String& text, const String& prefix)
{
    return prefix.size() <= text.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const String& text, const String& suffix)
{
    // The length test comes first, as the subtraction would wrap for a suffix longer than the
    // text.
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StartsWithNoCase(const String& text, const String& prefix)
{
    if (prefix.size() > text.size())
        return false;
    // The facet belongs to this locale object, which must live as long as the reference is used.
    const std::locale locale;
    const std::ctype<char>& facet = GlobalCharFacet(locale);
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameNoCase(text[i], prefix[i], facet))
            return false;
    return true;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EndsWithNoCase(const String& text, const String& suffix)
{
    if (suffix.size() > text.size())
        return false;
    const std::locale locale;
    const std::ctype<char>& facet = GlobalCharFacet(locale);
    const size_t offset = text.size() - suffix.size();
    for (size_t i = suffix.size(); i-- > 0;)
        if (!SameNoCase(text[offset + i], suffix[i], facet))
            return false;
    return true;
}

bool EqualsNoCase(const String& a, const String& b)
{
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

String ToUpper(const String& text)
{
    String result = text;
    // The C function takes unsigned char values or EOF; any other negative value is undefined.
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

String ToLower(const String& text)
{
    String result = text;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

StringList Split(const String& text, char delimiter)
{
    StringList pieces;
    size_t pieceStart = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != delimiter)
            continue;
        pieces.push_back(text.substr(pieceStart, i - pieceStart));
        pieceStart = i + 1;
    }
    // The rest after the last delimiter is added even when empty: "a,,b" cut at commas gives "a",
    // "" and "b", and an empty text gives one empty piece.
    pieces.push_back(text.substr(pieceStart));
    return pieces;
}

String Join(const StringList& parts, const String& separator)
{
    String result;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += separator;
        result += parts[i];
    }
    return result;
}

// Bytes above 0x7F are Latin-1, whose code points equal the byte values.
char16_t WidenChar(char c)
{
    // Without the unsigned step a negative char would extend its sign: byte 0xE9 would become
    // 0xFFE9, not 0x00E9.
    return static_cast<char16_t>(static_cast<unsigned char>(c));
}

char ToAnsiChar(char16_t c)
{
    if (c < 0x80)
        return static_cast<char>(c);
    logging::Log(logging::LOG_WARNING, "Unicode character, ignored");
    return '?';
}

} // namespace util
