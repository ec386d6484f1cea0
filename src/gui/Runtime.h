#pragma once

#include "core/WindowParams.h"
#include "util/String.h"

namespace gui
{

// What the GUI reads of the layers above it, which install these at start-up: the current
// window and the reload of every font after a change of the GUI font (the runtime core), and
// the texts of the current language (the application shell).
using WindowParamsSource = core::WindowParams (*)();
using FontReloader = void (*)();
using TranslationCheck = bool (*)(const util::String& key);
using Translator = util::String (*)(const util::String& key);

// nullptr restores the state before start-up: a default window, reloads that do nothing, and
// no key with a translation.
void SetWindowParamsSource(WindowParamsSource source);
void SetFontReloader(FontReloader reloader);
void SetTranslation(TranslationCheck hasTranslation, Translator translate);

core::WindowParams GetWindowParams();
void ReloadFonts();
// Whether the current language has its own text for the key.
bool HasTranslation(const util::String& key);
// The key's text in the current language; the key itself until a language is installed.
util::String Translate(const util::String& key);

} // namespace gui
