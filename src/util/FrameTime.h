#pragma once

// Start time of the current frame in seconds (the tick count / 1000). The main loop writes it
// once at the start of every frame; resource handles stamp their last use with it.
extern double g_frameTime;
