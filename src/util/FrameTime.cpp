/*
 * Defines the shared frame start time, zero until first written.
 */
#include "util/FrameTime.h"

double g_frameTime = 0;
