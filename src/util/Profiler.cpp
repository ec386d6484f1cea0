#include "util/Profiler.h"

#include "input/KeyEvent.h"
#include "util/Profiler2.h"
#include "util/SafeDelete.h"

#include <boost/format.hpp>

#include <limits>
#include <locale>

namespace util
{

namespace
{
const int s_keypad0 = 256;
const int s_keypad9 = 265;
const int s_keypadPeriod = 266;
const int s_keypadMinus = 269;
const int s_keypadEnter = 271;

const char* const s_missingTimeName = "MISSING TIME";

boost::format Format(const char* pattern)
{
    return boost::format(pattern, std::locale::classic());
}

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
    for (Node* child : children)
        SafeDelete(child);
    SafeDelete(missingTime);
}

Profiler::Profiler()
    : m_reportInterval(1.0), m_windowStart(GetTime()), m_frames(0), m_active(false),
      m_root(nullptr), m_current(nullptr), m_display(nullptr), m_error(false), m_force(true)
{
    Reset();
}

Profiler::~Profiler()
{
    SafeDelete(m_root);
}

// The clock is the larger part of a scope's cost, so Begin and End read it twice each, not
// three times: the reading that starts a node also ends Begin's own pass, and the one that
// ends a node also starts End's pass.
void Profiler::Begin(const char* label)
{
    static Profiler2::Section s_section("Profiler::Begin");
    SectionTimer pass(s_section);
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
    m_current = child;
    const uint32_t now = GetTicks();
    child->start = now;
    pass.StopAt(now);
}

void Profiler::End()
{
    static Profiler2::Section s_section("Profiler::End");
    const uint32_t now = GetTicks();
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
        const double d = now / 1000.0 - m_current->start / 1000.0;
        m_current->time += d;
        if (d > m_current->longestPass)
            m_current->longestPass = d;
    }
    m_current = m_current->parent;
}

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
        m_current = m_root;
        return;
    }
    ++m_frames;
    const double e = GetTime() - m_windowStart;
    if (e > 0 && (e >= m_reportInterval || m_force))
    {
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
        if (!m_display->missingTime)
            m_display->missingTime = new Node(s_missingTimeName, m_display, 0);
        m_display->missingTime->time = m_display->time - childTime;
        report += FormatRow(*m_display->missingTime, " ", false);
    }
    m_report = report;
}

void Profiler::Reset()
{
    SafeDelete(m_root);
    m_reportInterval = 1.0;
    m_frames = 0;
    m_active = false;
    m_report = "No output generated yet.";
    m_error = false;
    m_force = true;
    m_root = m_current = m_display = new Node("Main", nullptr, GetTicks());
}

void Profiler::OnKey(input::KeyEvent& event)
{
    if (event.handled || !event.pressed)
        return;
    if (event.key == s_keypadMinus)
    {
        m_active = !m_active;
        event.SetHandled(true);
        m_force = true;
        return;
    }
    if (!m_active)
        return;
    if (event.key == s_keypadPeriod)
    {
        if (m_display != m_root)
        {
            m_display = m_display->parent;
            event.SetHandled(true);
        }
    }
    else if (event.key >= s_keypad0 && event.key <= s_keypad9)
    {
        const size_t i = size_t(event.key - s_keypad0);
        if (m_display->children.size() > i && !m_display->children[i]->children.empty())
        {
            m_display = m_display->children[i];
            event.SetHandled(true);
        }
    }
    else if (event.key == s_keypadEnter)
    {
        Node* largest = nullptr;
        double largestTime = -1.0;
        for (Node* child : m_display->children)
            if (child->time > largestTime)
            {
                largest = child;
                largestTime = child->time;
            }
        if (largest && !largest->children.empty())
        {
            m_display = largest;
            event.SetHandled(true);
        }
    }
    m_force = event.handled;
}

} // namespace util
