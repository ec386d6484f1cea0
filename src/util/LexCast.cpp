#include "util/LexCast.h"

#include "math/Math.h"
#include "util/Assert.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace util
{

namespace
{

// Significant digits: one more than a type holds without decimals, one less with them.
const int kDoubleDigits = math::NumDigits<double>() + 1;
const int kFloatDigits = math::NumDigits<float>() + 1;
const int kDoubleDecimalsDigits = math::NumDigits<double>() - 1;
const int kFloatDecimalsDigits = math::NumDigits<float>() - 1;

uint64_t PowerOfTen(size_t exponent)
{
    uint64_t power = 1;
    for (size_t i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The plain decimal forms, read without a stream: white space around and a leading "+"
// are what the stream skips; the rest must be the number whole. Any other text (and a
// number out of range) goes through the stream, which reads or refuses it as it always did.
bool TrimNumber(const String& text, const char*& first, const char*& last)
{
    first = text.data();
    last = first + text.size();
    while (first != last && IsSpaceByte(*first))
        ++first;
    while (last != first && IsSpaceByte(last[-1]))
        --last;
    if (first != last && *first == '+')
    {
        ++first;
        // "+-1" is no number; the stream refuses it.
        if (first != last && *first == '-')
            return false;
    }
    return first != last;
}

bool FastInt(const String& text, int& value)
{
    const char* first;
    const char* last;
    if (!TrimNumber(text, first, last))
        return false;
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// Only digits, signs, the point and the exponent letter, so no "inf", "nan" or hex form.
bool FastReal(const String& text, double& value)
{
    const char* first;
    const char* last;
    if (!TrimNumber(text, first, last))
        return false;
    for (const char* c = first; c != last; ++c)
        if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == 'e' || *c == 'E' || *c == '-' ||
              *c == '+'))
            return false;
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

} // namespace

String BadLexicalCastMessage(const String& text, const char* typeName)
{
    return "Bad lexical cast: \"" + text + "\" is not a " + typeName;
}

String ToStringWithPrecision(const double& value, int precision)
{
    if (value == std::numeric_limits<double>::infinity())
        return "+inf";
    if (value == -std::numeric_limits<double>::infinity())
        return "-inf";
    if (std::isnan(value))
        return "NaN";
    // to_chars with a precision writes what the stream writes, printf's %.*g; only a form
    // too long for the buffer (a huge precision) still takes the stream.
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (result.ec == std::errc())
        return String(buffer, result.ptr);
    std::stringstream stream(std::ios::in | std::ios::out);
    stream.precision(precision);
    stream << value;
    return stream.str();
}

String ToStringWithPrecision(const float& value, int precision)
{
    return ToStringWithPrecision(static_cast<double>(value), precision);
}

String ToString(const double& value)
{
    return ToStringWithPrecision(value, kDoubleDigits);
}

String ToString(const float& value)
{
    return ToStringWithPrecision(value, kFloatDigits);
}

String ToString(const double& value, size_t nDecimals)
{
    CODE_ASSERT(nDecimals < 19);
    const double power = static_cast<double>(PowerOfTen(nDecimals));
    const double scaled = value * power;
    // A value too large to scale has no decimals left to round.
    const double rounded = std::isfinite(scaled) ? std::floor(scaled + 0.5) / power : value;
    return ToStringWithPrecision(rounded, kDoubleDecimalsDigits);
}

String ToString(const float& value, size_t nDecimals)
{
    // Beyond 19 decimals the 64-bit power of ten overflows.
    CODE_ASSERT(nDecimals < 19);
    const float power = static_cast<float>(PowerOfTen(nDecimals));
    const float scaled = value * power;
    const float sum = scaled + 0.5f;
    const float rounded = std::isfinite(scaled) ? std::floor(sum) / power : value;
    return ToStringWithPrecision(rounded, kFloatDecimalsDigits);
}

double ParseReal(const String& text)
{
    double value;
    if (FastReal(text, value))
        return value;
    if (EqualsNoCase(text, "+inf") || EqualsNoCase(text, "inf"))
        return std::numeric_limits<double>::infinity();
    if (EqualsNoCase(text, "-inf"))
        return -std::numeric_limits<double>::infinity();
    if (EqualsNoCase(text, "NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    return StreamFromString<double>(text);
}

template <> double FromString<double>(const String& text)
{
    return ParseReal(text);
}

template <> float FromString<float>(const String& text)
{
    return static_cast<float>(ParseReal(text));
}

template <> bool FromString<bool>(const String& text)
{
    if (text == "0" || EqualsNoCase(text, "false"))
        return false;
    if (text == "1" || EqualsNoCase(text, "true"))
        return true;
    throw std::runtime_error("Bad lexical cast: \"" + text + "\" is not a bool");
}

template <> int FromString<int>(const String& text)
{
    int value;
    if (FastInt(text, value))
        return value;
    return StreamFromString<int>(text);
}

} // namespace util
