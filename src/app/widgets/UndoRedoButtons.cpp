#include "app/widgets/UndoRedoButtons.h"

#include "app/base/Language.h"
#include "app/undo/Undoer.h"
#include "gui/Layout.h"
#include "gui/components/Icon.h"
#include "rendering/Renderer.h"

namespace app
{

namespace
{

const math::real kIconSide = 32;
const float kDisabledShade = 0.4f;

// The head key alone without a step, else the head and the step's name on a second line.
void ShowStep(UndoRedoBase& button, const char* head, const ActionPtr& step)
{
    const Language& language = *Language::GetInstance();
    util::String text = language.Translate(head);
    if (step)
        text += "\n" + language.Translate(step->GetName());
    button.SetTooltip(text);
    button.m_enabled = bool(step);
}

} // namespace

UndoRedoBase::UndoRedoBase(const util::String& iconName)
{
    SetLayout(gui::LayoutPtr(new gui::ListLayout(0, 0)));
    DoLayout();
    const gui::IconPtr icon(new gui::Icon(iconName));
    icon->SetSize(math::Vec2(kIconSide, kIconSide));
    AddChild(icon);
    Undoer::GetInstance()->GetChangeCallbacks().Add(
        util::MakeCallback(&UndoRedoBase::UpdateState, this));
    m_enabled = false;
}

UndoRedoBase::~UndoRedoBase() = default;

void UndoRedoBase::Draw()
{
    const rendering::KeepColor kept;
    if (!m_enabled)
    {
        const math::TVector4<float>& c = kept.Get();
        rendering::Renderer::GetInstance()->SetColor(math::TVector4<float>(
            c.x * kDisabledShade, c.y * kDisabledShade, c.z * kDisabledShade, c.w));
    }
    Button::Draw();
}

// A NaN request fails the comparison and passes as it is.
void UndoRedoBase::SetSize(const math::Vec2& size)
{
    const math::real present = GetSize().x;
    const math::real width = size.x < present ? present : size.x;
    Button::SetSize(math::Vec2(width, size.y));
}

UndoButton::UndoButton() : UndoRedoBase("backward") {}

UndoButton::~UndoButton() = default;

// The undo system does nothing on an empty stack, so the button tests nothing itself; it is
// not touched after its click callbacks, which may drop it.
void UndoButton::Click()
{
    UndoRedoBase::Click();
    Undoer::GetInstance()->Undo();
}

void UndoButton::UpdateState()
{
    ShowStep(*this, "Undo", Undoer::GetInstance()->GetUndoTop());
}

RedoButton::RedoButton() : UndoRedoBase("forward") {}

RedoButton::~RedoButton() = default;

void RedoButton::Click()
{
    UndoRedoBase::Click();
    Undoer::GetInstance()->Redo();
}

void RedoButton::UpdateState()
{
    ShowStep(*this, "Redo", Undoer::GetInstance()->GetRedoTop());
}

} // namespace app
