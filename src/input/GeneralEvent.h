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

// The generic alt, ctrl and shift as they were held when an event was made: handlers read
// them from the event, not from the input service later.
struct ModifierKeys
{
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

} // namespace input
