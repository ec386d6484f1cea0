#include "app/widgets/WidgetFactory.h"

#include "app/base/FileNames.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/MenuBar.h"
#include "app/widgets/SelectionMenu.h"
#include "app/widgets/SplashScreen.h"
#include "app/widgets/Window.h"
#include "gui/components/Label.h"
#include "logging/Log.h"
#include "util/Assert.h"

namespace app
{

namespace
{

gui::ComponentPtr ErrorLabel(const util::String& text)
{
    return gui::ComponentPtr(new gui::Label(text, math::Vec4(1, 0.3f, 0.3f, 1)));
}

} // namespace

WidgetFactory::WidgetFactory()
{
    RegisterMaker(WIDGET_SCRIPT_MENU, &MakeScriptMenu, 0);
    RegisterMaker(WIDGET_SELECTION, &MakeSelectionMenu, 0);
    RegisterGrouplessMaker(WIDGET_ABOUT, &MakeAbout, 0);
    RegisterGrouplessMaker(WIDGET_ENTITY_OPTIONS, &MakeContextMenu,
                           Window::NoTitleBar | Window::NotMovable);
}

WidgetFactory::~WidgetFactory() = default;

void WidgetFactory::RegisterMaker(const util::String& id, const WidgetBodyMaker& maker, int flags)
{
    CODE_ASSERT(!HasMaker(id));
    m_makers[id] = Entry{maker, flags};
}

void WidgetFactory::RegisterGrouplessMaker(const util::String& id, const GrouplessMaker& maker,
                                           int flags)
{
    RegisterMaker(
        id, [maker](const GroupPtr&) { return maker(); }, flags);
}

bool WidgetFactory::HasMaker(const util::String& id) const
{
    return m_makers.count(id) != 0;
}

int WidgetFactory::GetFlags(const util::String& id) const
{
    const auto found = m_makers.find(id);
    return found == m_makers.end() ? 0 : found->second.flags;
}

gui::ComponentPtr WidgetFactory::MakeBody(const util::String& id, const GroupPtr& group) const
{
    const auto found = m_makers.find(id);
    if (found == m_makers.end())
        return ErrorLabel("Unknown widget \"" + id + "\"");
    try
    {
        return found->second.maker(group);
    }
    catch (const std::exception& e)
    {
        const util::String text = "Error creating widget \"" + id + "\": " + e.what();
        logging::Log(logging::LOG_ERROR, text);
        return ErrorLabel(text);
    }
}

} // namespace app
