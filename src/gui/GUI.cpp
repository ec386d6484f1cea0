#include "gui/GUI.h"

#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "input/Input.h"
#include "input/Tablet.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "script/Expressions.h"
#include "util/Callback.h"
#include "util/LexCast.h"

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

// Configuration files and scene scripts can write any number into "scale", and every GUI
// position is divided by it.
bool IsUsableScale(math::real scale)
{
    return math::IsFinite(scale) && scale > 0;
}

// NaN and positions beyond the int range would make the conversion undefined.
int RoundToPixel(math::real pixels)
{
    const math::real rounded = std::floor(pixels + 0.5f);
    if (std::isnan(rounded))
        return 0;
    // The largest float below 2^31, and -2^31.
    return int(std::clamp(rounded, -2147483648.0f, 2147483520.0f));
}

} // namespace

GUI::GUI()
    : InputListener(50), m_clickTolerance(script::CreateAttrib(this, "clickTolerance", 5.0f)),
      m_clickTimeTolerance(script::CreateAttrib(this, "clickTimeTolerance", 0.3f)),
      m_cursor(script::CreateAttrib(this, "cursor", true)),
      m_forceOSCursor(script::CreateAttrib(this, "forceOSCursor", false)),
      m_font(script::CreateAttrib(this, "font", util::String("arial_black"))),
      m_crispFonts(script::CreateAttrib(this, "crispFonts", false)),
      m_crispFontFactor(script::CreateAttrib(this, "crispFontFactor", 0.5f)),
      m_fontShadow(script::CreateAttrib(this, "fontShadow", true)),
      m_fontShadowOffset(
          script::CreateAttrib(this, "fontShadowOffset", math::Vec2(0.125f, 0.125f))),
      m_tooltips(script::CreateAttrib(this, "tooltips", true)),
      m_penInput(script::CreateAttrib(this, "penInput", false)),
      m_bgColor(script::CreateAttrib(this, "bgColor", math::Vec4(0.2f, 0.2f, 0.2f, 1))),
      m_fgColor(script::CreateAttrib(this, "fgColor", math::Vec4(1, 1, 1, 1))),
      m_scale(script::CreateAttrib(this, "scale", 1.0f)),
      m_opacity(script::CreateAttrib(this, "opacity", 0.8f))
{
    SetReflectedName("GUI");
    m_font->AddCallback(util::MakeCallback(&GUI::OnFontChanged, this));
    // The input service serves higher priorities first: the GUI sees every event before
    // the components do.
    SetPriority(99);
    input::Input::GetInstance()->Add(this);
    m_scale->AddCallback(util::MakeCallback(&GUI::OnScaleChanged, this));
    m_penInput->AddCallback(util::MakeCallback(&GUI::OnPenInputChanged, this));
    ReleaseAtExit();
}

GUI::~GUI()
{
    // Components that still hold its borders and fonts keep those alive themselves.
    LookAndFeel::s_instance = nullptr;
}

math::Vec2 GUI::GetSize() const
{
    const core::WindowParams window = GetWindowParams();
    return PixelsToGUI(window.resolution.x, window.resolution.y);
}

math::Vec2 GUI::PixelsToGUI(int x, int y) const
{
    const math::real scale = GetScale();
    return math::Vec2(math::real(x) / scale, math::real(y) / scale);
}

math::Vec2i GUI::GUIToPixels(math::real x, math::real y) const
{
    const math::real scale = GetScale();
    return math::Vec2i(RoundToPixel(x * scale), RoundToPixel(y * scale));
}

// Without the setting, a pen used a moment ago counts while the tablet lets it.
bool GUI::IsPenInput() const
{
    if (m_penInput.Get())
        return true;
    input::Tablet* tablet = input::Tablet::GetInstance();
    return tablet->HasTablet() && tablet->IsClickToleranceImproved() && tablet->IsPenRecent();
}

math::real GUI::GetClickTolerance() const
{
    return m_clickTolerance.Get() * (IsPenInput() ? 5 : 1);
}

math::real GUI::GetClickTimeTolerance() const
{
    return m_clickTimeTolerance.Get() * (IsPenInput() ? 3 : 1);
}

math::real GUI::GetScale() const
{
    const math::real scale = m_scale.Get();
    return IsUsableScale(scale) ? scale : 1;
}

// The GUI's size follows the window through GetSize; a component tree sized from it has
// nothing to lay out while there is none.
void GUI::OnScreenResize(int, int) {}

void GUI::OnScaleChanged()
{
    const math::real scale = m_scale.Get();
    if (!IsUsableScale(scale))
        logging::Log(logging::LOG_WARNING, "GUI.scale " + util::ToString(scale) +
                                               " is no finite number above 0; 1 is used");
    const math::Vec2i window = GetWindowParams().resolution;
    OnScreenResize(window.x, window.y);
}

void GUI::OnPenInputChanged()
{
    m_tooltips = !m_penInput.Get();
}

// A configuration is run in the order it was written: with "tooltips" set after "penInput",
// a user's choice of tooltips under pen input reads back.
script::CodeBlockPtr GUI::ToCodeBlock() const
{
    const script::CodeBlockPtr members = InputListener::ToCodeBlock();
    if (!members)
        return members;
    const script::CodeBlockPtr ordered(new script::CodeBlock());
    script::ExpressionPtr tooltips;
    for (const script::ExpressionPtr& statement : members->GetStatements())
    {
        const auto* assignment = dynamic_cast<const script::Assignment*>(statement.Get());
        if (assignment && assignment->GetIdentifier()->GetName() == m_tooltips->GetName())
            tooltips = statement;
        else
            ordered->AddStatement(statement);
    }
    if (tooltips)
        ordered->AddStatement(tooltips);
    return ordered;
}

void GUI::OnFontChanged()
{
    ReloadFonts();
}

} // namespace gui
