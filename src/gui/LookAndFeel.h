#pragma once

#include "gui/Border.h"
#include "gui/Font.h"
#include "gui/FontFormater.h"
#include "gui/Forward.h"
#include "math/Vector4.h"
#include "util/Pointee.h"

namespace gui
{

// The toolkit's one shared appearance: the GUI's two colours, read afresh at every request,
// the two fonts and text styles, and the standard borders that components take when they are
// made. Nothing changes after construction; the GUI root releases the instance.
class LookAndFeel : public util::Pointee
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    // Made on first use, after the GUI root, whose construction may already have made it.
    static util::SharedPtr<LookAndFeel> GetInstance();

    // The GUI's "bgColor" and "fgColor" now.
    virtual math::Vec4 GetBackgroundColor() const;
    virtual math::Vec4 GetForegroundColor() const;
    virtual FontProxy GetGUIFont() const { return m_guiFont; }
    // Its colour is "fgColor" as it was when the look and feel was made.
    virtual TextStyle GetTextStyle() const { return m_textStyle; }
    virtual FontProxy GetFixedFont() const { return m_fixedFont; }
    virtual TextStyle GetFixedTextStyle() const { return m_fixedTextStyle; }
    virtual BorderPtr GetSelectorBorder() const { return m_selectorBorder; }
    virtual BorderPtr GetDefaultBorder() const { return m_defaultBorder; }
    virtual BorderPtr GetSelectorBorder2() const { return m_selectorBorder; }
    virtual BorderPtr GetButtonBorder() const { return m_buttonBorder; }
    virtual BorderPtr GetTooltipBorder() const { return m_tooltipBorder; }
    virtual BorderPtr GetWindowBorder() const { return m_windowBorder; }
    virtual BorderPtr GetTitleBarBorder() const { return m_titleBarBorder; }
    virtual BorderPtr GetThinBorder() const { return m_thinBorder; }
    virtual BorderPtr GetTextBoxBorder() const { return m_textBoxBorder; }
    virtual BorderPtr GetSliderBorder() const { return m_sliderBorder; }
    // The box that shows a text tooltip: a read-only text box in the tooltip border, kept out
    // of layouts.
    virtual ComponentPtr MakeTooltip(const util::String& text) const;

    // Empty until first use; the GUI root empties it when it goes.
    static util::SharedPtr<LookAndFeel> s_instance;

private:
    FontProxy m_guiFont;
    FontProxy m_fixedFont;
    TextStyle m_textStyle;
    TextStyle m_fixedTextStyle;
    BorderPtr m_defaultBorder;
    BorderPtr m_selectorBorder;
    BorderPtr m_buttonBorder;
    BorderPtr m_tooltipBorder;
    BorderPtr m_windowBorder;
    BorderPtr m_titleBarBorder;
    BorderPtr m_thinBorder;
    BorderPtr m_textBoxBorder;
    BorderPtr m_sliderBorder;
};

// The loader of the GUI font: the font the language names under "Font", else the GUI's
// "font" setting, from the font directory. A name that would leave that directory gives
// "arial_black".
Font* LoadGUIFont();

} // namespace gui
