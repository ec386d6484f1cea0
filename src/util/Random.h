#pragma once

#include <boost/random/mersenne_twister.hpp>

#include <cstdint>

namespace util
{

// A seeded pseudo-random generator; generators built one after another get consecutive seeds.
class Random
{
public:
    Random();
    // From the seed given, leaving the seed of the next generator as it is.
    explicit Random(uint32_t seed);

    // Uniform in [min, max]; rounding to float can reach max.
    float GetUniform(float min, float max);
    // Uniform in [min, max - 1].
    int GetUniformInt(int min, int max);
    // The next raw 32-bit output of the first twister.
    uint32_t GetRaw() { return m_engine(); }
    // Standard normal (mean 0, deviation 1) by Box-Muller: each pair of uniform draws gives
    // two values, the second kept for the next call.
    float GetNormal();

    // The seed of the next generator; starts at the clock reading taken at program start.
    static int s_nextSeed;

private:
    void Seed(uint32_t seed);

    // Draws in [0, 1) with 2^-32 spacing from a twister of its own.
    struct Uniform01
    {
        boost::mt19937 m_engine;
        float m_scale;

        double operator()();
    };

    boost::mt19937 m_engine;
    Uniform01 m_uniform01;
    bool m_hasNormal;
    float m_nextNormal;
};

} // namespace util
