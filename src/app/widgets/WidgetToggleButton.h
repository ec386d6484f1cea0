#pragma once

#include "gui/Forward.h"
#include "gui/components/AbstractToggleButton.h"
#include "gui/components/Button.h"
#include "util/String.h"

#include <boost/function.hpp>

namespace app
{

class Widget;
using WidgetPtr = util::SharedPtr<Widget>;

// Puts a widget that has just been made where it belongs, before it joins the GUI.
using WidgetPlacement = boost::function<void(const WidgetPtr&)>;

// A menu-bar entry that opens the widget window of its identifier, or closes the open one.
// Drawn at half brightness while that window is open.
class WidgetToggleButton : public gui::Button
{
public:
    // An empty icon name shows no icon.
    WidgetToggleButton(const util::String& titleKey, const util::String& widgetID,
                       const util::String& buttonKey, const WidgetPlacement& placement,
                       const util::String& icon);
    ~WidgetToggleButton() override;

    void Draw() override;
    // Brought to front and the callbacks fired, then the open window removed or a new one
    // opened.
    void Click() override;
    // The menus closed, the windows shown, a new widget placed and added, whether or not one
    // is open already. An empty placement throws before the widget is added.
    void OpenWidget();

    const util::String& GetWidgetID() const { return m_widgetID; }

private:
    util::String m_titleKey;
    util::String m_widgetID;
    WidgetPlacement m_placement;
};

using WidgetToggleButtonPtr = util::SharedPtr<WidgetToggleButton>;

// Hides or shows the layer of widget windows, and follows that layer whoever changes it. Its
// label says what a click does, red while the windows are hidden; the button fits the label.
class WidgetVisibilityButton : public gui::AbstractToggleButton
{
public:
    WidgetVisibilityButton();
    ~WidgetVisibilityButton() override;

    void Draw() override;
    // State 1 while the layer is shown, 0 while hidden.
    void Update(math::real dt) override;
    // A new state shows or hides the layer, then the label follows.
    void SetState(int state) override;

private:
    gui::LabelPtr m_label;
};

} // namespace app
