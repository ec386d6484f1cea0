#pragma once

#include <string>
#include <vector>

namespace util
{

using String = std::string;
using StringList = std::vector<String>;

bool StartsWith(const String& text, const String& prefix);
bool EndsWith(const String& text, const String& suffix);
bool StartsWithNoCase(const String& text, const String& prefix);
bool EndsWithNoCase(const String& text, const String& suffix);
bool EqualsNoCase(const String& a, const String& b);

// Whitespace as the C locale has it (space, tab, newline, vertical tab, form feed, carriage
// return), for any byte: bytes from 0x80 never are, whatever the locale or char's sign.
inline bool IsSpaceByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigitValue(char c);

String ToUpper(const String& text);
String ToLower(const String& text);

StringList Split(const String& text, char delimiter);
String Join(const StringList& parts, const String& separator);

char16_t WidenChar(char c);
char ToAnsiChar(char16_t c);

} // namespace util
