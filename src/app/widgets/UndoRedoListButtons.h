#pragma once

#include "app/undo/Action.h"
#include "gui/Forward.h"
#include "gui/components/Button.h"

namespace app
{

// A small arrow that drops down the steps of one undo stack, newest first. The list opens on
// a left press over the arrow; an entry is taken by releasing over it or by a later press on
// it, and takes back or repeats every step down to it. A press elsewhere and every change of
// the history close the list.
class UndoRedoListButtonBase : public gui::Button
{
public:
    UndoRedoListButtonBase();
    ~UndoRedoListButtonBase() override;

    // The button's own handling first; then the open list takes the left button.
    void OnKey(const input::KeyEvent& event) override;
    // Hangs the open list below the button and lights the entries a choice would take.
    void Update(math::real dt) override;

    void CloseList();
    bool IsListOpen() const { return bool(m_list); }
    const gui::ComponentPtr& GetList() const { return m_list; }

protected:
    // A fresh list of the stack's steps.
    virtual gui::ComponentPtr MakeList() = 0;

private:
    void OpenList();
    void PlaceList();
    // The first hovered entry is clicked; whether there was one.
    bool ClickHoveredEntry();

    gui::ComponentPtr m_list;
};

class UndoListButton : public UndoRedoListButtonBase
{
public:
    UndoListButton();
    ~UndoListButton() override;

    // Enabled while there is a step to take back.
    void Update(math::real dt) override;
    // Takes back steps until the chosen one is undone; nothing when it is not on the stack.
    void UndoTo(ActionPtr step);

protected:
    gui::ComponentPtr MakeList() override;
};

class RedoListButton : public UndoRedoListButtonBase
{
public:
    RedoListButton();
    ~RedoListButton() override;

    void Update(math::real dt) override;
    void RedoTo(ActionPtr step);

protected:
    gui::ComponentPtr MakeList() override;
};

using UndoListButtonPtr = util::SharedPtr<UndoListButton>;
using RedoListButtonPtr = util::SharedPtr<RedoListButton>;

} // namespace app
