#include "app/widgets/UndoRedoListButtons.h"

#include "app/base/Language.h"
#include "app/undo/Undoer.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Icon.h"
#include "input/Key.h"
#include "input/KeyEvent.h"

#include <algorithm>

namespace app
{

namespace
{

const math::TVector4<float> kTaken(1, 1, 1, 1);
const math::TVector4<float> kKept(0.5f, 0.5f, 0.5f, 1);

using StepMethod = void (Undoer::*)();

// One entry per step, the newest on top, each choosing its step through the list button.
template <class ListButton>
gui::ComponentPtr MakeStepList(const ActionStack& stack, const char* prefixKey,
                               void (ListButton::*choose)(ActionPtr), ListButton* owner)
{
    const gui::ComponentPtr list(new gui::Component(gui::LayoutPtr(new gui::ListLayout(1, 0))));
    const Language& language = *Language::GetInstance();
    const util::String prefix = language.Translate(prefixKey) + " ";
    for (auto step = stack.rbegin(); step != stack.rend(); ++step)
        list->AddChild(
            gui::ComponentPtr(new gui::Button(prefix + language.Translate((*step)->GetName()),
                                              util::MakeCallback(choose, owner, *step))));
    return list;
}

// Moves steps off the stack until the chosen one has moved. A step no longer on the stack
// (trimmed unreported after a lower "maxUndo") moves nothing, rather than every step. At most
// the steps there are now move, whatever a step itself records on the way.
void MoveDownTo(const ActionPtr& chosen, const ActionStack& stack, StepMethod move)
{
    if (!chosen || std::find(stack.begin(), stack.end(), chosen) == stack.end())
        return;
    Undoer& undoer = *Undoer::GetInstance();
    for (size_t left = stack.size(); left > 0 && !stack.empty(); --left)
    {
        const ActionPtr top = stack.back();
        (undoer.*move)();
        if (top == chosen)
            return;
    }
}

} // namespace

UndoRedoListButtonBase::UndoRedoListButtonBase()
{
    SetLayout(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0)));
    DoLayout();
    AddChild(gui::ComponentPtr(new gui::Icon("down_arrow")));
    Undoer::GetInstance()->GetChangeCallbacks().Add(
        util::MakeCallback(&UndoRedoListButtonBase::CloseList, this));
}

UndoRedoListButtonBase::~UndoRedoListButtonBase() = default;

void UndoRedoListButtonBase::CloseList()
{
    if (!m_list)
        return;
    const gui::ComponentPtr list = m_list;
    m_list = gui::ComponentPtr();
    RemoveChild(list);
}

// The list opens on a press whatever the enabled flag, so that an empty history still shows
// its (empty) list.
void UndoRedoListButtonBase::OnKey(const input::KeyEvent& event)
{
    gui::Button::OnKey(event);
    if (event.handled || event.key != input::Key::MOUSE_LEFT)
        return;
    if (!m_list)
    {
        if (event.pressed && IsMouseOver())
        {
            OpenList();
            event.SetHandled(true);
        }
        return;
    }
    if (m_list->IsHovered())
    {
        if (ClickHoveredEntry())
        {
            CloseList();
            event.SetHandled(true);
        }
        return;
    }
    // A release outside keeps the list, so that a press on the arrow and a release beside it
    // leave it open for a later choice.
    if (event.pressed)
    {
        CloseList();
        event.SetHandled(true);
    }
}

void UndoRedoListButtonBase::OpenList()
{
    BringToFront();
    m_list = MakeList();
    m_list->SetBorder(gui::LookAndFeel::GetInstance()->GetWindowBorder());
    m_list->OnResize();
    m_list->SetExcludeFromLayout(true);
    AddChild(m_list);
    PlaceList();
}

// Just below the button's outer box as the border's insets count it.
void UndoRedoListButtonBase::PlaceList()
{
    const gui::BorderPtr& border = GetBorder();
    const math::real insets = border ? border->GetTop() + border->GetBottom() : 0;
    m_list->SetPosition(math::Vec2(0, GetSize().y + insets));
}

// The click holds the entry and the list while it runs; a change of the history it makes
// closes the list already.
bool UndoRedoListButtonBase::ClickHoveredEntry()
{
    const gui::ComponentList entries = m_list->GetChildren();
    for (const gui::ComponentPtr& entry : entries)
    {
        if (!entry->IsHovered())
            continue;
        if (const auto button = util::SharedPtrDynamicCast<gui::AbstractButton>(entry))
        {
            button->Click();
            return true;
        }
    }
    return false;
}

void UndoRedoListButtonBase::Update(math::real dt)
{
    gui::Button::Update(dt);
    if (!m_list)
        return;
    PlaceList();
    const gui::ComponentList& entries = m_list->GetChildren();
    size_t lit = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i]->IsHovered())
            lit = i + 1;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i]->SetColor(i < lit ? kTaken : kKept);
}

UndoListButton::UndoListButton() = default;

UndoListButton::~UndoListButton() = default;

void UndoListButton::Update(math::real dt)
{
    UndoRedoListButtonBase::Update(dt);
    m_enabled = bool(Undoer::GetInstance()->GetUndoTop());
}

void UndoListButton::UndoTo(ActionPtr step)
{
    MoveDownTo(step, Undoer::GetInstance()->GetUndoStack(), &Undoer::Undo);
}

gui::ComponentPtr UndoListButton::MakeList()
{
    return MakeStepList(Undoer::GetInstance()->GetUndoStack(), "Undo", &UndoListButton::UndoTo,
                        this);
}

RedoListButton::RedoListButton() = default;

RedoListButton::~RedoListButton() = default;

void RedoListButton::Update(math::real dt)
{
    UndoRedoListButtonBase::Update(dt);
    m_enabled = bool(Undoer::GetInstance()->GetRedoTop());
}

void RedoListButton::RedoTo(ActionPtr step)
{
    MoveDownTo(step, Undoer::GetInstance()->GetRedoStack(), &Undoer::Redo);
}

gui::ComponentPtr RedoListButton::MakeList()
{
    return MakeStepList(Undoer::GetInstance()->GetRedoStack(), "Redo", &RedoListButton::RedoTo,
                        this);
}

} // namespace app
