#pragma once

#include "input/InputListener.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "script/Attributes.h"
#include "util/Singleton.h"

namespace gui
{

// The root object of the toolkit, published as "GUI": the GUI-wide settings, each read from
// its attribute at every use, and the mapping between window pixels and GUI units.
class GUI : public input::InputListener, public util::Singleton<GUI>
{
public:
    GUI();
    ~GUI() override;

    // The window in GUI units: its size in pixels divided by the scale.
    math::Vec2 GetSize() const;
    math::Vec2 PixelsToGUI(int x, int y) const;
    // Rounded to the nearest pixel.
    math::Vec2i GUIToPixels(math::real x, math::real y) const;

    // While "penInput" is on, or while the tablet's pen was used a moment ago and its
    // "improveClickTolerance" is on.
    bool IsPenInput() const;
    // Five times "clickTolerance" and three times "clickTimeTolerance" with pen input.
    math::real GetClickTolerance() const;
    math::real GetClickTimeTolerance() const;

    // Window pixels per GUI unit; 1 while "scale" holds no finite number above 0.
    math::real GetScale() const;
    bool IsCursorOn() const { return m_cursor.Get(); }
    bool IsOSCursorForced() const { return m_forceOSCursor.Get(); }
    util::String GetFontName() const { return m_font.Get(); }
    bool AreFontsCrisp() const { return m_crispFonts.Get(); }
    math::real GetCrispFontFactor() const { return m_crispFontFactor.Get(); }
    bool IsFontShadowOn() const { return m_fontShadow.Get(); }
    math::Vec2 GetFontShadowOffset() const { return m_fontShadowOffset.Get(); }
    bool AreTooltipsOn() const { return m_tooltips.Get(); }
    math::Vec4 GetBgColor() const { return m_bgColor.Get(); }
    math::Vec4 GetFgColor() const { return m_fgColor.Get(); }
    math::real GetOpacity() const { return m_opacity.Get(); }

    // After every creation of the window, with its size in pixels.
    void OnScreenResize(int width, int height);

    // Change callbacks of "scale" and "penInput"; pen input switches tooltips off.
    void OnScaleChanged();
    void OnPenInputChanged();

    // "tooltips" comes last, after "penInput", which switches it.
    script::CodeBlockPtr ToCodeBlock() const override;

private:
    void OnFontChanged();

    script::AttribHandle<math::real> m_clickTolerance;
    script::AttribHandle<math::real> m_clickTimeTolerance;
    script::AttribHandle<bool> m_cursor;
    script::AttribHandle<bool> m_forceOSCursor;
    script::AttribHandle<util::String> m_font;
    script::AttribHandle<bool> m_crispFonts;
    script::AttribHandle<math::real> m_crispFontFactor;
    script::AttribHandle<bool> m_fontShadow;
    script::AttribHandle<math::Vec2> m_fontShadowOffset;
    script::AttribHandle<bool> m_tooltips;
    script::AttribHandle<bool> m_penInput;
    script::AttribHandle<math::Vec4> m_bgColor;
    script::AttribHandle<math::Vec4> m_fgColor;
    script::AttribHandle<math::real> m_scale;
    script::AttribHandle<math::real> m_opacity;
};

} // namespace gui
