#include "os/RetypedKeys.h"

#include "os/X11Window.h"

#include <X11/XKBlib.h>

// Last: it defines min and max. It declares the hooks on Xlib's conversion of read events.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace os
{

namespace
{

// SDL takes a press this close after the release of its key for the server's key repeat.
const Time kRepeatWindowMs = 2;

bool IsRetype(const XEvent& release, const XEvent& press)
{
    return release.type == KeyRelease && press.type == KeyPress &&
           release.xkey.keycode == press.xkey.keycode &&
           press.xkey.time - release.xkey.time < kRepeatWindowMs;
}

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Xlib's own conversions of key events, and the last key event they gave; only ever touched
// inside Xlib's reading, under the connection's lock.
WireToEvent s_keyPressToEvent = nullptr;
WireToEvent s_keyReleaseToEvent = nullptr;
XEvent s_lastKey = {};

// Mended the moment Xlib reads the event, so that also a press read while SDL itself reads the
// connection is kept.
Bool ReadKeyPress(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = s_keyPressToEvent(display, event, wire);
    if (kept && IsRetype(s_lastKey, *event))
        event->xkey.time = s_lastKey.xkey.time + kRepeatWindowMs;
    s_lastKey = *event;
    return kept;
}

Bool ReadKeyRelease(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = s_keyReleaseToEvent(display, event, wire);
    s_lastKey = *event;
    return kept;
}

void MendKeysAsRead(Display* display)
{
    const WireToEvent press = XESetWireToEvent(display, KeyPress, &ReadKeyPress);
    if (press != &ReadKeyPress)
        s_keyPressToEvent = press;
    const WireToEvent release = XESetWireToEvent(display, KeyRelease, &ReadKeyRelease);
    if (release != &ReadKeyRelease)
        s_keyReleaseToEvent = release;
}

} // namespace

bool RepeatHeldKeysWithPressesOnly()
{
    X11Window x11;
    if (!X11Window::Find(x11))
        return false;
    X11Window::Lock lock(x11);
    Bool supported = False;
    if (!XkbSetDetectableAutoRepeat(x11.display, True, &supported) || !supported)
        return false;
    MendKeysAsRead(x11.display);
    return true;
}

} // namespace os
