/*
 * Turns the packets of a Wintab driver into mouse moves and right-button events for the input
 * service. The constructor loads the library, reads the device's axes, opens a context and sets
 * its queue size. Update then drains the queue through HandlePacket, which keeps the latest
 * position, pressure and orientation. Asking whether the pen is recent or active can run Update
 * too, so the question itself may send events. The driver's state belongs to the process, and the
 * destructor tears it down.
 */
#include "input/Tablet.h"

#include "input/Events.h"
#include "input/Input.h"
#include "input/InputEnvironment.h"
#include "input/Wintab.h"
#include "logging/Log.h"
#include "os/OS.h"
#include "script/Commands.h"
#include "util/Profiler.h"
#include "util/ScopedFlag.h"
#include "util/Time.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace input
{

namespace
{

const char* const kLibraryName = "Wintab32.dll";
const int kBatchSize = 16;
const int kLargestQueue = 724;
const double kRecentSeconds = 0.1;
const int kMouseRight = 331;

// The driver is loaded once per process; its library, entry points and context live
// outside the service.
struct Driver
{
    // The table that loaded the library frees it.
    const wintab::LibraryCalls* calls = nullptr;
    void* library = nullptr;
    wintab::InfoFunction info = nullptr;
    wintab::OpenFunction open = nullptr;
    wintab::CloseFunction close = nullptr;
    wintab::PacketsGetFunction packetsGet = nullptr;
    wintab::QueueSizeSetFunction queueSizeSet = nullptr;
    wintab::Context context = nullptr;
};

Driver s_driver;

template <class FunctionT> void Resolve(const char* name, FunctionT& entry)
{
    entry = reinterpret_cast<FunctionT>(s_driver.calls->find(s_driver.library, name));
}

void LogStatus(const util::String& text)
{
    logging::Log(logging::LOG_STATUS, text);
}

// Packet coordinates are the driver's: a difference of two may leave the int range.
int ToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

} // namespace

Tablet::Tablet()
    : script::Reflected("unnamed", util::WeakPtr<script::ClassObject>()), m_hasTablet(false),
      m_hasPressure(false), m_hasOrientation(false), m_pressure(0.5f), m_maxPressure(1),
      m_cursor(0), m_x(0), m_y(0), m_lastPacketTime(util::GetTime()), m_penButton(false),
      m_rightDown(false), m_updating(false),
      m_improveClickTolerance(script::CreateAttrib(this, "improveClickTolerance", true)),
      m_rightClickOverride(script::CreateAttrib(this, "rightClickOverride", false))
{
    SetReflectedName("Tablet");
    Publish(script::ReflectedPtr(this));
    AddMemberCmd<Tablet, bool>("hasTablet", &Tablet::HasTablet);
    AddMemberCmd<Tablet, bool>("hasPressure", &Tablet::HasPressure);
    AddMemberCmd<Tablet, bool>("hasOrientation", &Tablet::HasOrientation);
    AddMemberCmd<Tablet, float>("pressure", &Tablet::GetPressure);
    AddMemberCmd<Tablet, math::Vec3>("orientation", &Tablet::GetOrientation);
    OpenDriver();
    ReleaseAtExit();
}

Tablet::~Tablet()
{
    // The context is closed before the library goes, as the close function lives in it.
    if (s_driver.context && s_driver.close)
        s_driver.close(s_driver.context);
    if (s_driver.library)
        s_driver.calls->release(s_driver.library);
    // A later Tablet then starts from null pointers rather than from entry points of a freed
    // library.
    s_driver = Driver();
}

// Every failure leaves a working service without a tablet.
void Tablet::OpenDriver()
{
    s_driver.calls = &wintab::GetLibraryCalls();
    s_driver.library = s_driver.calls->load(kLibraryName);
    if (!s_driver.library)
    {
        LogStatus("No tablet found (or Wintab32.dll missing)");
        return;
    }
    Resolve("WTInfoA", s_driver.info);
    Resolve("WTOpenA", s_driver.open);
    Resolve("WTClose", s_driver.close);
    Resolve("WTPacketsGet", s_driver.packetsGet);
    // These four are required. Returning here leaves the context null, which makes Update do
    // nothing, and the destructor still frees the library.
    if (!s_driver.info || !s_driver.open || !s_driver.close || !s_driver.packetsGet)
        return;
    // Optional, so it is not part of the test above; SetQueueSize checks it.
    Resolve("WTQueueSizeSet", s_driver.queueSizeSet);
    LogStatus("Wintab32.dll loaded");
    ReadDeviceAxes();
    if (!OpenContext())
        return;
    LogStatus("Pen tablet acquired successfully");
    m_hasTablet = true;
    SetQueueSize();
}

void Tablet::ReadDeviceAxes()
{
    wintab::Axis pressure{};
    if (s_driver.info(wintab::kInfoDevices, wintab::kDeviceNormalPressure, &pressure))
    {
        // "pressure" divides by the maximum.
        m_maxPressure = pressure.maximum > 0 ? float(pressure.maximum) : 1.0f;
        // Half the maximum stands in until the first packet: 511.5 for a maximum of 1023, matching
        // the constructor's 0.5 of 1.
        m_pressure = m_maxPressure / 2;
        m_hasPressure = true;
        LogStatus("Tablet pen has normal pressure sensitivity");
    }
    // The orientation query fills three axes, so the buffer must hold them all, though only the
    // success of the call is used.
    wintab::Axis orientation[3] = {};
    if (s_driver.info(wintab::kInfoDevices, wintab::kDeviceOrientation, orientation))
    {
        m_hasOrientation = true;
        LogStatus("Tablet pen has orientation");
    }
}

// The default system context reports in screen coordinates; only the fields it delivers
// and their mode change.
bool Tablet::OpenContext()
{
    wintab::LogContext description{};
    s_driver.info(wintab::kInfoDefaultSystemContext, 0, &description);
    // Must select the very fields that wintab::ReadPacket decodes. Mode 0 asks for absolute
    // values, which HandlePacket turns into movements itself.
    description.packetData = wintab::kPacketData;
    description.packetMode = 0;
    const wintab::Window window =
        reinterpret_cast<wintab::Window>(uintptr_t(os::GetWindowHandle()));
    s_driver.context = s_driver.open(window, &description, 1);
    if (s_driver.context)
        return true;
    LogStatus("Failed to open device context");
    m_hasPressure = false;
    m_hasTablet = false;
    return false;
}

// The largest queue the driver accepts; a driver that accepts none keeps its own.
void Tablet::SetQueueSize()
{
    if (!s_driver.queueSizeSet)
    {
        LogWarning("WTQueueSizeSet unavailable");
        return;
    }
    // Counting down makes the first accepted size the largest: a driver with a limit of 128
    // refuses 596 sizes before it.
    for (int size = kLargestQueue; size >= 1; --size)
    {
        if (s_driver.queueSizeSet(s_driver.context, size))
        {
            LogStatus("Wintab buffer size set to " + std::to_string(size));
            return;
        }
    }
    LogWarning("Wintab accepted no buffer size from " + std::to_string(kLargestQueue) +
               " down to 1; the driver's own size stays");
}

void Tablet::Update()
{
    // HandlePacket can come back here through IsPenActive and IsPenRecent. Reading on at that
    // point would handle newer packets before the rest of the current batch.
    if (!s_driver.context || m_updating)
        return;
    // Also cleared when a listener's exception passes through.
    const util::ScopedFlag guard(m_updating);
    unsigned char buffer[kBatchSize * wintab::kPacketSize];
    for (;;)
    {
        util::ProfileScope scope("Tablet::Update");
        // The loop ends on an empty read: 40 queued packets take batches of 16, 16 and 8 and one
        // more call. The cap keeps the packet loop inside the buffer whatever count comes back.
        const int count =
            std::min(s_driver.packetsGet(s_driver.context, kBatchSize, buffer), kBatchSize);
        if (count <= 0)
            return;
        // Set before the packets are handled, since the IsPenActive check in HandlePacket depends
        // on it.
        m_lastPacketTime = util::GetTime();
        for (int i = 0; i < count; ++i)
            HandlePacket(wintab::ReadPacket(buffer + size_t(i) * wintab::kPacketSize));
    }
}

void Tablet::HandlePacket(const wintab::Packet& packet)
{
    // Turns an upward y into a downward one: with a window height of 600, y = 0 becomes 599 and y
    // = 599 becomes 0.
    const int y = ToInt(int64_t(InputEnvironment::Get().GetWindowHeight()) - packet.y - 1);
    // Subtracted in 64 bits and then clamped: 2000000000 - (-2000000000) would overflow an int and
    // gives 2147483647 instead.
    const int dx = ToInt(int64_t(packet.x) - m_x);
    const int dy = ToInt(int64_t(y) - m_y);
    // Stored even while the pen is not active, so the first move after it becomes active is
    // measured from the latest packet.
    m_x = packet.x;
    m_y = y;
    if ((dx || dy) && IsPenActive())
        Input::GetInstance()->OnMouseMove(
            MouseMoveEvent(PixelsToGUI(m_x, m_y), PixelsToGUI(dx, dy)));
    // The previous packet's pressure decides, so the press comes with the packet after the
    // tip touched.
    if (m_rightClickOverride.Get() && m_penButton)
    {
        // With the side button held and the pressure at 0, two packets of 300 send the press at
        // the second; m_rightDown keeps a third from repeating it.
        if (m_pressure > 0 && !m_rightDown)
            FireRightButton(true);
        else if (m_pressure == 0 && m_rightDown)
            FireRightButton(false);
    }
    m_pressure = float(packet.pressure);
    // A reading above the maximum raises it, so the pressure stays at or below its divisor.
    m_maxPressure = std::max(m_maxPressure, m_pressure);
    m_cursor = int(packet.cursor);
    m_orientation = math::Vec3(float(packet.orientation[0]), float(packet.orientation[1]),
                               float(packet.orientation[2]));
}

// The state changes first: a listener may let go of the side button meanwhile.
void Tablet::FireRightButton(bool pressed)
{
    m_rightDown = pressed;
    Input* input = Input::GetInstance();
    KeyEvent event(kMouseRight, 0, pressed, input->GetMousePos());
    input->FireKeyEvent(event);
}

bool Tablet::IsPenRecent()
{
    Update();
    return util::GetTime() - m_lastPacketTime < kRecentSeconds;
}

// Without a tablet no pen can be active, even in the first moments after start-up.
bool Tablet::IsPenActive()
{
    // IsPenRecent comes last because it reads packets and may send events, which must not happen
    // here without a tablet or outside full screen.
    return m_hasTablet && InputEnvironment::Get().IsFullScreen() && IsPenRecent();
}

void Tablet::SetPenButton(bool down)
{
    // Worked out before the fields change. If the side button goes up while the tip still presses,
    // the release must be sent from here, as HandlePacket looks at the tip only while m_penButton
    // is set.
    const bool release = m_penButton && !down && m_rightDown;
    m_penButton = down;
    m_rightDown = false;
    if (release)
        FireRightButton(false);
}

int Tablet::MyMessageHandler(int foo, long wParam, long lParam)
{
    LogStatus("MyMessageHandler: foo=" + std::to_string(foo) +
              ", wParam=" + std::to_string(wParam) + ", lParam=" + std::to_string(lParam));
    return 0;
}

} // namespace input
