/*
 * Keeps a flat list of sections and reports on them together. Timers add milliseconds to a
 * section's frameSum during the frame; Update folds that sum into the window's figures once per
 * frame, and at the end of the window builds the report and starts the next. The toggle key only
 * switches the report flag and the request for Profiler's clock, while Update goes on collecting
 * either way.
 */
#include "util/Profiler2.h"

#include "util/Profiler.h"

#include <boost/format.hpp>

#include <algorithm>
#include <limits>
#include <locale>

namespace util
{

namespace
{
const int kNoKey = -1;

int& ToggleKey()
{
    static int key = kNoKey;
    return key;
}

boost::format Format(const String& pattern)
{
    return boost::format(pattern, std::locale::classic());
}

// Ascending byte order, a prefix before the longer name.
bool ByName(const Profiler2::Section* a, const Profiler2::Section* b)
{
    return a->name < b->name;
}
} // namespace

// The profiler keeps the bare pointer and never drops it, so a section must live as long as Update
// can run.
Profiler2::Section::Section(const String& name_)
    : name(name_), windowTotal(0), frameSum(0), callSpike(0), frameSpike(0), everSpike(0), calls(0)
{
    Profiler2::GetInstance()->Register(this);
}

Profiler2::Profiler2()
    : m_active(false), m_reportInterval(1.0), m_frames(0), m_elapsed(0), m_force(false)
{
}

Profiler2::~Profiler2()
{
    // The flag is static in Profiler and would otherwise stay set after this object is gone.
    Profiler::SetFlatReportOn(false);
}

void Profiler2::Update(float frameTime)
{
    m_elapsed += frameTime;
    ++m_frames;
    for (Section* section : m_sectionList)
    {
        // Frame sums of 3, 7 and 5 ms give a window total of 15 and a frame spike of 7. The sum is
        // zeroed last, after both have used it.
        section->windowTotal += section->frameSum;
        section->frameSpike = std::max(section->frameSpike, section->frameSum);
        section->everSpike = std::max(section->everSpike, section->frameSpike);
        section->frameSum = 0;
    }
    if (m_elapsed >= m_reportInterval || (m_force && m_elapsed > 0))
    {
        BuildReport();
        StartWindow();
    }
}

void Profiler2::StartWindow()
{
    m_frames = 0;
    m_elapsed = 0;
    m_force = false;
    for (Section* section : m_sectionList)
    {
        // The ever spike outlives the window.
        section->windowTotal = section->frameSum = section->callSpike = 0;
        section->frameSpike = section->calls = 0;
    }
}

void Profiler2::BuildReport()
{
    // The length of " Name", so the padding below, width - 5, can't wrap below zero.
    size_t width = 5;
    if (!m_sectionList.empty())
    {
        // Sorts the list itself; sections registered later sit at the end until the next report.
        std::sort(m_sectionList.begin(), m_sectionList.end(), &ByName);
        for (const Section* section : m_sectionList)
            width = std::max(width, section->name.size());
    }
    String report = (Format("FPS: %04.2f\n\n") % (m_frames / m_elapsed)).str();
    report += " Name" + String(width - 5, ' ') + "   %total" + "   \xB5s/frame" + "  frame-spike" +
              "  call-spike" + " ever-spike" + "   \xB5s/call" + "   calls/frame" + "\n\n";
    const String rowPattern = "%-" + std::to_string(width) +
                              "s  %5.1f %%     %6.0f     %5.0f ms    %5.0f ms    %5.0f ms     "
                              "%5.0f   %7.1f\n";
    for (size_t i = 0; i < m_sectionList.size(); ++i)
    {
        const Section& section = *m_sectionList[i];
        if (i % 5 == 0)
            report += "\n";
        // In seconds. A total of 50 ms over 25 frames, 100 calls and 1 s gives 5 %, 2000
        // microseconds per frame and 500 per call.
        const double total = section.windowTotal / 1000.0;
        const double perCall = section.calls ? total * 1000000 / section.calls
                                             : std::numeric_limits<double>::quiet_NaN();
        report +=
            (Format(rowPattern) % section.name % (total * 100 / m_elapsed) %
             (total * 1000000 / m_frames) % double(section.frameSpike) % double(section.callSpike) %
             double(section.everSpike) % perCall % (double(section.calls) / m_frames))
                .str();
    }
    m_report = report;
}

void Profiler2::SetToggleKey(int key)
{
    ToggleKey() = key;
}

bool Profiler2::OnKey(int key, bool pressed)
{
    if (!pressed || key == kNoKey || key != ToggleKey())
        return false;
    m_active = !m_active;
    Profiler::SetFlatReportOn(m_active);
    // The next Update with time elapsed then reports without waiting for the interval.
    m_force = true;
    return true;
}

} // namespace util
