#include "util/TickCache.h"

#include <cmath>

namespace util
{

namespace
{
// How far two measurements of the rate may differ for the gate to open; and the share of a
// millisecond the gate leaves out for a millisecond that is shorter than the last one. The
// wall clock behind the counter is slewed by at most 1/2000 (500 ppm); this is eight times
// that.
const double s_agreementShare = 0.02;
const double s_shorterShare = 1.0 / 256;
// How far apart the readings around a loosely placed tick may lie, as a share of a
// millisecond, for the gate to stay: the tick needs the reading just before it, not one at
// the start of the last gate.
const double s_looseShare = 1.0 / 8;
} // namespace

uint32_t TickCache::ReadCounter(uint64_t before)
{
    const uint32_t value = m_counter();
    ++m_counterReads;
    if (m_read && value != m_ticks)
        OnTick(value, m_stamps());
    m_read = true;
    m_ticks = value;
    m_lastBefore = before;
    return value;
}

// The counter moved at some moment after m_lastBefore and before `after`. The gate starts at
// m_lastBefore, the earliest the tick can have come, so it ends before the next one comes.
void TickCache::OnTick(uint32_t value, uint64_t after)
{
    m_gateOpen = false;
    const uint64_t edge = m_lastBefore;
    const uint64_t width = after - edge;
    if (value != m_ticks + 1)
    {
        m_hasEdge = m_hasRate = m_rateHolds = false;
        return;
    }
    m_gateStart = edge;
    if (m_hasEdge && edge > m_edge)
    {
        const uint32_t ticks = value - m_edgeTicks;
        const uint64_t span = edge - m_edge;
        const double rate = double(span) / double(ticks);
        const bool close = double(width) <= rate * s_tightShare &&
                           double(width + m_edgeWidth) <= double(span) * s_tightShare &&
                           rate >= double(s_minStampsPerTick);
        if (close)
        {
            m_rateHolds = m_hasRate &&
                          std::fabs(rate - m_stampsPerTick) <= m_stampsPerTick * s_agreementShare;
            m_gateOpen = m_rateHolds;
            m_hasRate = true;
            m_stampsPerTick = rate;
            // The earlier tick came at most its width after its edge, so the measured rate
            // exceeds the true one by at most that width per tick; this tick came after its
            // edge. A gate shorter than the rate less that excess ends before the next tick.
            const double excess = double(m_edgeWidth) / double(ticks);
            m_gateSpan = uint64_t(rate - excess - rate * s_shorterShare);
        }
        else if (m_hasRate && ticks <= s_maxLooseTicks)
        {
            // Placed loosely (a pause between the readings around it), the tick measures no
            // rate; the last closely placed tick stays the one the next rate is measured
            // from. Where it came agrees with the rate that holds, the gate is timed from its
            // earliest moment; otherwise it stays closed until the next tick.
            m_gateOpen = m_rateHolds && double(width) <= m_stampsPerTick * s_looseShare &&
                         std::fabs(rate - m_stampsPerTick) <=
                             m_stampsPerTick * s_agreementShare + double(width) / double(ticks);
            return;
        }
        else
            m_hasRate = m_rateHolds = false;
    }
    m_hasEdge = true;
    m_edgeTicks = value;
    m_edge = edge;
    m_edgeWidth = width;
}

} // namespace util
