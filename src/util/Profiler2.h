#pragma once

#include "util/Singleton.h"
#include "util/String.h"
#include "util/Time.h"
#include "util/VectorPOD.h"

#include <cstdint>

namespace util
{

// The flat profiler: named places add their milliseconds to a section record, and once a
// second a report lists every section. A place is measured with PROFILE2_SECTION.
class Profiler2 : public Pointee, public Singleton<Profiler2>
{
public:
    // One per measured place, a static object there; the constructor registers it.
    struct Section
    {
        explicit Section(const String& name);

        void AddPass(uint32_t milliseconds)
        {
            frameSum += milliseconds;
            if (milliseconds > callSpike)
                callSpike = milliseconds;
            ++calls;
        }

        String name;
        uint32_t windowTotal, frameSum, callSpike, frameSpike, everSpike, calls;
    };
    using AddSection = Section;

    Profiler2();
    ~Profiler2() override;

    // Once per frame with the frame time in seconds; reports once per interval.
    void Update(float frameTime);
    // The key that switches the report, in the caller's key codes; until the caller gives it
    // no key does.
    static void SetToggleKey(int key);
    // True when the key was used.
    bool OnKey(int key, bool pressed);

    bool IsActive() const { return m_active; }
    const String& GetReport() const { return m_report; }

private:
    void Register(Section* section) { m_sectionList.push_back(section); }
    void BuildReport();
    void StartWindow();

    VectorPOD<Section*> m_sectionList;
    bool m_active;
    double m_reportInterval;
    int m_frames;
    double m_elapsed;
    String m_report;
    bool m_force;
};

// Adds one pass of the enclosing block to a section.
class SectionTimer
{
public:
    explicit SectionTimer(Profiler2::Section& section) : SectionTimer(section, GetTicks()) {}
    // From a reading the caller took anyway.
    SectionTimer(Profiler2::Section& section, uint32_t start) : m_section(section), m_start(start)
    {
    }
    ~SectionTimer()
    {
        if (!m_stopped)
            m_section.AddPass(GetTicks() - m_start);
    }
    SectionTimer(const SectionTimer&) = delete;
    SectionTimer& operator=(const SectionTimer&) = delete;

    // Ends the pass at a reading the caller took anyway; the destructor then reads nothing.
    void StopAt(uint32_t ticks)
    {
        m_section.AddPass(ticks - m_start);
        m_stopped = true;
    }

private:
    Profiler2::Section& m_section;
    uint32_t m_start;
    bool m_stopped = false;
};

} // namespace util

#define VEXO_PROFILE2_JOIN2(a, b) a##b
#define VEXO_PROFILE2_JOIN(a, b) VEXO_PROFILE2_JOIN2(a, b)
// Measures the rest of the enclosing block under the section name.
#define PROFILE2_SECTION(name)                                                                     \
    static ::util::Profiler2::Section VEXO_PROFILE2_JOIN(s_profile2Section, __LINE__)(name);       \
    ::util::SectionTimer VEXO_PROFILE2_JOIN(profile2Timer, __LINE__)(                              \
        VEXO_PROFILE2_JOIN(s_profile2Section, __LINE__))
