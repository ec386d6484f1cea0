#include "util/Random.h"

#include "util/Color.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace
{

// Builds generators from a known seed and puts the process-wide counter back afterwards.
class RandomTest : public ::testing::Test
{
protected:
    RandomTest() : m_savedSeed(util::Random::s_nextSeed) {}
    ~RandomTest() override { util::Random::s_nextSeed = m_savedSeed; }

    static void SeedNext(int seed) { util::Random::s_nextSeed = seed; }

    // Over [INT_MIN, INT_MAX - 1] the distribution hands on the engine's word, moved by 2^31.
    static uint32_t EngineWord(util::Random& rng)
    {
        return static_cast<uint32_t>(rng.GetUniformInt(INT_MIN, INT_MAX)) ^ 0x80000000u;
    }

private:
    int m_savedSeed;
};

TEST_F(RandomTest, EngineIsTheStandardTwister)
{
    SeedNext(5489);
    util::Random rng;
    std::mt19937 reference(5489);
    uint32_t word = 0;
    for (int i = 1; i <= 10000; ++i)
    {
        word = EngineWord(rng);
        ASSERT_EQ(reference(), word) << "output " << i;
    }
    EXPECT_EQ(4123659995u, word);
}

// A generator of a given seed is the standard twister too and takes no seed from the counter.
TEST_F(RandomTest, AGivenSeedIsTheStandardTwistersAndLeavesTheCounter)
{
    SeedNext(77);
    util::Random rng(5489u);
    std::mt19937 reference(5489);
    uint32_t word = 0;
    for (int i = 1; i <= 10000; ++i)
    {
        word = rng.GetRaw();
        ASSERT_EQ(reference(), word) << "output " << i;
    }
    EXPECT_EQ(4123659995u, word);
    EXPECT_EQ(77, util::Random::s_nextSeed);
    SeedNext(5489);
    util::Random counted;
    util::Random seeded(5489u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(counted.GetUniform(0, 1), seeded.GetUniform(0, 1)) << "uniform draw " << i;
}

TEST_F(RandomTest, GeneratorsGetConsecutiveSeeds)
{
    SeedNext(100);
    util::Random first;
    util::Random second;
    EXPECT_EQ(102, util::Random::s_nextSeed);
    std::mt19937 reference100(100);
    std::mt19937 reference101(101);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(reference100(), EngineWord(first)) << "first generator, output " << i;
        EXPECT_EQ(reference101(), EngineWord(second)) << "second generator, output " << i;
    }
}

// The [0, 1) source is a second twister whose state words are the engine's first 624
// outputs; drawing from it leaves the engine where it was. Expected words from:
// python3 -c "import random as R;x=[5489];[x.append((1812433253*(x[-1]^x[-1]>>30)+i)&0xFFFFFFFF)
// for i in range(1,624)];r=R.Random();r.setstate((3,tuple(x)+(624,),None));y=[r.getrandbits(32) for
// _ in range(624)];r.setstate((3,tuple(y)+(624,),None));print([r.getrandbits(32) for _ in
// range(4)])"
TEST_F(RandomTest, UniformSourceIsSeededFromTheEngine)
{
    const uint32_t words[] = {2109467765u, 352316882u, 2288255620u, 15319216u};
    SeedNext(5489);
    util::Random rng;
    for (uint32_t word : words)
        EXPECT_EQ(static_cast<float>(word * 0x1p-32), rng.GetUniform(0, 1)) << "word " << word;
    EXPECT_EQ(std::mt19937(5489)(), EngineWord(rng));
}

TEST_F(RandomTest, RangesAndTheirErrors)
{
    util::Random rng;
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_EQ(3, rng.GetUniformInt(3, 4));
        ASSERT_EQ(2.0f, rng.GetUniform(2, 2));
        const float u = rng.GetUniform(-1, 3);
        ASSERT_TRUE(u >= -1 && u <= 3) << u;
        const int k = rng.GetUniformInt(-2, 2);
        ASSERT_TRUE(k >= -2 && k <= 1) << k;
    }

    SeedNext(7);
    util::Random failing;
    SeedNext(7);
    util::Random twin;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(failing.GetUniformInt(4, 4), BadDataException);
    EXPECT_THROW(failing.GetUniformInt(5, 4), BadDataException);
    EXPECT_THROW(failing.GetUniform(1, 0), BadDataException);
    EXPECT_THROW(failing.GetUniform(nan, 1), BadDataException);
    EXPECT_THROW(failing.GetUniform(0, nan), BadDataException);
    // A failed call draws nothing.
    EXPECT_EQ(twin.GetUniformInt(0, 1000), failing.GetUniformInt(0, 1000));
    EXPECT_EQ(twin.GetUniform(0, 1), failing.GetUniform(0, 1));
}

