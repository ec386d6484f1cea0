#pragma once

#include "gui/Component.h"

#include <cstdint>
#include <set>

namespace gui
{

// The base of every clickable control: a left click over it or one of its hot keys clicks
// it, which brings it to the front and calls its click callbacks. Drawn dimmed while
// disabled, and framed while the pointer is over it.
class AbstractButton : public Component
{
public:
    AbstractButton();
    ~AbstractButton() override;

    // Null callbacks are a coding error.
    void AddCallback(const util::CallbackPtr& c);
    virtual void Click();

    // The children first; then hot keys and, with click-on-press, left presses click.
    void OnKey(const input::KeyEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void Draw() override;

    // From a left press over the enabled button until the left button is let go anywhere.
    bool IsPressed() const { return m_pressed; }

    // Pressed without alt, ctrl or shift, these click the enabled button.
    std::set<int32_t> m_hotKeys;
    // A left press clicks at once, and the click that follows does nothing.
    bool m_clickOnPress;
    bool m_enabled;

protected:
    // Called by every click; toggle buttons also call them on each change of state.
    util::CallbackSet m_clickCallbacks;

private:
    void DrawHoverFrame();

    bool m_pressed;
};

using AbstractButtonPtr = util::SharedPtr<AbstractButton>;

} // namespace gui
