#pragma once

#include <cstdint>

namespace util
{

// Answers readings of a millisecond counter that cannot have moved since the last real
// reading, from a cheap stamp counter running at a constant rate (the processor's time-stamp
// counter). A tick of the counter seen between two close readings is placed by the stamps;
// once two such ticks in a row agree on the stamps per millisecond with the pair before, a
// reading in the millisecond after a tick returns the counter's value without reading it, up
// to a gate that ends before the earliest the next tick can come. A tick seen between readings
// far apart keeps the gate if it came where the rate says. Any other reading reads the counter.
// A jump of the counter, or ticks that disagree with the rate, close the gate until the rate
// holds again.
class TickCache
{
public:
    using Counter = uint32_t (*)();
    using StampCounter = uint64_t (*)();

    constexpr TickCache(Counter counter, StampCounter stamps) : m_counter(counter), m_stamps(stamps)
    {
    }

    // With the stamp counter read just now, by the caller, where the read can be inlined.
    uint32_t Read(uint64_t now)
    {
        if (m_gateOpen && now - m_gateStart < m_gateSpan)
            return m_ticks;
        return ReadCounter(now);
    }

    // The counter readings made; the rest were answered from the last one.
    uint64_t GetCounterReads() const { return m_counterReads; }
    bool IsCalibrated() const { return m_gateOpen; }

    // A tick counts as seen when the readings on either side lie at most this many stamps
    // apart, as a share of a millisecond's stamps; a millisecond is at least this many stamps.
    static constexpr double s_tightShare = 1.0 / 64;
    static const uint64_t s_minStampsPerTick = 1000;
    // Ticks placed loosely in a row keep the gate while the last close one is at most this
    // many ticks back.
    static const uint32_t s_maxLooseTicks = 8;

private:
    uint32_t ReadCounter(uint64_t before);
    void OnTick(uint32_t value, uint64_t after);

    const Counter m_counter;
    const StampCounter m_stamps;
    uint64_t m_counterReads = 0;
    bool m_read = false;
    uint32_t m_ticks = 0;
    // The stamp before the last counter reading: the counter held m_ticks at some moment
    // after it.
    uint64_t m_lastBefore = 0;
    // The tick the next rate is measured from, the last seen alone (one step of the counter)
    // but for loosely placed ones that kept the gate: its value, the earliest stamp it can
    // have come at, and how much later it may have come.
    bool m_hasEdge = false;
    uint32_t m_edgeTicks = 0;
    uint64_t m_edge = 0;
    uint64_t m_edgeWidth = 0;
    // Measured between the last two ticks when both were placed closely; it holds while the
    // last two measurements agree.
    bool m_hasRate = false;
    bool m_rateHolds = false;
    double m_stampsPerTick = 0;
    // From the earliest moment of the last tick.
    bool m_gateOpen = false;
    uint64_t m_gateStart = 0;
    uint64_t m_gateSpan = 0;
};

} // namespace util
