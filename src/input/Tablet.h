#pragma once

#include "util/Singleton.h"

namespace input
{

// The pen tablet service. There is no tablet driver here, so the service never has a
// tablet: no pen packet is recent and the pen's side button stays up.
class Tablet : public util::Pointee, public util::Singleton<Tablet>
{
public:
    Tablet();
    ~Tablet() override;

    // Reads the queued pen packets.
    void Update() {}
    bool HasTablet() const { return m_hasTablet; }
    // Whether a pen packet came less than 0.1 s ago.
    bool IsPenRecent() { return false; }
    // Whether the pen drives the pointer, which it does only in a full-screen window.
    bool IsPenActive() { return false; }
    // The side button together with the tip acts as the right mouse button.
    bool IsRightClickOverride() const { return false; }
    // The input service hands over the right button while the override applies.
    void SetPenButton(bool down) { m_penButton = down; }
    bool IsPenButtonDown() const { return m_penButton; }

private:
    bool m_hasTablet;
    bool m_penButton;
};

} // namespace input
