#include "app/widgets/InputSelectors.h"

#include "app/base/Language.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/widgets/Tooltip.h"
#include "gui/Layout.h"
#include "gui/LookAndFeel.h"
#include "input/ButtonInput.h"
#include "input/DirInput.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"

#include <SDL_keysym.h>

#include <algorithm>

namespace app
{

namespace
{

const math::Vec4 kWhite(1, 1, 1, 1);
// Ahead of the GUI (99), so that a key being demonstrated reaches nothing else first.
const int kButtonSelectorPriority = 101;

// The four keys of a direction, in the order up, right, down, left.
struct KeyGroup
{
    int up, right, down, left;
};

const KeyGroup kKeyGroups[] = {
    {SDLK_UP, SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT},
    {'w', 'd', 's', 'a'},
    {'t', 'h', 'g', 'f'},
    {'i', 'l', 'k', 'j'},
    {SDLK_HOME, SDLK_PAGEDOWN, SDLK_END, SDLK_DELETE},
    {SDLK_KP8, SDLK_KP6, SDLK_KP5, SDLK_KP4},
};

util::String Translate(const char* key)
{
    return Language::GetInstance()->Translate(key);
}

// The whole group of the key or the hat of a joystick direction; null for any other key and
// for a hat of a joystick that is not open.
input::DirInputPtr MakeKeyInput(int key)
{
    for (const KeyGroup& group : kKeyGroups)
        if (key == group.up || key == group.right || key == group.down || key == group.left)
            return input::DirInputPtr(
                new input::KeyDirInput(group.up, group.right, group.down, group.left));
    if (!input::Key::IsJoystickHatKey(key))
        return input::DirInputPtr();
    const input::JoystickPtr joystick =
        input::Input::GetInstance()->GetJoystick(input::Key::GetJoystickIndex(key));
    if (!joystick)
        return input::DirInputPtr();
    return input::DirInputPtr(new input::JoyHatInput(joystick, input::Key::GetJoystickHat(key)));
}

util::String ControllerText(const FiniteGeomEntity& entity)
{
    return entity.m_forceController ? entity.m_forceController->ToString() : util::String();
}

bool IsMouseButton(int key)
{
    return key >= input::Key::MOUSE_LEFT && key <= input::Key::MOUSE_RIGHT;
}

// 0 or 1 when every chord has that toggle flag, else mixed; mixed for none.
int CommonToggleState(const ChordList& chords)
{
    if (chords.empty())
        return gui::AbstractToggleButton::Mixed;
    const bool toggle = chords.front()->IsToggle();
    for (const input::ButtonInput* chord : chords)
        if (chord->IsToggle() != toggle)
            return gui::AbstractToggleButton::Mixed;
    return toggle ? gui::AbstractToggleButton::On : gui::AbstractToggleButton::Off;
}

} // namespace

// ---- DirSelector ----

DirSelector::DirSelector(const std::vector<FiniteGeomEntityPtr>& entities)
    : gui::Label(util::String(), kWhite), m_entities(entities), m_capturing(false)
{
    UpdateText();
    SetTranslatedTooltip(*this, "DirSelector");
}

DirSelector::~DirSelector() = default;

void DirSelector::OnKey(const input::KeyEvent& event)
{
    gui::Label::OnKey(event);
    if (event.handled || !m_capturing || !event.pressed)
        return;
    const input::DirInputPtr controller = MakeKeyInput(event.key);
    if (controller)
        Choose(controller, event);
}

void DirSelector::OnClick(const input::ClickEvent& event)
{
    gui::Label::OnClick(event);
    if (event.handled || !IsMouseOver())
        return;
    if (event.key == input::Key::MOUSE_LEFT)
    {
        m_capturing = true;
        event.SetHandled(true);
        ShowText(Translate("DirSelector_ChooseInput"), true);
    }
    else if (event.key == input::Key::MOUSE_MIDDLE)
    {
        m_capturing = false;
        for (const FiniteGeomEntityPtr& entity : m_entities)
            entity->m_forceController = input::DirInputPtr();
        ShowText(Translate("DirSelector_NoneSelected"), true);
    }
}

// Any motion at all picks the axis and its partner: 0 and 1, 2 and 3, and so on.
void DirSelector::OnJoyAxis(const input::JoyAxisEvent& event)
{
    gui::Label::OnJoyAxis(event);
    if (!m_capturing || !event.joystick)
        return;
    Choose(input::DirInputPtr(
               new input::JoyAxisInput(event.joystick, event.axis & ~1, event.axis | 1)),
           event);
}

void DirSelector::UpdateText()
{
    const util::String reference =
        m_entities.empty() ? util::String() : ControllerText(*m_entities.front());
    for (const FiniteGeomEntityPtr& entity : m_entities)
        if (ControllerText(*entity) != reference)
            return ShowText("?", true);
    if (!reference.empty())
        ShowText(reference, false);
    else
        ShowText(Translate("DirSelector_NoneSelected"), true);
}

// Every entity gets the one object.
void DirSelector::Choose(const input::DirInputPtr& controller, const input::GeneralEvent& event)
{
    for (const FiniteGeomEntityPtr& entity : m_entities)
        entity->m_forceController = controller;
    ShowText(controller->ToString(), false);
    event.SetHandled(true);
    m_capturing = false;
}

void DirSelector::ShowText(const util::String& text, bool placeholder)
{
    SetInverted(placeholder);
    SetText(text);
}

// ---- ButtonSelector ----

ButtonSelector::ButtonSelector(const ChordList& chords, const OwnerList& owners)
    : gui::Label(util::String(), kWhite), m_chords(chords), m_owners(owners), m_capturing(false)
{
    SetTranslatedTooltip(*this, "Button");
    UpdateText();
    SetPriority(kButtonSelectorPriority);
    input::Input::GetInstance()->Add(this);
}

ButtonSelector::~ButtonSelector() = default;

void ButtonSelector::OnClick(const input::ClickEvent& event)
{
    gui::Label::OnClick(event);
    if (event.handled || !IsMouseOver() || m_capturing)
        return;
    if (event.key == input::Key::MOUSE_LEFT)
    {
        m_capturing = true;
        m_keys.clear();
        ShowText(Translate("Button_PressAButton"), true);
        event.SetHandled(true);
    }
    else if (event.key == input::Key::MOUSE_MIDDLE)
    {
        m_keys.clear();
        const input::ButtonInput none(0);
        for (input::ButtonInput* chord : m_chords)
            chord->CopyKeys(none);
        UpdateText();
        event.SetHandled(true);
    }
}

void ButtonSelector::OnKey(const input::KeyEvent& event)
{
    gui::Label::OnKey(event);
    if (event.handled || !m_capturing)
        return;
    if (event.pressed)
        return OnPress(event);
    // A release with nothing collected (a click elsewhere) cancels: no chord loses its keys to
    // a stray click.
    if (!m_keys.empty())
        Commit();
    m_capturing = false;
    UpdateText();
    event.SetHandled(true);
}

// A click never becomes part of a chord; Escape keeps the chords as they were. A key held
// down repeats its press: it is collected once.
void ButtonSelector::OnPress(const input::KeyEvent& event)
{
    if (IsMouseButton(event.key))
        return;
    if (event.key == SDLK_ESCAPE)
    {
        m_capturing = false;
        UpdateText();
    }
    else if (std::find(m_keys.begin(), m_keys.end(), event.key) == m_keys.end())
        m_keys.push_back(event.key);
    event.SetHandled(true);
}

// The keys held together become every chord's keys; the chords keep their own flags.
void ButtonSelector::Commit()
{
    input::ButtonInput chord(0);
    for (int key : m_keys)
        chord.AddKey(key);
    for (input::ButtonInput* target : m_chords)
        target->CopyKeys(chord);
}

void ButtonSelector::UpdateText()
{
    if (m_chords.empty())
        return ShowText(Translate("Button_NoneSelected"), true);
    const input::ButtonInput& first = *m_chords.front();
    for (const input::ButtonInput* chord : m_chords)
        if (*chord != first)
            return ShowText("?", true);
    if (first.HasKeys())
        ShowText(first.KeysToString(), false);
    else
        ShowText(Translate("Button_NoneSelected"), true);
}

void ButtonSelector::ShowText(const util::String& text, bool placeholder)
{
    SetInverted(placeholder);
    SetText(text);
}

// ---- ToggleSelector ----

ToggleSelector::ToggleSelector(const ChordList& chords, const OwnerList& owners)
    : gui::Checkbox(Translate("Button_Toggle")), m_chords(chords), m_owners(owners)
{
    SetState(CommonToggleState(m_chords));
}

ToggleSelector::~ToggleSelector() = default;

// The chords follow the box; the box is not read back from them.
void ToggleSelector::Click()
{
    SetState(GetState() == On ? Off : On);
    const bool toggle = GetState() == On;
    for (input::ButtonInput* chord : m_chords)
        chord->SetToggle(toggle);
}

// ---- HingeControllerSelector ----

HingeControllerSelector::HingeControllerSelector(const HingeEntitySet& hinges)
    : gui::Component(gui::LayoutPtr(new gui::GridLayout(3, 0, 0))), m_hinges(hinges)
{
    ChordList forward, back, brake;
    for (const HingeEntityPtr& hinge : m_hinges)
    {
        forward.push_back(&hinge->m_buttonForward);
        back.push_back(&hinge->m_buttonBack);
        brake.push_back(&hinge->m_buttonBrake);
    }
    SetBorder(gui::LookAndFeel::GetInstance()->GetSelectorBorder());
    AddRow("Hinge_ForwardKey", forward);
    AddRow("Hinge_BackKey", back);
    AddRow("Hinge_BrakeKey", brake);
}

HingeControllerSelector::~HingeControllerSelector() = default;

// The set holds the hinges, so the row's selectors need no owners of their own.
void HingeControllerSelector::AddRow(const char* key, const ChordList& chords)
{
    AddChild(gui::ComponentPtr(new gui::Label(Translate(key) + ": ", kWhite)));
    AddChild(gui::ComponentPtr(new ButtonSelector(chords, OwnerList())));
    AddChild(gui::ComponentPtr(new ToggleSelector(chords, OwnerList())));
}

} // namespace app
