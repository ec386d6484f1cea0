/*
 * Builds a tree of nested timed scopes and turns one level of it into a text report. Begin moves
 * m_current down to a child and End moves it back to the parent, adding calls and, while the clock
 * is wanted, seconds to the node. Update runs between frames with m_current back at the root; when
 * the window has lasted long enough it formats the displayed node's children and then zeroes the
 * counters, keeping the nodes. An error replaces the report and stops Update until Reset.
 */
#include "util/Profiler.h"

#include "util/Profiler2.h"
#include "util/SafeDelete.h"

#include <boost/format.hpp>

#include <limits>
#include <locale>

namespace util
{

namespace
{
const int kNoKey = -1;
const int kChildKeys = 10;

const char* const s_missingTimeName = "MISSING TIME";

// A local static, so it exists from first use and can be set before any profiler is built.
Profiler::Keys& InstalledKeys()
{
    static Profiler::Keys keys = {kNoKey, kNoKey, kNoKey, kNoKey};
    return keys;
}

// The classic locale keeps the decimal point a point whatever global locale the program sets.
boost::format Format(const char* pattern)
{
    return boost::format(pattern, std::locale::classic());
}

// Zeroes the figures but keeps the nodes, so pointers such as m_display stay valid from window to
// window. The missingTime node is left out because BuildReport rewrites its time before printing
// it.
void ClearWindow(Profiler::Node* node)
{
    node->longestPass = node->time = 0;
    node->calls = 0;
    for (Profiler::Node* child : node->children)
        ClearWindow(child);
}
} // namespace

Profiler::Node::Node(const char* name_, Node* parent_, uint32_t start_)
    : name(name_), parent(parent_), missingTime(nullptr), longestPass(0), time(0), calls(0),
      start(start_)
{
}

Profiler::Node::~Node()
{
    // A node owns its children and its missingTime, so deleting the root frees the whole tree.
    for (Node* child : children)
        SafeDelete(child);
    SafeDelete(missingTime);
}

Profiler::Profiler()
    : m_reportInterval(1.0), m_windowStart(GetTime()), m_frames(0), m_active(false),
      m_root(nullptr), m_current(nullptr), m_display(nullptr), m_error(false), m_force(true)
{
    // Reset deletes the old root first, which is why m_root has to be null by now.
    Reset();
}

Profiler::~Profiler()
{
    SafeDelete(m_root);
    // The timing flags are static and outlive this object, so its request for the clock has to be
    // withdrawn.
    SetActive(false);
}

void Profiler::SetActive(bool active)
{
    m_active = active;
    s_treeReportOn = active;
    UpdateTiming();
}

// Must follow every change to one of the three requests, since scopes test only the combined
// s_timing. The runs are counted, not flagged, so that overlapping ones keep the clock on until
// the last ends.
void Profiler::UpdateTiming()
{
    s_timing = s_treeReportOn || s_flatReportOn || s_timingRuns > 0;
}

void Profiler::SetFlatReportOn(bool on)
{
    s_flatReportOn = on;
    UpdateTiming();
}

Profiler::TimingRun::TimingRun()
{
    ++s_timingRuns;
    UpdateTiming();
}

Profiler::TimingRun::~TimingRun()
{
    --s_timingRuns;
    UpdateTiming();
}

// The clock is the larger part of a scope's cost, so Begin and End read it twice each, not
// three times: the reading that starts a node also ends Begin's own pass, and the one that
// ends a node also starts End's pass.
void Profiler::Begin(const char* label)
{
    if (!s_timing)
    {
        m_current = FindOrAddChild(label);
        return;
    }
    static Profiler2::Section s_section("Profiler::Begin");
    SectionTimer pass(s_section);
    // The lookup comes before the clock reading, so its cost falls on the parent and not on the
    // child being timed.
    Node* const child = FindOrAddChild(label);
    m_current = child;
    const uint32_t now = GetTicks();
    child->start = now;
    pass.StopAt(now);
}

// Compares addresses, not text, and only among direct children. The same label under two parents
// therefore gives two nodes, and a scope that re-enters itself gets a child of its own name.
Profiler::Node* Profiler::FindOrAddChild(const char* label)
{
    Node* child = nullptr;
    for (Node* candidate : m_current->children)
        if (candidate->name == label)
        {
            child = candidate;
            break;
        }
    if (!child)
    {
        child = new Node(label, m_current, 0);
        m_current->children.push_back(child);
    }
    return child;
}

void Profiler::End()
{
    if (!s_timing)
    {
        // The root has no parent, so an extra End must stop here and leave m_current where it is.
        if (m_current == m_root)
            SetError("Too many calls to End()");
        else
        {
            ++m_current->calls;
            m_current = m_current->parent;
        }
        return;
    }
    static Profiler2::Section s_section("Profiler::End");
    const uint32_t now = GetTicks();
    // Its destructor adds the pass on either way out, the error return included.
    const SectionTimer pass(s_section, now);
    if (m_current == m_root)
    {
        SetError("Too many calls to End()");
        return;
    }
    ++m_current->calls;
    // The same readings give no time, as their difference in seconds would.
    if (now != m_current->start)
    {
        // Milliseconds become seconds: a start of 1000 and an end of 1016 add 0.016. The time
        // includes that of the children, which ran between the two readings.
        const double d = now / 1000.0 - m_current->start / 1000.0;
        m_current->time += d;
        if (d > m_current->longestPass)
            m_current->longestPass = d;
    }
    m_current = m_current->parent;
}

// The message takes the report's place and stays there, because Update returns early while m_error
// is set; Reset clears both.
void Profiler::SetError(const String& message)
{
    m_error = true;
    m_report =
        "ERROR: " + message + "\n" + "This problem must be fixed before any profiling can be done.";
}

void Profiler::Update()
{
    if (m_error || !m_active)
        return;
    if (m_current != m_root)
    {
        SetError("Profiler::Update() called within begin and end (fix code)");
        // Later Begins then attach to the root again instead of growing the tree below a node left
        // open.
        m_current = m_root;
        return;
    }
    ++m_frames;
    const double e = GetTime() - m_windowStart;
    // The window length is a divisor in the report, so even a forced report waits until it is
    // above zero. The frame count, also a divisor, is at least 1 after the increment above.
    if (e > 0 && (e >= m_reportInterval || m_force))
    {
        // The report has to come first, as StartWindow wipes the figures it reads.
        BuildReport(e);
        StartWindow();
    }
}

void Profiler::StartWindow()
{
    ClearWindow(m_root);
    m_frames = 0;
    m_windowStart = GetTime();
    m_force = false;
}

// Needs a node with a parent, and the root's time already set by BuildReport. With 0.2 s in the
// node, 0.5 s in its parent, a 1 s window and 50 frames, the row shows 40 % of owner, 20 % of
// total and 4000 microseconds per frame. A star marks a node that has children and so can be
// entered.
String Profiler::FormatRow(const Node& node, const String& position, bool isChild) const
{
    const double parentTime = node.parent->time;
    const double ownerShare = parentTime > 0 ? 100 * node.time / parentTime : 0;
    const double windowShare = 100 * node.time / m_root->time;
    const double perFrame = node.time * 1000000 / m_frames;
    String row = (Format("%c%s   %25s   %5.1f %%   %5.1f %%     %6.0f") %
                  (node.children.empty() ? ' ' : '*') % position % node.name % ownerShare %
                  windowShare % perFrame)
                     .str();
    if (isChild)
    {
        // With 100 calls in those 50 frames this is 2 calls per frame, and 4000 / 2 gives 2000
        // microseconds per call. A node not called in this window gets a NaN there instead of a
        // division by zero.
        const double callsPerFrame = double(node.calls) / m_frames;
        const double perCall = callsPerFrame == 0 ? std::numeric_limits<double>::quiet_NaN()
                                                  : perFrame / callsPerFrame;
        row += (Format("        %5.0f     %5.0f   %5.1f") % (node.longestPass * 1000000) % perCall %
                callsPerFrame)
                   .str();
    }
    return row + "\n";
}

void Profiler::BuildReport(double windowLength)
{
    // End never adds time to the root, so the window length stands in as its time and becomes the
    // base of the percentages.
    m_root->time = windowLength;
    String report = (Format("FPS: %04.2f\n\n") % (m_frames / windowLength)).str();
    report += "Profile data for " + String(m_display->name) + "\n\n";
    report += String(25, ' ') + " Name" + "   %owner" + "    %total" + "   \xB5s/frame" +
              "  frame-spike" + "   \xB5s/call" + "   calls/frame" + "\n\n";
    double childTime = 0;
    for (size_t i = 0; i < m_display->children.size(); ++i)
    {
        const Node& child = *m_display->children[i];
        report += FormatRow(child, std::to_string(i), true);
        childTime += child.time;
    }
    if (!m_display->children.empty())
    {
        // Made once and kept outside children, so Begin can't find it, it takes no child index and
        // the display can't move to it.
        if (!m_display->missingTime)
            m_display->missingTime = new Node(s_missingTimeName, m_display, 0);
        // What the displayed node spent outside its children: 0.5 s with children of 0.2 s and
        // 0.25 s leaves 0.05 s.
        m_display->missingTime->time = m_display->time - childTime;
        report += FormatRow(*m_display->missingTime, " ", false);
    }
    m_report = report;
}

// Frees every node, so pointers obtained from GetRoot or GetCurrent are dead afterwards. Call it
// outside all scopes: the End of one still open would find the new root and raise the error.
void Profiler::Reset()
{
    SafeDelete(m_root);
    m_reportInterval = 1.0;
    m_frames = 0;
    SetActive(false);
    m_report = "No output generated yet.";
    m_error = false;
    m_force = true;
    m_root = m_current = m_display = new Node("Main", nullptr, GetTicks());
}

void Profiler::SetKeys(const Keys& keys)
{
    InstalledKeys() = keys;
}

bool Profiler::OnKey(int key, bool pressed)
{
    // Unset keys hold kNoKey too, so without this test that code would match them.
    if (!pressed || key == kNoKey)
        return false;
    if (key == InstalledKeys().toggle)
    {
        SetActive(!m_active);
        m_force = true;
        return true;
    }
    if (!m_active)
        return false;
    // A move forces a report at the next Update, so the new rows needn't wait for the interval to
    // pass.
    const bool moved = MoveDisplay(key);
    m_force = moved;
    return moved;
}

// Only into a node with children, whose report has rows.
bool Profiler::MoveDisplay(int key)
{
    const Keys& keys = InstalledKeys();
    Node* target = nullptr;
    if (key == keys.parent)
        target = m_display != m_root ? m_display->parent : nullptr;
    else if (keys.firstChild != kNoKey && key >= keys.firstChild &&
             key < keys.firstChild + kChildKeys)
    {
        // With firstChild at 49, key 51 gives index 2, the row numbered 2 in the report. An index
        // past the last child leaves target null, and the key counts as unused.
        const size_t i = size_t(key - keys.firstChild);
        if (m_display->children.size() > i)
            target = m_display->children[i];
    }
    else if (key == keys.largestChild)
        target = LargestChild();
    if (!target || target->children.empty())
        return false;
    m_display = target;
    return true;
}

// The first of those that tie.
Profiler::Node* Profiler::LargestChild() const
{
    Node* largest = nullptr;
    // Below zero, so that a child with no time yet can still be chosen; the result is null only
    // when there are no children.
    double largestTime = -1.0;
    for (Node* child : m_display->children)
        if (child->time > largestTime)
        {
            largest = child;
            largestTime = child->time;
        }
    return largest;
}

} // namespace util
