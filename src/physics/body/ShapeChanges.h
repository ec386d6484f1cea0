#pragma once

#include <cstdint>

namespace physics
{

// How many times any solid shape's place or size has changed, for the indexes of shapes: one
// that finds the count as it left it needs to look at no shape again. The moves of a step
// count once, at its end, as the step's threads must share no counter.
class ShapeChanges
{
public:
    static uint64_t GetCount() { return s_count; }
    static void Count()
    {
        if (s_stepDepth == 0)
            ++s_count;
    }

    // A step: nothing is counted within it, one change at its end.
    class StepScope
    {
    public:
        StepScope() { ++s_stepDepth; }
        ~StepScope()
        {
            --s_stepDepth;
            ++s_count;
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;
    };

private:
    static inline uint64_t s_count = 0;
    static inline int s_stepDepth = 0;
};

} // namespace physics
