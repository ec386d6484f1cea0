/*
 * Checks how a number range is reduced to its simplest member, and how numbers are split into
 * digits and joined again. Tables fix exact answers for chosen ranges, and a seeded random sweep
 * tests the looser rule that the answer never leaves the range. Doubles are compared through a
 * helper that treats NaN and signed zero strictly, because ordinary equality would hide both.
 */
#include "appgui/LuckyAim.h"
#include "support/FailureText.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{

using appgui::DigitList;
using appgui::SimplestIntInRange;
using appgui::SimplestNumberInRange;
using testsupport::FailureText;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal as numbers, NaN matching NaN and the sign of a zero counting.
bool Same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    // The sign test is needed because 0.0 == -0.0 holds: the row {-3, 0} expects -0.0 and would
    // otherwise accept 0.0.
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(LuckyAimTest, SimplestNumberInRange)
{
    struct Row
    {
        double a;
        double b;
        double expected;
    };
    const Row rows[] = {
        {0.37, 0.52, 0.5},
        {1.2, 1.7, 1.5},
        {7.2, 7.9, 7.5},
        {12, 18, 15},
        {41, 49, 45},
        {95, 105, 100},
        {3, 2, 3},
        {2.0, 2.5, 2},
        {-0.52, -0.37, -0.5},
        {-1, 3, 0},
        {-3, 0, -0.0},
        {7, 7, 7},
        {3.14159, 3.1416, 3.1416},
        {kNaN, 1, kNaN},
        {1, kNaN, kNaN},
        {0, kInf, 0},
        {1, kInf, kInf},
        {-kInf, -1, -kInf},
        {4.95, 5.05, 5},
        {5.05, 5.15, 5.1},
        {0.0095, 0.0105, 0.01},
    };
    for (const Row& row : rows)
    {
        const double result = SimplestNumberInRange(row.a, row.b);
        EXPECT_TRUE(Same(row.expected, result))
            << "(" << row.a << ", " << row.b << ") gave " << result << ", not " << row.expected;
    }
}

TEST(LuckyAimTest, SimplestNumberLiesInTheRange)
{
    std::mt19937 random(48);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    // Exponents down to -320 reach subnormal values, while 10 * 1e300 stays finite. When the
    // second term is tiny beside a, b equals a and the range is a single point.
    std::uniform_int_distribution<int> exponent(-320, 300);
    for (int i = 0; i < 20000; ++i)
    {
        const double a = mantissa(random) * std::pow(10.0, exponent(random));
        const double b = a + mantissa(random) * std::pow(10.0, exponent(random));
        const double result = SimplestNumberInRange(a, b);
        // b can lie below a, hence min and max. A NaN result fails both comparisons.
        EXPECT_TRUE(result >= std::min(a, b) && result <= std::max(a, b))
            << "(" << a << ", " << b << ") gave " << result;
    }
}

TEST(LuckyAimTest, SimplestIntInRange)
{
    // From 5 to 9 the answer is 5, not the midpoint 7; from 6 to 9 it is 6 + 3 / 2 = 7. The last
    // row would overflow if the bounds were added: 2147483640 + 7 / 2 gives 2147483643.
    const int rows[][3] = {{5, 9, 5},
                           {6, 9, 7},
                           {1, 3, 2},
                           {4, 4, 4},
                           {0, 4, 2},
                           {-9, -1, -5},
                           {2147483640, 2147483647, 2147483643}};
    for (const auto& row : rows)
        EXPECT_EQ(row[2], SimplestIntInRange(row[0], row[1])) << row[0] << ", " << row[1];
    const std::string failure = FailureText<BadCoderException>([] { SimplestIntInRange(3, 2); });
    EXPECT_NE(failure.find("\"min < max\" in function int appgui::SimplestIntInRange(int, int)"),
              std::string::npos)
        << failure;
}

TEST(LuckyAimTest, DigitsBothWays)
{
    // The sign is dropped and the tail is cut, not rounded: 3.14159 ends in 5, where rounding
    // would give 6. The first entry holds the whole integer part, so 42 is one entry.
    EXPECT_EQ((DigitList{3, 1, 4, 1, 5}), appgui::NumberToDigits(-3.14159));
    EXPECT_EQ((DigitList{42, 5, 0, 0, 0}), appgui::NumberToDigits(42.5));
    EXPECT_EQ(5u, appgui::NumberToDigits(kInf).size()) << "no undefined conversion";
    EXPECT_DOUBLE_EQ(42.5, appgui::DigitsToNumber({42, 5}));
    EXPECT_EQ(0, appgui::DigitsToNumber({}));
}

} // namespace
