#pragma once

namespace input
{

// Base of every event record: a handler that consumes the event marks it handled.
struct GeneralEvent
{
    bool handled = false;

    void SetHandled(bool value) { handled = value; }
};

} // namespace input
