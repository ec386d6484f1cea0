#pragma once

#include "gui/components/AbstractButton.h"

#include <optional>

namespace gui
{

// A button with a state that a click flips: 0 off, 1 on, 2 mixed (several bound values that
// disagree). Its click callbacks run on every change of state, whatever made it.
class AbstractToggleButton : public AbstractButton
{
public:
    enum State
    {
        Off = 0,
        On = 1,
        Mixed = 2,
    };

    AbstractToggleButton();
    ~AbstractToggleButton() override;

    // On becomes off; off and mixed become on. The button stays where it is in its parent.
    void Click() override;
    // With a middle-click state, a middle press over the enabled button sets it.
    void OnKey(const input::KeyEvent& event) override;
    // A new state goes through ApplyState, then the click callbacks run; an equal one does
    // nothing.
    virtual void SetState(int state);
    // Stores the state; derived classes change their look or bound values first.
    virtual void ApplyState(int state);

    int GetState() const { return m_state; }

    std::optional<bool> m_middleClickState;

private:
    int m_state;
};

} // namespace gui
