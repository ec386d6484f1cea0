/*
 * Builds the GUI's shared fonts, text styles and borders and hands out the one instance that holds
 * them. Colours come from the GUI root, which is also asked during construction, so GetInstance
 * brings the root up first. The GUI font has a loader function of its own, which settles the
 * font's name when it runs and checks it before any path is built.
 */
#include "gui/LookAndFeel.h"

#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "gui/components/TextBox.h"
#include "logging/Log.h"
#include "util/FileSystem.h"

namespace gui
{

namespace
{

const char* const kFallbackFont = "arial_black";

util::String FontDir()
{
    return util::FileSystem::GetInstance()->GetFontDir();
}

// Scene scripts can set "GUI.font", and a language file names its own: neither may reach
// files outside the font directory.
bool IsFontDirName(const util::String& name)
{
    // Both kinds of slash are refused on every platform, and so is ".." anywhere in the name, even
    // in "a..b".
    return name.find_first_of("/\\") == util::String::npos && name.find("..") == util::String::npos;
}

} // namespace

util::SharedPtr<LookAndFeel> LookAndFeel::s_instance;

// The fonts are declared before the text styles in the class and so are initialised first; the
// styles are built from them. Swapping the declarations would hand the styles unset fonts.
LookAndFeel::LookAndFeel()
    : m_guiFont(new util::Mentor<Font>(&LoadGUIFont)),
      m_fixedFont(Font::MakeMentor(FontDir() + "fixedsys.raw", FontDir() + "fixedsys.dat")),
      m_textStyle(m_guiFont), m_fixedTextStyle(m_fixedFont)
{
    m_textStyle.color = GetForegroundColor();
    m_fixedTextStyle.color = GetForegroundColor();
    m_buttonBorder = BorderPtr(new FastTextureBorder("gui/4px"));
    // Tooltip, window, text box and slider take the button's border rather than one of their own,
    // while the title bar and the thin border each get a separate one.
    m_tooltipBorder = m_buttonBorder;
    m_windowBorder = m_buttonBorder;
    m_titleBarBorder = BorderPtr(new FastTextureBorder("gui/2px"));
    m_thinBorder = BorderPtr(new FastTextureBorder("gui/2px"));
    m_textBoxBorder = m_buttonBorder;
    m_sliderBorder = m_buttonBorder;
}

LookAndFeel::~LookAndFeel() = default;

ComponentPtr LookAndFeel::MakeTooltip(const util::String& text) const
{
    const TextBoxPtr box(new TextBox(text));
    box->SetEditing(false);
    box->m_editOnClick = false;
    box->SetBorder(GetTooltipBorder());
    box->OnResize();
    box->SetExcludeFromLayout(true);
    return ComponentPtr(box.Get());
}

util::SharedPtr<LookAndFeel> LookAndFeel::GetInstance()
{
    if (!s_instance)
    {
        // The GUI root's own components ask for the look and feel while it is being made:
        // one instance either way.
        GUI::GetInstance();
        if (!s_instance)
            s_instance = util::SharedPtr<LookAndFeel>(new LookAndFeel);
    }
    return s_instance;
}

math::Vec4 LookAndFeel::GetBackgroundColor() const
{
    return GUI::GetInstance()->GetBgColor();
}

math::Vec4 LookAndFeel::GetForegroundColor() const
{
    return GUI::GetInstance()->GetFgColor();
}

Font* LoadGUIFont()
{
    // The language's own font name takes precedence over the GUI's setting, and both pass through
    // the same check below.
    util::String name =
        HasTranslation("Font") ? Translate("Font") : GUI::GetInstance()->GetFontName();
    if (!IsFontDirName(name))
    {
        logging::Log(logging::LOG_WARNING, "The GUI font \"" + name +
                                               "\" is no font of the font directory; \"" +
                                               kFallbackFont + "\" is used");
        name = kFallbackFont;
    }
    // The name is appended as it is, so the directory has to end in a separator. The font then
    // comes from two files of one base name, ".raw" and ".dat".
    const util::String path = FontDir() + name;
    return Font::Load(path + ".raw", path + ".dat");
}

} // namespace gui
