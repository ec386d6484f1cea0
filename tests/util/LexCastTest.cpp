/*
 * Pins down how values become text and how text becomes values again. Writing is checked against
 * TextCase tables and against snprintf, reading against expected values or the exact message from
 * ReadError. ReadFailure and ReadOutcome turn an exception into a string, so a refusal can be
 * compared like a value. The last test uses ReadOutcome to hold FromString against
 * StreamFromString, first on chosen edge cases and then on random numbers from a fixed seed.
 */
#include "util/LexCast.h"

#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

namespace
{

const double kInf = std::numeric_limits<double>::infinity();
const float kInfF = std::numeric_limits<float>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The message a failed read must carry, exactly.
std::string ReadError(const std::string& text, const std::string& typeName)
{
    return "Bad lexical cast: \"" + text + "\" is not a " + typeName;
}

// A value already written, beside the text it must give.
struct TextCase
{
    const char* name;
    // Filled while the table is being built, so a throw from ToString ends the test before its
    // loop begins.
    util::String text;
    const char* expected;
};

// Returns the message of the refusal. If nothing is thrown, the fixed text at the end cannot match
// any ReadError result, so the caller's comparison fails.
template <class T> std::string ReadFailure(const std::string& text)
{
    try
    {
        util::FromString<T>(text);
    }
    catch (const std::runtime_error& e)
    {
        // Reading text throws the plain standard error, not one of the system's own.
        EXPECT_EQ(nullptr, dynamic_cast<const Exception*>(&e)) << text;
        return e.what();
    }
    return "<no exception>";
}

TEST(LexCastTest, RealsWriteWithTheirTypesSignificantDigits)
{
    // Doubles get 17 significant digits and floats 8, with trailing zeros dropped. That is why 0.1
    // shows its rounding error as a double but not as a float. The form turns to an exponent when
    // the digits do not suffice: 1e16 has 17 digits and is written out, 1e17 has 18 and is not.
    // Infinity carries its sign in both directions, and NaN has none.
    const TextCase cases[] = {
        {"double 0.1", util::ToString(0.1), "0.10000000000000001"},
        {"float 0.1", util::ToString(0.1f), "0.1"},
        {"float 1/3", util::ToString(1.0f / 3.0f), "0.33333334"},
        {"float 1e-5", util::ToString(0.00001f), "9.9999997e-06"},
        {"double 1e20", util::ToString(1e20), "1e+20"},
        {"double 2", util::ToString(2.0), "2"},
        {"double -0.5", util::ToString(-0.5), "-0.5"},
        {"double +inf", util::ToString(kInf), "+inf"},
        {"double -inf", util::ToString(-kInf), "-inf"},
        {"double NaN", util::ToString(kNaN), "NaN"},
        {"float +inf", util::ToString(kInfF), "+inf"},
        {"float -inf", util::ToString(-kInfF), "-inf"},
        {"float NaN", util::ToString(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {"double +inf, 2 decimals", util::ToString(kInf, 2), "+inf"},
        {"double -inf, 2 decimals", util::ToString(-kInf, 2), "-inf"},
        {"double NaN, 2 decimals", util::ToString(kNaN, 2), "NaN"},
        {"float +inf, 2 decimals", util::ToString(kInfF, 2), "+inf"},
        {"float -inf, 2 decimals", util::ToString(-kInfF, 2), "-inf"},
        {"float NaN, 2 decimals", util::ToString(std::numeric_limits<float>::quiet_NaN(), 2),
         "NaN"},
        {"precision 3", util::ToStringWithPrecision(3.14159, 3), "3.14"},
        {"precision 0", util::ToStringWithPrecision(3.14159, 0), "3"},
        {"double -0", util::ToString(-0.0), "-0"},
        {"smallest double", util::ToString(std::numeric_limits<double>::denorm_min()),
         "4.9406564584124654e-324"},
        {"largest double", util::ToString(std::numeric_limits<double>::max()),
         "1.7976931348623157e+308"},
        {"largest float", util::ToString(std::numeric_limits<float>::max()), "3.4028235e+38"},
        {"float 2^24", util::ToString(16777216.0f), "16777216"},
        {"double 1e16", util::ToString(1e16), "10000000000000000"},
        {"double 1e17", util::ToString(1e17), "1e+17"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.expected, c.text) << c.name;
}

TEST(LexCastTest, DecimalsRoundHalvesUpward)
{
    // Halves go toward positive infinity, so 2.5 gives 3 but -2.5 gives -2. The count of decimals
    // is an upper limit and adds no zeros: 2.0 with 3 decimals is "2". The result is not written
    // with 17 digits either, as 0.1 stays "0.1", and the seven digits of 1234567 are cut to six.
    // Scaling 1e300 by 10^13 would pass the largest double, about 1.8e308, and 1e35 by 10^5 the
    // largest float, about 3.4e38.
    const TextCase cases[] = {
        {"3.14159, 2", util::ToString(3.14159, 2), "3.14"},
        {"1234.5678, 1", util::ToString(1234.5678, 1), "1234.6"},
        {"2.5, 0", util::ToString(2.5, 0), "3"},
        {"-2.5, 0", util::ToString(-2.5, 0), "-2"},
        {"-0.4, 0 (no negative zero)", util::ToString(-0.4, 0), "0"},
        {"2.0, 3", util::ToString(2.0, 3), "2"},
        {"float 12.345678, 3", util::ToString(12.345678f, 3), "12.346"},
        {"float 1234567, 2", util::ToString(1234567.0f, 2), "1.23457e+06"},
        {"double 0.1, 18", util::ToString(0.1, 18), "0.1"},
        // Scaling would overflow; such values have no decimals left to round.
        {"double 1e300, 13", util::ToString(1e300, 13), "1e+300"},
        {"double -1e300, 13", util::ToString(-1e300, 13), "-1e+300"},
        {"float 1e35, 5", util::ToString(1e35f, 5), "1e+35"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.expected, c.text) << c.name;
}

TEST(LexCastTest, TooManyDecimalsFailTheCodeAssertion)
{
    // The capture must exist before the failing call, so that the entry naming the broken
    // condition lands in it.
    testsupport::LogCapture cap;
    EXPECT_THROW(util::ToString(1.0, 19), BadCoderException);
    EXPECT_TRUE(cap.Entries().size() >= 1);
    EXPECT_NE(std::string::npos, cap.Texts().front().find("\"nDecimals < 19\""));
    EXPECT_THROW(util::ToString(1.0f, 19), BadCoderException);
    // 18 is the last count that the condition nDecimals < 19 lets through.
    EXPECT_NO_THROW(util::ToString(1.0, 18));
}

// The stream writes reals as C's general format does; doubles must read back unchanged.
TEST(LexCastTest, RandomRealsMatchPrintfAndDoublesReadBack)
{
    // The fixed seed gives the same patterns on every run, so a failure can be repeated.
    std::mt19937_64 bits(20240611);
    char buffer[64];
    int checked = 0;
    while (checked < 2000)
    {
        // One random pattern serves twice: all 64 bits form the double and the low 32 bits the
        // float. Random bits spread over the whole range of exponents, which random values from an
        // interval would not do.
        const uint64_t pattern = bits();
        double d;
        float f;
        std::memcpy(&d, &pattern, sizeof d);
        const uint32_t low = static_cast<uint32_t>(pattern);
        std::memcpy(&f, &low, sizeof f);
        // Infinities and NaN have their own spelling here, unlike printf's. Skipped patterns are
        // not counted, so 2000 finite pairs are really compared.
        if (!std::isfinite(d) || !std::isfinite(f))
            continue;
        ++checked;

        std::snprintf(buffer, sizeof buffer, "%.17g", d);
        ASSERT_EQ(buffer, util::ToString(d)) << "double bits " << pattern;
        // 17 significant digits identify a double uniquely, so reading must return the same value.
        // Floats are left out of this check because 8 digits do not always suffice for them; 9
        // would.
        ASSERT_EQ(d, util::FromString<double>(util::ToString(d))) << buffer;

        std::snprintf(buffer, sizeof buffer, "%.8g", static_cast<double>(f));
        ASSERT_EQ(buffer, util::ToString(f)) << "float bits " << low;
    }
}

// A precision whose form does not fit a short buffer still comes out whole.
TEST(LexCastTest, LongFormsOfHugePrecisionsAreWrittenWhole)
{
    // The longest of these forms has a sign, a point, 400 digits and the exponent e-300, at most
    // 407 characters, so 512 hold the expected text whole.
    char buffer[512];
    // The three values take different forms: 1e300 is written as 301 digits without an exponent,
    // 1/3 as a fraction ending after 54 decimals, and -2.5e-300 with an exponent.
    for (const double value : {1e300, 1.0 / 3.0, -2.5e-300})
    {
        std::snprintf(buffer, sizeof buffer, "%.400g", value);
        EXPECT_EQ(buffer, util::ToStringWithPrecision(value, 400)) << buffer;
    }
}

TEST(LexCastTest, OtherTypesUseTheirStreamOutput)
{
    const char* text = "abc";
    EXPECT_EQ("-42", util::ToString(-42));
    EXPECT_EQ("4294967295", util::ToString(4294967295u));
    EXPECT_EQ("-9000000000", util::ToString(-9000000000L));
    EXPECT_EQ("18446744073709551615", util::ToString(18446744073709551615UL));
    EXPECT_EQ("-2147483648", util::ToString(std::numeric_limits<int>::min()));
    EXPECT_EQ("2147483647", util::ToString(std::numeric_limits<int>::max()));
    EXPECT_EQ("-9223372036854775808", util::ToString(std::numeric_limits<long long>::min()));
    EXPECT_EQ("-32768", util::ToString(static_cast<short>(-32768)));
    EXPECT_EQ("0", util::ToString(0));
    // Characters and truth values stay what the stream makes of them.
    EXPECT_EQ("a", util::ToString('a'));
    // Truth values are written as digits, and FromString<bool> accepts "1" and "0" as well as the
    // words.
    EXPECT_EQ("1", util::ToString(true));
    EXPECT_EQ("abc", util::ToString(text));
    EXPECT_EQ("a b", util::ToString(std::string("a b")));

    // There is no text to quote for a null pointer, so the message is only the opening words of
    // the one ReadError builds.
    const char* null = nullptr;
    try
    {
        util::ToString(null);
        FAIL() << "a null C string was written";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ("Bad lexical cast", e.what());
    }
}

TEST(LexCastTest, RealsReadFromText)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // White space around a number is accepted. The names of infinity are matched without regard to
    // case, with or without a sign.
    const Case cases[] = {
        {" 1.5 ", 1.5}, {"-2e-3", -2e-3}, {"+7", 7},      {"INF", kInf},   {"Inf", kInf},
        {"inf", kInf},  {"+inf", kInf},   {"+INF", kInf}, {"-INF", -kInf}, {"-inf", -kInf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, util::FromString<double>(c.text)) << c.text;
    // NaN is unequal even to itself, so it cannot go into the table above and needs isnan.
    EXPECT_TRUE(std::isnan(util::FromString<double>("nan")));
    EXPECT_TRUE(std::isnan(util::FromString<double>("NaN")));
    EXPECT_EQ(1500.0f, util::FromString<float>("1.5e3"));
    EXPECT_EQ(kInfF, util::FromString<float>("Inf"));
    EXPECT_EQ(0.1f, util::FromString<float>("0.1"));
}

TEST(LexCastTest, BadTextNamesTheTextAndType)
{
    // Spaces are fine around a number but not before a name, so " inf" is refused. 1e400 is well
    // formed but beyond the largest double, and "1.5 2" leaves text over after the first number.
    const char* badReals[] = {"1.5x", "", "abc", "nan1", " inf", "1e400", "1.5 2"};
    for (const char* text : badReals)
    {
        EXPECT_EQ(ReadError(text, "real"), ReadFailure<double>(text)) << text;
        EXPECT_EQ(ReadError(text, "real"), ReadFailure<float>(text)) << text;
    }
    // "12.5" and "0x10" begin with a valid integer, so a reader that did not insist on using up
    // the text would return 12 and 0. 99999999999 is too large for an int. The message calls the
    // type "i".
    const char* badInts[] = {"12.5", "0x10", "99999999999", "", "1 2", "abc"};
    for (const char* text : badInts)
        EXPECT_EQ(ReadError(text, "i"), ReadFailure<int>(text)) << text;
    // Unlike numbers, truth values may have no spaces around them, and 2 does not count as true.
    const char* badBools[] = {" 1", "yes", "", "1 ", "2", "truee"};
    for (const char* text : badBools)
        EXPECT_EQ(ReadError(text, "bool"), ReadFailure<bool>(text)) << text;
}

TEST(LexCastTest, IntsAndBoolsReadFromText)
{
    struct IntCase
    {
        const char* text;
        int expected;
    };
    // The two limits of int must be accepted: the smallest has a magnitude one greater than the
    // largest, so negating a positive int could not reach it.
    const IntCase ints[] = {{"12", 12},
                            {" 12 ", 12},
                            {"+7", 7},
                            {"-2147483648", std::numeric_limits<int>::min()},
                            {"2147483647", std::numeric_limits<int>::max()}};
    for (const IntCase& c : ints)
        EXPECT_EQ(c.expected, util::FromString<int>(c.text)) << c.text;

    struct BoolCase
    {
        const char* text;
        bool expected;
    };
    const BoolCase bools[] = {{"0", false}, {"false", false}, {"FALSE", false}, {"False", false},
                              {"1", true},  {"true", true},   {"TRUE", true}};
    for (const BoolCase& c : bools)
        EXPECT_EQ(c.expected, util::FromString<bool>(c.text)) << c.text;
}

// Reading without a stream must give what the stream gives: the same value to the bit, or
// the same refusal.
template <class T, class Read> std::string ReadOutcome(Read read, const std::string& text)
{
    try
    {
        const T value = read(text);
        if constexpr (std::is_same_v<T, double>)
        {
            // The bit pattern tells -0 from 0 and shows a difference in the last place.
            // std::to_string would print six decimals and hide both.
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            return "value " + std::to_string(bits);
        }
        else
            return "value " + std::to_string(value);
    }
    catch (const std::runtime_error& e)
    {
        // A refusal counts as an outcome, so both readers must also agree on the message,
        // including the quoted text and the type name.
        return e.what();
    }
}

// Named reals are read by name before any number.
bool IsNamedReal(const std::string& text)
{
    return util::EqualsNoCase(text, "inf") || util::EqualsNoCase(text, "+inf") ||
           util::EqualsNoCase(text, "-inf") || util::EqualsNoCase(text, "nan");
}

TEST(LexCastTest, NumbersReadAsTheStreamReadsThem)
{
    // The texts come in pairs around the limits: 2147483647 fits an int and 2147483648 does not,
    // and a double still holds 1.7976931348623157e308 but not the same number ending in 59. Others
    // break off inside an exponent or repeat a sign or point. "\xB5" and "1" are separate literals
    // because the escape would otherwise take in the 1 as a third hex digit. Bytes above 0x7F are
    // negative where char is signed, which a test for white space must cope with.
    const char* const texts[] = {"0",
                                 "-0",
                                 "+0",
                                 "7",
                                 "+7",
                                 "-7",
                                 " 12",
                                 "12 ",
                                 "\t12\n",
                                 "007",
                                 "2147483647",
                                 "-2147483648",
                                 "2147483648",
                                 "-2147483649",
                                 "99999999999999999999",
                                 "+-1",
                                 "-+1",
                                 "--1",
                                 "++1",
                                 "+",
                                 "-",
                                 "",
                                 " ",
                                 "1 2",
                                 "12a",
                                 "0x10",
                                 "1,000",
                                 "- 1",
                                 "+ 1",
                                 "1.",
                                 ".5",
                                 "-.5",
                                 "+.5",
                                 ".",
                                 "1e5",
                                 "1E+5",
                                 "1e-5",
                                 "1e",
                                 "1e+",
                                 "e5",
                                 ".e5",
                                 "1.5.3",
                                 "1e5e",
                                 "1e400",
                                 "-1e400",
                                 "1e-400",
                                 "4.9e-324",
                                 "2.2250738585072011e-308",
                                 "1.7976931348623157e308",
                                 "1.7976931348623159e308",
                                 "0.1",
                                 "3.4028235e38",
                                 "123456789012345678901234567890",
                                 "0.30000000000000004",
                                 "1e-5 ",
                                 "inf",
                                 "nan",
                                 "-inf",
                                 "+inf",
                                 "NaN",
                                 "infinity",
                                 "0x1p3",
                                 "1e5.5",
                                 "\xB5"
                                 "1",
                                 "1\xA0"};
    for (const char* text : texts)
    {
        EXPECT_EQ(ReadOutcome<int>(util::StreamFromString<int>, text),
                  ReadOutcome<int>(util::FromString<int>, text))
            << "int from \"" << text << "\"";
        // "infinity" is not among the four names, so it goes through the comparison like a number.
        if (!IsNamedReal(text))
        {
            EXPECT_EQ(ReadOutcome<double>(util::StreamFromString<double>, text),
                      ReadOutcome<double>(util::FromString<double>, text))
                << "real from \"" << text << "\"";
        }
    }
    std::mt19937 random(34);
    for (int i = 0; i < 2000; ++i)
    {
        // The generator yields 32 bits per call, so two calls make up one double.
        const uint64_t bits = (uint64_t(random()) << 32) | random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value))
            continue;
        // Three lengths of text are read for each number: 17 digits, 8 digits from the float, and
        // 9 digits. A double beyond the float range becomes an infinity when narrowed and is
        // written as "+inf" or "-inf", which is why names are tested for again below.
        for (const std::string& text : {util::ToString(value), util::ToString(float(value)),
                                        util::ToStringWithPrecision(value, 9)})
        {
            if (!IsNamedReal(text))
            {
                EXPECT_EQ(ReadOutcome<double>(util::StreamFromString<double>, text),
                          ReadOutcome<double>(util::FromString<double>, text))
                    << text;
            }
        }
        // The low 32 bits give integers of both signs across the whole int range.
        const std::string integer = std::to_string(int32_t(bits));
        EXPECT_EQ(ReadOutcome<int>(util::StreamFromString<int>, integer),
                  ReadOutcome<int>(util::FromString<int>, integer))
            << integer;
    }
}

} // namespace
