#pragma once

#include "util/String.h"

#include <charconv>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace util
{

// Writes a value with its own stream output operation; fails with "Bad lexical cast".
template <class T> String StreamToString(const T& value)
{
    std::stringstream stream(std::ios::in | std::ios::out);
    if constexpr (std::is_pointer_v<T> &&
                  std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>)
    {
        // A null C string would be undefined behaviour inside the stream.
        if (!value)
            stream.setstate(std::ios::badbit);
        else
            stream << value;
    }
    else
        stream << value;
    if (stream.fail())
        throw std::runtime_error("Bad lexical cast");
    return stream.str();
}

// Builds the one message of a failed read: Bad lexical cast: "<text>" is not a <type>.
String BadLexicalCastMessage(const String& text, const char* typeName);

// The type a failed read names: "real" for both real types, whose run-time names ("d", "f")
// say nothing to a user; the run-time name otherwise.
template <class T> const char* ReadTypeName()
{
    if constexpr (std::is_floating_point_v<T>)
        return "real";
    else
        return typeid(T).name();
}

// Reads a T from the whole text; white space around the value is accepted, nothing else.
template <class T> T StreamFromString(const String& text)
{
    std::stringstream stream(text, std::ios::in | std::ios::out);
    T value{};
    stream >> value;
    char rest;
    if (stream.fail() || (stream >> rest))
        throw std::runtime_error(BadLexicalCastMessage(text, ReadTypeName<T>()));
    return value;
}

String ToStringWithPrecision(const double& value, int precision);
String ToStringWithPrecision(const float& value, int precision);

// Enough digits that every double reads back unchanged.
String ToString(const double& value);
String ToString(const float& value);
// Rounded to nDecimals decimals, halves upward; nDecimals must be below 19.
String ToString(const double& value, size_t nDecimals);
String ToString(const float& value, size_t nDecimals);

// Integers the stream writes as numbers: not bool, not the character types.
template <class T>
inline constexpr bool kIsNumberInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, signed char> && !std::is_same_v<T, unsigned char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

template <class T> String ToString(const T& value)
{
    if constexpr (kIsNumberInteger<T>)
    {
        // The same digits as the stream's, without building one.
        char buffer[24];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return String(buffer, result.ptr);
    }
    else
        return StreamToString(value);
}

double ParseReal(const String& text);

template <class T> T FromString(const String& text);
template <> double FromString<double>(const String& text);
template <> float FromString<float>(const String& text);
template <> bool FromString<bool>(const String& text);
template <> int FromString<int>(const String& text);

} // namespace util
