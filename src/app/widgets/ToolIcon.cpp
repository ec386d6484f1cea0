#include "app/widgets/ToolIcon.h"

#include "app/base/Language.h"
#include "app/base/Shell.h"
#include "app/base/ShellCallback.h"
#include "app/scene/Group.h"
#include "app/tools/Tools.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/GrayedTextureLoader.h"
#include "app/widgets/OuterFrame.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "input/Key.h"
#include "rendering/Renderer.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;
const float kUnselectedBrightness = 0.6f;
// The container takes exactly the size of its content.
const int kFitContent = 0x10;

// The key's own tooltip text, else the name with the hot key's name, else the name.
util::String ToolTooltip(const util::String& nameKey, int hotKey)
{
    const Language& language = *Language::GetInstance();
    if (language.HasTranslation(nameKey + "_Tooltip"))
        return language.Translate(nameKey + "_Tooltip");
    const util::String name = language.Translate(nameKey);
    if (hotKey == 0)
        return name;
    return name + " (" + input::Key::GetKeyName(hotKey) + ")";
}

} // namespace

ToolIcon::ToolIcon(const gui::RadioGroupPtr& group, const util::String& nameKey,
                   const ToolPtr& tool, const util::String& optionsWidget)
    : AbstractRadioButton(group), m_tool(tool), m_optionsWidget(optionsWidget)
{
    SetBorder(gui::LookAndFeel::GetInstance()->GetSelectorBorder());
    SetLayout(gui::LayoutPtr(new gui::ListLayout(kFitContent, 0)));
    DoLayout();
    const util::String textureName = m_tool->GetName();
    m_texture = gui::LoadIconTexture(textureName);
    m_grayedTexture = GrayedTextureLoader::GetInstance()->Get(textureName);
    m_icon = gui::IconPtr(new gui::Icon(m_texture));
    m_icon->SetSize(math::Vec2(kIconSide, kIconSide));
    AddChild(m_icon);
    SetTooltip(ToolTooltip(nameKey, Tools::GetInstance()->GetHotKey(m_tool)));
    AddCallback(MakeShellCallback(&Shell::CloseMenus));
}

// The selection goes with the icon: handed on, a sibling of a closing toolbar would show its
// options and open the entity menu.
ToolIcon::~ToolIcon()
{
    if (GetGroup()->GetSelected() == this)
        GetGroup()->Select(nullptr);
}

// Follows the switcher: the selected tool's icon acts as if clicked, a lent tool's icon only
// shows itself selected.
void ToolIcon::Update(math::real dt)
{
    AbstractRadioButton::Update(dt);
    const Tools& tools = *Tools::GetInstance();
    if (tools.GetActiveTool() != m_tool || IsSelected())
        return;
    if (tools.GetSelectedTool() == m_tool)
        Click();
    else
        GetGroup()->Select(this);
}

// Held while the callbacks run: closing the menus may drop the toolbar.
void ToolIcon::Click()
{
    const util::LockPtr<AbstractButton> hold(util::WeakPtr<AbstractButton>(this));
    AbstractRadioButton::Click();
    Tools::GetInstance()->SelectTool(m_tool);
    ShowOptions();
}

void ToolIcon::OnSelected()
{
    ShowOptions();
}

// A panel shown stays where it was put.
void ToolIcon::OnDeselected() {}

// The factory is asked first: a stand-in maker may answer an unknown ID with a label of its own.
void ToolIcon::ShowOptions()
{
    if (m_optionsWidget.empty())
        return;
    if (!m_options)
    {
        const WidgetFactory& factory = *WidgetFactory::GetInstance();
        if (factory.HasMaker(m_optionsWidget))
        {
            m_options = factory.MakeBody(m_optionsWidget, GroupPtr());
            if (m_options)
                m_options->ValidateLayout();
        }
        if (!m_options)
            return;
    }
    GetShell().RefreshEntityOptions();
    const ContextMenuPtr menu(ContextMenu::s_current.Get());
    if (menu)
    {
        menu->RemoveAllChildren();
        menu->AddChild(m_options);
    }
}

void ToolIcon::Draw()
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor kept;
    const bool selected = IsSelected();
    const float brightness = selected ? 1.0f : kUnselectedBrightness;
    renderer.SetColor(math::Vec4(brightness, brightness, brightness, kept.Get().w));
    m_icon->SetTexture(selected ? m_texture : m_grayedTexture);
    AbstractRadioButton::Draw();
    if (!selected)
        return;
    const rendering::KeepColor frameKept;
    renderer.SetColor(math::Vec4(1, 1, 1, frameKept.Get().w));
    DrawOuterFrame(*this);
}

} // namespace app
