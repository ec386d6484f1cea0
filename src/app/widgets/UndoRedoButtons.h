#pragma once

#include "gui/components/Button.h"
#include "util/String.h"

namespace app
{

// An icon button that takes back or repeats the newest step of the undo history. Its tooltip
// names that step and it is drawn dimmed and inert while there is none; it follows the history
// through the undo system's change callbacks.
class UndoRedoBase : public gui::Button
{
public:
    // A 32 x 32 icon of the texture; disabled and without a tooltip until UpdateState.
    explicit UndoRedoBase(const util::String& iconName);
    ~UndoRedoBase() override;

    // A disabled button at 0.4 of the colour around it, which the button drawing halves again.
    void Draw() override;
    // Never narrower than it is; the height as asked.
    void SetSize(const math::Vec2& size) override;
    // Tooltip and enabled flag from the top of the matching stack.
    virtual void UpdateState() = 0;
};

class UndoButton : public UndoRedoBase
{
public:
    UndoButton();
    ~UndoButton() override;

    void Click() override;
    void UpdateState() override;
};

class RedoButton : public UndoRedoBase
{
public:
    RedoButton();
    ~RedoButton() override;

    void Click() override;
    void UpdateState() override;
};

using UndoButtonPtr = util::SharedPtr<UndoButton>;
using RedoButtonPtr = util::SharedPtr<RedoButton>;

} // namespace app
