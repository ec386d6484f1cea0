#include "gui/Runtime.h"

namespace gui
{

namespace
{

WindowParamsSource s_windowParamsSource = nullptr;
FontReloader s_fontReloader = nullptr;

} // namespace

void SetWindowParamsSource(WindowParamsSource source)
{
    s_windowParamsSource = source;
}

void SetFontReloader(FontReloader reloader)
{
    s_fontReloader = reloader;
}

core::WindowParams GetWindowParams()
{
    return s_windowParamsSource ? s_windowParamsSource() : core::WindowParams();
}

void ReloadFonts()
{
    if (s_fontReloader)
        s_fontReloader();
}

} // namespace gui
