/*
 * Builds the File window's column of commands and the language list, and holds the actions their
 * buttons run. MakeFileMenu reads the settings and the web addresses once, while the page actions
 * read their address again when clicked and add the query made at that moment. Commands act
 * through callbacks bound to the scene, its camera or the shell, or through the plain functions
 * below. Windows are found and removed by widget ID, so the actions need no pointer to the window
 * they close or toggle.
 */
#include "app/widgets/FileMenu.h"

#include "app/base/FileNames.h"
#include "app/base/Language.h"
#include "app/base/Meta.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/base/ShellCallback.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/ControlMakers.h"
#include "app/widgets/Dialogs.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Menu.h"
#include "app/widgets/Saving.h"
#include "app/widgets/WebPages.h"
#include "app/widgets/Widget.h"
#include "core/Subsystem.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Label.h"
#include "gui/components/TextBox.h"
#include "os/OS.h"
#include "rendering/GL.h"
#include "rendering/TextureManager.h"
#include "script/TypedAttributes.h"
#include "util/FileSystem.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
const math::Vec4 kRed(1, 0, 0, 1);
const math::real kFlagHeight = 16;
// Caps a flag's width in FlagWidth, and every language entry is given it as well.
const math::real kFlagColumn = 32;
// RGBA, mipmapped, repeating, every filter linear.
const rendering::Texture::ImageType kFlagType = {GL_RGBA, true, {0, 0, 1, 1, 1}};
const util::String kLanguageEnding = ".cfg";

util::String Translate(const util::String& key)
{
    return Language::GetInstance()->Translate(key);
}

// The icon's width for a flag of w x h pixels at the entries' height.
math::real FlagWidth(const rendering::TexturePtr& texture)
{
    // Without a usable texture, or with a height of zero that the division below cannot take, the
    // icon is a square of the entry's height.
    if (!texture || texture->GetHeight() == 0)
        return kFlagHeight;
    // A 48 x 32 flag becomes 16 * 48 / 32 = 24 wide; a 128 x 32 one would be 64 and is cut to 32.
    const math::real width =
        kFlagHeight * math::real(texture->GetWidth()) / math::real(texture->GetHeight());
    return std::min(width, kFlagColumn);
}

// The runtime core is asked when the entry is clicked: making the menu must not make it.
void RequestExit()
{
    core::Subsystem::GetInstance()->Exit();
}

// An empty address opens nothing, yet the menus still close. The query is made at the click, so it
// carries the language in use then.
void OpenPage(const util::String& address)
{
    if (!address.empty())
        os::OpenURL(address + MakeWebQuery());
    GetShell().CloseMenus();
}

// Removes the open widget of the ID at once; whether there was one.
bool RemoveWidget(const util::String& widgetID)
{
    Shell& shell = GetShell();
    // Holding the pointer here keeps the widget alive until the shell has finished removing it.
    const WidgetPtr open = shell.FindWidget(widgetID);
    if (!open)
        return false;
    shell.RemoveWindow(gui::ComponentPtr(open.Get()));
    return true;
}

} // namespace

