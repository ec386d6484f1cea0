#pragma once

namespace input
{

// Base of every event record. Handlers get records by const reference and may still mark
// them consumed; the flag tells later handlers and the sender, it stops no dispatch.
struct GeneralEvent
{
    mutable bool handled = false;

    void SetHandled(bool value) const { handled = value; }
};

} // namespace input
