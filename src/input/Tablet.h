#pragma once

#include "math/Vector3.h"
#include "script/Attributes.h"
#include "script/Reflected.h"
#include "util/Singleton.h"

namespace input
{

namespace wintab
{
struct Packet;
}

// The pen tablet service, published as "Tablet". With the Wintab driver library it reads the
// pen's pressure and orientation, moves the pointer with the pen in a full-screen window,
// lets the side button plus a touch of the tip act as the right mouse button, and knows
// whether the pen was used a moment ago. Without the library it has no tablet.
class Tablet : public script::Reflected, public util::Singleton<Tablet>
{
public:
    Tablet();
    ~Tablet() override;

    // Reads every queued pen packet, 16 at a time. Does nothing while a batch is handled,
    // so that the queries asked meanwhile answer from the packets read so far.
    void Update();
    // Whether the last batch of packets came less than 0.1 s ago; reads the queue first.
    bool IsPenRecent();
    // The pen drives the pointer only in a full-screen window, and only with a tablet.
    bool IsPenActive();
    // The input service hands the right button's presses and releases over while the
    // override applies; letting go of the side button releases the right button.
    void SetPenButton(bool down);
    bool IsPenButtonDown() const { return m_penButton; }
    bool IsRightClickOverride() const { return m_rightClickOverride.Get(); }
    // Whether recent pen use widens the GUI's click tolerances.
    bool IsClickToleranceImproved() const { return m_improveClickTolerance.Get(); }

    bool HasTablet() const { return m_hasTablet; }
    bool HasPressure() const { return m_hasTablet && m_hasPressure; }
    bool HasOrientation() const { return m_hasTablet && m_hasOrientation; }
    // The last packet's pressure against the largest known; 0.5 before any packet.
    float GetPressure() const { return m_pressure / m_maxPressure; }
    // Azimuth, altitude and twist in the device's own units.
    math::Vec3 GetOrientation() const { return m_orientation; }

    // Logs its arguments and answers 0.
    int MyMessageHandler(int foo, long wParam, long lParam);

private:
    void OpenDriver();
    void ReadDeviceAxes();
    bool OpenContext();
    void SetQueueSize();
    void HandlePacket(const wintab::Packet& packet);
    void FireRightButton(bool pressed);

    bool m_hasTablet;
    bool m_hasPressure;
    bool m_hasOrientation;
    // Device units.
    float m_pressure;
    float m_maxPressure;
    int m_cursor;
    // Window pixels, y from the top.
    int m_x;
    int m_y;
    math::Vec3 m_orientation;
    // Seconds.
    double m_lastPacketTime;
    bool m_penButton;
    // The override has pressed the right button and not yet released it.
    bool m_rightDown;
    bool m_updating;
    script::AttribHandle<bool> m_improveClickTolerance;
    script::AttribHandle<bool> m_rightClickOverride;
};

} // namespace input
