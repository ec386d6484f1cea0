#pragma once

#include "core/WindowParams.h"

namespace gui
{

// What the GUI reads of the runtime core, which sits above it and installs both at start-up:
// the current window, and the reload of every font after a change of the GUI font.
using WindowParamsSource = core::WindowParams (*)();
using FontReloader = void (*)();

// nullptr restores the state before start-up: a default window, and reloads that do nothing.
void SetWindowParamsSource(WindowParamsSource source);
void SetFontReloader(FontReloader reloader);

core::WindowParams GetWindowParams();
void ReloadFonts();

} // namespace gui
