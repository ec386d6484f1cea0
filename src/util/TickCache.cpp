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

// The counter moved at some moment after m_lastBefore and before `after`. The tick stands at
// m_lastBefore, the earliest it can be, so the next one is expected no later than it comes.
void TickCache::OnTick(uint32_t value, uint64_t after)
{
    m_gateOpen = false;
    const uint64_t edge = m_lastBefore;
    const uint64_t width = after - edge;
    if (value != m_ticks + 1)
    {
        m_hasEdge = m_hasRate = false;
        return;
    }
    if (m_hasEdge && edge > m_edge)
    {
        const uint64_t span = edge - m_edge;
        const double rate = double(span) / double(uint32_t(value - m_edgeTicks));
        const bool close = double(width) <= rate * s_tightShare &&
                           double(width + m_edgeWidth) <= double(span) * s_tightShare &&
                           rate >= double(s_minStampsPerTick);
        if (close)
        {
            m_gateOpen = m_hasRate &&
                         std::fabs(rate - m_stampsPerTick) <= m_stampsPerTick * s_agreementShare;
            m_hasRate = true;
            m_stampsPerTick = rate;
            // The earlier tick came at most its width after its edge, so the measured rate
            // exceeds the true one by at most that width per tick; this tick came after its
            // edge. A gate shorter than the rate less that excess ends before the next tick.
            const double excess = double(m_edgeWidth) / double(uint32_t(value - m_edgeTicks));
            m_gateSpan = uint64_t(rate - excess - rate * s_shorterShare);
        }
        else
            m_hasRate = false;
    }
    m_hasEdge = true;
    m_edgeTicks = value;
    m_edge = edge;
    m_edgeWidth = width;
}

} // namespace util
