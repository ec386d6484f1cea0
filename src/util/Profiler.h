#pragma once

#include "util/Singleton.h"
#include "util/String.h"
#include "util/Time.h"

#include <vector>

namespace util
{

// The hierarchical frame profiler: Begin/End pairs around per-frame work build a tree, and
// once a second, while switched on, a report lists the children of the displayed node.
class Profiler : public Pointee, public Singleton<Profiler>
{
public:
    // The label must outlive the profiler (a string literal): its address identifies the node.
    struct Node
    {
        Node(const char* name, Node* parent, uint32_t start);
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        const char* name;
        Node* parent;
        std::vector<Node*> children;
        Node* missingTime;
        double longestPass;
        double time;
        int calls;
        // The clock reading of the last Begin, in milliseconds.
        uint32_t start;
    };

    Profiler();
    ~Profiler() override;

    void Begin(const char* label);
    void End();
    // Once per frame, outside every Begin and End.
    void Update();
    void Reset();
    // The keys that work the report, in the caller's key codes; the keys of the ten children
    // are consecutive codes from the first. Until the caller gives them no key works it.
    struct Keys
    {
        int toggle;
        int parent;
        int firstChild;
        int largestChild;
    };
    static void SetKeys(const Keys& keys);
    // The toggle key switches the report; the others move through the tree. True when the
    // key was used.
    bool OnKey(int key, bool pressed);

    bool IsActive() const { return m_active; }
    const String& GetReport() const { return m_report; }

    // Whether scopes read the clock: while a profiler's report is switched on or a profiling
    // run asks. Otherwise the tree and the call counts still grow, but no time is added; the
    // clock was the larger part of a scope's cost, and script calls open a scope each.
    static bool IsTiming() { return s_timing; }
    // The flat profiler's report being switched on or off.
    static void SetFlatReportOn(bool on);
    // Asks for the clock for its lifetime, for a run that reads the times itself.
    class TimingRun
    {
    public:
        TimingRun();
        ~TimingRun();
        TimingRun(const TimingRun&) = delete;
        TimingRun& operator=(const TimingRun&) = delete;
    };

    // The tree as built so far, and the scope Begin last entered (the root between frames).
    const Node* GetRoot() const { return m_root; }
    const Node* GetCurrent() const { return m_current; }

private:
    void SetError(const String& message);
    Node* FindOrAddChild(const char* label);
    void StartWindow();
    void BuildReport(double windowLength);
    String FormatRow(const Node& node, const String& position, bool isChild) const;
    bool MoveDisplay(int key);
    Node* LargestChild() const;

    double m_reportInterval;
    double m_windowStart;
    int m_frames;
    bool m_active;
    Node* m_root;
    Node* m_current;
    Node* m_display;
    String m_report;
    bool m_error;
    bool m_force;

    void SetActive(bool active);
    static void UpdateTiming();
    // Script runs on the main thread only, and so do the profilers.
    static inline bool s_timing = false;
    static inline bool s_treeReportOn = false;
    static inline bool s_flatReportOn = false;
    static inline int s_timingRuns = 0;
};

// Begin on construction, End on destruction.
class ProfileScope
{
public:
    explicit ProfileScope(const char* label) { Profiler::GetInstance()->Begin(label); }
    ~ProfileScope() { Profiler::GetInstance()->End(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};

} // namespace util