gui::ComponentPtr MakeFileMenu(const GroupPtr&)
{
    const Settings& settings = GetSettings();
    const int level = settings.GetLevel();
    const bool trapped = settings.IsUserTrapped();
    const WebPages& pages = GetWebPages();
    Scene& scene = *Scene::GetInstance();
    const gui::ComponentPtr body(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    // Wraps a plain function as a callback with the body as its object; entries acting on the
    // scene, the camera or the shell bind those instead.
    const auto owned = [&body](void (*action)())
    { return util::CallbackPtr(new util::Callback(action, body.Get())); };

    std::vector<util::SharedPtr<gui::AbstractButton>> entries;
    // Makes an entry only when it is shown. The closing callback goes onto entries.back(), so it
    // relies on AddIconButtonToList having just appended the button there, and it is added after
    // the entry's own action.
    const auto add = [&](bool shown, const char* icon, const char* key,
                         const util::CallbackPtr& action, const char* suffix = "",
                         const math::Vec4& colour = kWhite)
    {
        if (!shown)
            return;
        AddIconButtonToList(entries, icon, key, action, suffix, colour);
        entries.back()->AddCallback(owned(&CloseFileWidget));
    };
    add(true, "save", "SaveSceneButton", owned(&ShowSaveDialog), "...");
    add(true, "open", "LoadSceneButton", owned(&ShowLoadSceneDialog), "...");
    add(true, "clear", "ClearScene", util::MakeCallback(&Scene::Clear, &scene));
    add(true, "new", "NewScene", util::MakeCallback(&Scene::New, &scene));
    add(true, "erasewater", "EraseWater", MakeShellCallback(&Shell::EraseWater));
    // Pushed directly and not through add, which would attach CloseFileWidget and take away the
    // window this list opens beside. The list is built here, so the language directory is read
    // whenever the menu is made at level 2 or above, even if the entry is never clicked.
    if (level >= 2)
        entries.push_back(util::SharedPtr<gui::AbstractButton>(
            new Menu("blank", Translate("ChangeLanguage"), MakeLanguageMenu(), PopupMaker())));
    add(level >= 2, "zoom2scene", "ZoomToScene", util::MakeCallback(&Scene::FitCamera, &scene));
    add(level >= 2, "center", "ResetView", util::MakeCallback(&Camera::Reset, &scene.GetCamera()));
    add(level >= 3, "info", "InfoButton", owned(&ToggleSimInfo));
    add(!trapped, "fullscreen", "ToggleFullscreen", MakeShellCallback(&Shell::SetWindowMode));
    // Page entries appear only with an address, since OpenPage would do nothing but close the
    // menus for an empty one.
    add(!trapped && !pages.findMoreScenes.empty(), "url", "FindMoreScenes",
        owned(&OpenFindMoreScenesPage), "...");
    add(!trapped && !pages.update.empty(), "url", "CheckForUpdates", owned(&OpenUpdatePage), "...");
    add(!trapped && !pages.product.empty(), "url", "BuyProduct", owned(&OpenProductPage), "...");
    add(!trapped, "exit", "Exit", owned(&RequestExit), "", kRed);
    for (const util::SharedPtr<gui::AbstractButton>& entry : entries)
        body->AddChild(entry);
    return body;
}

gui::ComponentPtr MakeLanguageMenu()
{
    const gui::ComponentPtr list(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    list->SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    const util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String dir = files.GetLanguageDir();
    Shell& shell = GetShell();
    for (const util::String& file : files.GetFiles(dir, "*" + kLanguageEnding))
    {
        // "*" needs a character: a file named ".cfg" alone names no language.
        if (file.size() <= kLanguageEnding.size())
            continue;
        // "de.cfg" has 6 characters and the ending 4, which leaves "de". That name is the label,
        // the flag's file name in the same directory and the value stored as the language.
        const util::String name = file.substr(0, file.size() - kLanguageEnding.size());
        const rendering::TextureProxy flag =
            rendering::TextureManager::GetInstance()->Load(dir + name, kFlagType);
        const math::real width = FlagWidth(rendering::UsableTexture(flag));
        // The name is captured by value because the callback outlives this pass of the loop.
        const util::CallbackPtr choose(new util::Callback(
            [name] { GetSettings().GetLanguageAttrib()->Set(name); }, &shell.GetAppObject()));
        const IconButtonPtr entry(
            new IconButton(flag, name, choose, width, kFlagHeight, kFlagColumn));
        entry->AddCallback(MakeShellCallback(&Shell::CloseMenus));
        list->AddChild(entry);
    }
    list->AddChild(gui::ComponentPtr(new gui::Label(Translate("MoreTranslations"), kWhite)));
    return list;
}

// Works byte by byte, so a character of several bytes gives one "%XX" for each: "é" in UTF-8 is C3
// A9 and becomes "%C3%A9". Text already encoded is encoded again, "%" turning into "%25".
util::String PercentEncode(const util::String& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    util::String encoded;
    for (const char c : text)
    {
        // Where char is signed, bytes from 128 up are negative, and the shift below would index
        // kHex out of range.
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved)
        {
            encoded += c;
            continue;
        }
        // The high four bits come first, then the low four: a space, 32, gives 2 and 0, hence
        // "%20".
        encoded += '%';
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 15];
    }
    return encoded;
}

// Each value encoded: a language named "a&b" would otherwise end the query early.
util::String MakeWebQuery()
{
    return "?os=" + PercentEncode(os::GetPlatformName()) +
           "&version=" + PercentEncode(Meta::GetInstance()->GetVersion()) +
           "&language=" + PercentEncode(Language::GetInstance()->GetName());
}

void OpenFindMoreScenesPage()
{
    OpenPage(GetWebPages().findMoreScenes);
}

void OpenUpdatePage()
{
    OpenPage(GetWebPages().update);
}

void OpenProductPage()
{
    OpenPage(GetWebPages().product);
}

// One copy of the shipped addresses, made at the first call. The reference is writable: a change
// made through it affects which entries later menus show and what the page actions open.
WebPages& GetWebPages()
{
    static WebPages pages = kShippedWebPages;
    return pages;
}

// The result of RemoveWidget decides the toggle: true means the window was open and is now gone,
// so none is made.
void ToggleSimInfo()
{
    if (RemoveWidget(WIDGET_SIM_INFO))
        return;
    const WidgetPtr info = Widget::CreateTranslated("InfoTitle", WIDGET_SIM_INFO, GroupPtr());
    info->SetPosition(math::Vec2(0, 92));
    GetShell().AddWindow(info);
}

// The result is ignored, since a window already gone is no error here.
void CloseFileWidget()
{
    RemoveWidget(WIDGET_FILE);
}

util::SharedPtr<gui::TextBox> MakeAboutTextBox()
{
    const util::SharedPtr<gui::TextBox> box(
        new gui::TextBox(Language::GetInstance()->GetAboutText()));
    MakeReadOnly(*box);
    return box;
}

} // namespace app
