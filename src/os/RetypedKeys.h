#pragma once

namespace os
{

// SDL's X11 driver takes a key's release followed by a press of the same key, stamped less
// than 2 ms apart, for the X server's key repeat and drops both: a key typed again while its
// release still waits in the queue (a busy program, a busy server, or a sender that stamps no
// time) comes out once. This keeps such presses.

// Asks the X server to repeat a held key with presses alone, so that a release followed by a
// press is always a key typed again, and from then on moves such a press 2 ms on as Xlib reads
// it. False without an X11 window or where the server cannot.
bool RepeatHeldKeysWithPressesOnly();

} // namespace os
