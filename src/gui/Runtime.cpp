/*
 * Keeps the function pointers through which the GUI calls the layers above it and forwards
 * requests to them, falling back to a harmless default while a pointer is null. Installing again
 * simply replaces the earlier pointer.
 */
#include "gui/Runtime.h"

namespace gui
{

namespace
{

WindowParamsSource s_windowParamsSource = nullptr;
FontReloader s_fontReloader = nullptr;
TranslationCheck s_hasTranslation = nullptr;
Translator s_translate = nullptr;

} // namespace

void SetWindowParamsSource(WindowParamsSource source)
{
    s_windowParamsSource = source;
}

void SetFontReloader(FontReloader reloader)
{
    s_fontReloader = reloader;
}

void SetTranslation(TranslationCheck hasTranslation, Translator translate)
{
    // HasTranslation and Translate each test only their own pointer, so the two have to be
    // installed and cleared together to agree.
    s_hasTranslation = hasTranslation;
    s_translate = translate;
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

bool HasTranslation(const util::String& key)
{
    return s_hasTranslation && s_hasTranslation(key);
}

util::String Translate(const util::String& key)
{
    return s_translate ? s_translate(key) : key;
}

} // namespace gui
