/*
 * Draws random numbers from two Mersenne Twisters, both set from one seed. Integers and raw
 * outputs come from m_engine, floats and normals from m_uniform01, so drawing from one group
 * doesn't shift the sequence of the other.
 */
#include "util/Random.h"

#include "math/Math.h"
#include "util/Assert.h"

#include <boost/random/uniform_int.hpp>

#include <cmath>
#include <cstdint>
#include <ctime>

namespace util
{

int Random::s_nextSeed = static_cast<int>(std::clock());

Random::Random() : m_hasNormal(false), m_nextNormal(0)
{
    const int seed = s_nextSeed;
    // Added as unsigned, because overflow of a signed int would be undefined.
    s_nextSeed = static_cast<int>(static_cast<unsigned>(seed) + 1u);
    Seed(static_cast<uint32_t>(seed));
}

Random::Random(uint32_t seed) : m_hasNormal(false), m_nextNormal(0)
{
    Seed(seed);
}

void Random::Seed(uint32_t seed)
{
    m_engine.seed(static_cast<boost::mt19937::result_type>(seed));

    // The second twister's state is the first 624 outputs of a copy of the engine.
    boost::mt19937 copy = m_engine;
    std::uint32_t state[624];
    for (std::uint32_t& word : state)
        word = copy();
    // The iterator seed takes its first argument by reference and advances it, so it needs a
    // variable of its own.
    std::uint32_t* first = state;
    m_uniform01.m_engine.seed(first, state + 624);
    m_uniform01.m_scale = 1.0f / 4294967296.0f;
}

// In double: 0xFFFFFFFF * 2^-32 would round to exactly 1 in float.
double Random::Uniform01::operator()()
{
    return static_cast<double>(m_engine()) * static_cast<double>(m_scale);
}

float Random::GetUniform(float min, float max)
{
    DATA_ASSERT(min <= max);
    const double u = m_uniform01();
    return static_cast<float>(min + u * (static_cast<double>(max) - min));
}

int Random::GetUniformInt(int min, int max)
{
    DATA_ASSERT(min < max);
    // The distribution includes both ends, hence max - 1: a call with 0 and 6 yields 0 to 5.
    boost::uniform_int<int> distribution(min, max - 1);
    return distribution(m_engine);
}

// 1 - u lies in (0, 1], so the logarithm stays finite.
float Random::GetNormal()
{
    if (m_hasNormal)
    {
        m_hasNormal = false;
        return m_nextNormal;
    }
    // The first draw sets the radius and the second the angle, so swapping these lines would
    // change the sequence for a given seed.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - m_uniform01()));
    const double angle = 2.0 * math::kPiDouble * m_uniform01();
    m_nextNormal = static_cast<float>(radius * std::sin(angle));
    m_hasNormal = true;
    return static_cast<float>(radius * std::cos(angle));
}

} // namespace util