// Each pair of values is one Box-Muller draw from two uniform numbers: radius from the first,
// angle from the second.
TEST_F(RandomTest, NormalValuesComeInBoxMullerPairs)
{
    SeedNext(31337);
    util::Random rng;
    SeedNext(31337);
    util::Random replay;
    double sum = 0, sumOfSquares = 0;
    const int pairs = 10000;
    for (int i = 0; i < pairs; ++i)
    {
        const double a = rng.GetNormal();
        const double b = rng.GetNormal();
        const double u1 = replay.GetUniform(0, 1);
        const double u2 = replay.GetUniform(0, 1);
        const double radius = std::sqrt(-2 * std::log(1 - u1));
        const double angle = 2 * 3.14159265358979323846 * u2;
        ASSERT_NEAR(radius * std::cos(angle), a, 1e-3 * (1 + radius)) << "pair " << i;
        ASSERT_NEAR(radius * std::sin(angle), b, 1e-3 * (1 + radius)) << "pair " << i;
        sum += a + b;
        sumOfSquares += a * a + b * b;
    }
    const double mean = sum / (2 * pairs);
    EXPECT_NEAR(0, mean, 0.03);
    EXPECT_NEAR(1, sumOfSquares / (2 * pairs) - mean * mean, 0.05);
}

// Lightness first, then the coin from the engine, then disc points until one falls inside.
TEST_F(RandomTest, RandomColorDrawsInItsOrder)
{
    SeedNext(4242);
    util::Random rng;
    SeedNext(4242);
    util::Random replay;
    int lightHalves = 0;
    for (int i = 0; i < 300; ++i)
    {
        const math::Vec3 colour = util::RandomColor(rng);

        float lightness = 0.5f * std::pow(replay.GetUniform(0, 1), 0.33333334f);
        const bool light = replay.GetUniformInt(0, 2) == 1;
        if (light)
            lightness = 1 - lightness;
        float x, y;
        do
        {
            x = 2 * replay.GetUniform(0, 1) - 1;
            y = 2 * replay.GetUniform(0, 1) - 1;
        } while (x * x + y * y > 1);
        const float hue = std::atan2(x, y) * 180 / 3.1415927f;
        const math::Vec3 expected = util::HSL2RGB(hue, std::sqrt(x * x + y * y), lightness);

        ASSERT_NEAR(expected.x, colour.x, 1e-6) << "colour " << i;
        ASSERT_NEAR(expected.y, colour.y, 1e-6) << "colour " << i;
        ASSERT_NEAR(expected.z, colour.z, 1e-6) << "colour " << i;

        const math::Vec3 hsl = util::RGB2HSL(colour);
        ASSERT_LE(hsl.y, 1.0f + 1e-5f) << "colour " << i;
        if (light)
            ASSERT_GE(hsl.z, 0.5f - 1e-6f) << "colour " << i;
        else
            ASSERT_LE(hsl.z, 0.5f + 1e-6f) << "colour " << i;
        lightHalves += light;
    }
    // Both generators drew the same number of times.
    EXPECT_EQ(replay.GetUniform(0, 1), rng.GetUniform(0, 1));
    EXPECT_EQ(EngineWord(replay), EngineWord(rng));
    EXPECT_TRUE(lightHalves > 100 && lightHalves < 200) << lightHalves;
}

} // namespace
