/*
 * Reads SDL events once a frame, turns them into event records and sends these to the listeners
 * through InputDelegator. Mouse buttons, joystick buttons and hat directions become key codes like
 * the keyboard's, so they share one path: FireKeyEvent, then OnKey, which records the state,
 * dispatches, and last of all feeds the click detection. That detection is a small state machine
 * driven by OnKey, OnMouseMove and Update: a press leads to clicks on release, or to a drag once
 * the pointer moves too far or the time runs out.
 */
#include "input/Input.h"

#include "input/ChordCombination.h"
#include "input/Events.h"
#include "input/InputEnvironment.h"
#include "input/Key.h"
#include "input/Tablet.h"
#include "logging/Log.h"
#include "os/OS.h"
#include "os/RetypedKeys.h"
#include "util/Assert.h"
#include "util/Profiler.h"
#include "util/Time.h"

#include <SDL.h>

#include <cstdlib>

namespace input
{

namespace
{

// Listeners are script objects whose destructors use static registries; the service must go
// before those do when the program ends without releasing it.
void ReleaseInputAtExit()
{
    Input::s_instance = nullptr;
}

// The keys IsModifierDown tests: the left and right shift, ctrl, alt and meta codes, then
// num lock and caps lock; 0 where a query has only one key.
const int kModifierKeys[Input::kModifierCount][2] = {
    {304, 303}, {304, 0}, {303, 0},   {306, 305}, {306, 0}, {305, 0}, {308, 307},
    {308, 0},   {307, 0}, {310, 309}, {310, 0},   {309, 0}, {300, 0}, {301, 0},
};

// The either-side queries of the generic ctrl, shift, alt and meta (324 to 327).
const int kGenericModifiers[4] = {Input::kEitherCtrl, Input::kEitherShift, Input::kEitherAlt,
                                  Input::kEitherMeta};

const uint32_t kPollBudgetMs = 30;
const int kHatMasks[4] = {SDL_HAT_UP, SDL_HAT_RIGHT, SDL_HAT_DOWN, SDL_HAT_LEFT};

bool IsClickButton(int key)
{
    return key >= Key::MOUSE_LEFT && key <= Key::MOUSE_RIGHT;
}

// Keys carry 8-bit characters; a translation beyond them carries none.
char CharacterOf(Uint16 unicode)
{
    return unicode <= 0xFF ? static_cast<char>(unicode) : 0;
}

} // namespace

Input::Input()
    : InputDelegator(50), m_clickState(kIdle), m_pressTime(util::GetTime()), m_pressKey(0),
      m_clickCount(0)
{
    ChordCombination::InstallReader();
    // An exit handler runs before the destructors of those statics that were complete when it was
    // registered, so the registries the listeners need must exist before the service is
    // constructed.
    std::atexit(ReleaseInputAtExit);
}

Input::~Input()
{
    ChordCombination::RemoveReader();
}

void Input::Init()
{
    SetUnicode(true);
    // Opening comes before calibrating, which walks the list of opened joysticks.
    OpenJoysticks();
    CalibrateJoysticks();
    GrabInput(false);
    SetUnicode(true);
    // SDL leaves these events off by default; without this line HandleSystemMessage would get
    // nothing to pass on.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    os::RepeatHeldKeysWithPressesOnly();
}

void Input::SetUnicode(bool on)
{
    SDL_EnableUNICODE(on ? 1 : 0);
    // A delay of 0 switches repeat off, whatever the interval.
    SDL_EnableKeyRepeat(on ? 500 : 0, 30);
}

void Input::OpenJoysticks()
{
    // Drops only the references held here. A reader such as JoyAxisInput keeps its own pointer,
    // and so its old Joystick object, across a reopening.
    m_joysticks.clear();
    const JoystickCalls& calls = GetJoystickCalls();
    calls.eventState(SDL_ENABLE);
    const int count = calls.count();
    if (count >= 1)
        logging::Log(logging::LOG_STATUS, "Found " + std::to_string(count) + " joystick" +
                                              (count >= 2 ? "s" : "") + "\n---");
    // A device that cannot be opened must not cost the others or the start-up.
    for (int index = 0; index < count; ++index)
    {
        try
        {
            JoystickPtr joystick(new Joystick(index));
            // Added before it is logged, so an exception while logging is reported but the
            // joystick stays in the list.
            m_joysticks.push_back(joystick);
            LogJoystick(*joystick);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, WHERE);
        }
    }
}

void Input::LogJoystick(const Joystick& joystick)
{
    const util::String lines[] = {
        "Opened joystick " + std::to_string(joystick.GetIndex()),
        "Name: " + util::String(joystick.GetName()),
        "Number of axes: " + std::to_string(joystick.GetNumAxes()),
        "Number of buttons: " + std::to_string(joystick.GetNumButtons()),
        "Number of balls: " + std::to_string(joystick.GetNumBalls()),
        "Number of hats: " + std::to_string(joystick.GetNumHats()),
        "--",
    };
    for (const util::String& line : lines)
        logging::Log(logging::LOG_STATUS, line);
}

void Input::CalibrateJoysticks()
{
    for (const JoystickPtr& joystick : m_joysticks)
        joystick->Calibrate();
}

JoystickPtr Input::GetJoystick(int index) const
{
    // Compares indices instead of using the position, since the two differ once a device has
    // failed to open: if device 0 fails, device 1 sits at position 0.
    for (const JoystickPtr& joystick : m_joysticks)
        if (joystick->GetIndex() == index)
            return joystick;
    return JoystickPtr();
}

void Input::Update()
{
    util::ProfileScope scope("Event handling");
    {
        // Joysticks have no work of their own each frame; the scope keeps the frame's layout.
        util::ProfileScope joystickScope("Joystick update");
        for (const JoystickPtr& joystick : m_joysticks)
            joystick.Check();
    }
    PollEvents();
    // Tested after the events, so a release already read this frame still counts as a click even
    // if the tolerance has passed. m_pressTime is set by the first press alone, so a double or
    // triple click has to fit into one tolerance.
    if (m_clickState == kPressed &&
        util::GetTime() - m_pressTime > InputEnvironment::Get().GetClickTimeTolerance())
        EndTimedOutPress();
    Tablet::GetInstance()->Update();
}

// The budget is tested before every poll, so a flood of events cannot stall the frame.
void Input::PollEvents()
{
    util::ProfileScope scope("Poll loop");
    const uint32_t start = util::GetTicks();
    SDL_Event event;
    // The time test stands first on purpose: with the operands swapped, an event taken from the
    // queue just as the budget ran out would be lost. A slow handler is not cut short; the loop
    // ends after it.
    while (util::GetTicks() - start < kPollBudgetMs && SDL_PollEvent(&event))
        HandleEvent(event);
}

void Input::EndTimedOutPress()
{
    util::ProfileScope scope("Clicking");
    // Still held means a long press, which becomes a drag even without movement. If the button is
    // up, the sequence was only waiting for a further click, and the next press starts again at
    // count 1.
    if (IsKeyDown(m_pressKey))
    {
        StartDrag(m_mousePos, false);
        m_clickState = kDragging;
    }
    else
    {
        m_clickState = kIdle;
    }
}

void Input::HandleEvent(const SDL_Event& event)
{
    util::ProfileScope scope("HandleEvent");
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        KeyEvent key(event.key.keysym.sym, CharacterOf(event.key.keysym.unicode),
                     event.type == SDL_KEYDOWN, m_mousePos);
        FireKeyEvent(key);
        break;
    }
    case SDL_MOUSEMOTION:
        HandleMouseMotion(event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleMouseButton(event);
        break;
    case SDL_JOYAXISMOTION:
        OnJoyAxis(JoyAxisEvent(GetJoystick(event.jaxis.which), event.jaxis.axis));
        break;
    // Trackballs are ignored; the case keeps them away from the warning for unknown events.
    case SDL_JOYBALLMOTION:
        break;
    case SDL_JOYHATMOTION:
        HandleJoyHat(event);
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        FireKey(Key::GetJoystickButtonKey(event.jbutton.which, event.jbutton.button), 0,
                event.type == SDL_JOYBUTTONDOWN);
        break;
    case SDL_ACTIVEEVENT:
    case SDL_QUIT:
    case SDL_VIDEORESIZE:
    case SDL_VIDEOEXPOSE:
        OnInputEvent(InputEvent(event));
        break;
    case SDL_USEREVENT:
    {
        util::ProfileScope userScope("SDL_USEREVENT");
        OnInputEvent(InputEvent(event));
        break;
    }
    case SDL_SYSWMEVENT:
        HandleSystemMessage(event);
        break;
    default:
        LogWarning("Unknown Event from SDL");
        break;
    }
}

// While the pen drives the pointer, the tablet delivers the moves itself.
void Input::HandleMouseMotion(const SDL_Event& event)
{
    util::ProfileScope scope("SDL_MOUSEMOTION");
    if (Tablet::GetInstance()->IsPenActive())
        return;
    const SDL_MouseMotionEvent& motion = event.motion;
    OnMouseMove(
        MouseMoveEvent(PixelsToGUI(motion.x, motion.y), PixelsToGUI(motion.xrel, motion.yrel)));
}

// The pen may claim the right button for its side button, and a held side button hides the
// left one.
void Input::HandleMouseButton(const SDL_Event& event)
{
    const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
    const int key = Key::MOUSE_BUTTON_BASE + event.button.button;
    Tablet* tablet = Tablet::GetInstance();
    if (key == Key::MOUSE_RIGHT && tablet->HasTablet() && tablet->IsPenRecent() &&
        tablet->IsRightClickOverride())
    {
        // No key event is fired on this path, so the recorded state of the right button stays as
        // it was.
        tablet->SetPenButton(pressed);
        return;
    }
    if (key == Key::MOUSE_LEFT && tablet->IsPenButtonDown())
        return;
    FireKey(key, 0, pressed);
}

// A hat is four keys, one press or release per changed direction, in mask order.
void Input::HandleJoyHat(const SDL_Event& event)
{
    const SDL_JoyHatEvent& hat = event.jhat;
    for (int mask : kHatMasks)
    {
        const int key = Key::GetJoystickHatKey(hat.which, hat.hat, mask);
        const bool down = (hat.value & mask) != 0;
        // A hat event carries the whole position, so the recorded key states tell what changed.
        // Going from up (1) to up and right (3), the up key is already down and only right fires a
        // press; going on to right (2) then fires only the release of up. FireKey updates the
        // state for the next comparison.
        if (down != IsKeyDown(key))
            FireKey(key, 0, down);
    }
}

void Input::HandleSystemMessage(const SDL_Event& event)
{
    util::ProfileScope scope("SDL_SYSWMEVENT");
    if (!event.syswm.msg)
        return;
    try
    {
        os::HandleWindowMessage(*event.syswm.msg);
    }
    catch (const std::exception& e)
    {
        LogWarning("Exception caught from OnSysWMEvent: " + util::String(e.what()));
    }
}

void Input::FireKey(int key, char character, bool pressed)
{
    KeyEvent event(key, character, pressed, m_mousePos);
    FireKeyEvent(event);
}

void Input::FireKeyEvent(KeyEvent& event)
{
    if (event.key == 0)
        return;
    util::ProfileScope scope("FireKeyEvent");
    OnKey(event);
    // A key without a generic twin comes back unchanged and is sent once. Left ctrl, 306, is sent
    // first as itself and then as the generic ctrl.
    const int generic = ToGenericModifier(event.key);
    if (generic == event.key)
        return;
    // Made after the side's key was recorded, so its modifier flags include it.
    const KeyEvent twin(generic, event.character, event.pressed, event.mousePos);
    OnKey(twin);
    if (twin.handled)
        event.SetHandled(true);
}

void Input::OnKey(const KeyEvent& event)
{
    // Recorded before the dispatch, so a listener that asks IsKeyDown from its handler gets the
    // new state. Click detection comes after it, because a listener may consume the event.
    m_keysDown[event.key] = event.pressed;
    InputDelegator::OnKey(event);
    if (!IsClickButton(event.key))
        return;
    if (event.pressed)
    {
        // While a sequence is running, a further press changes nothing here: the count goes on,
        // and time, position and button remain those of the first press. A second button pressed
        // meanwhile therefore starts no click of its own.
        if (!event.handled && m_clickState == kIdle)
            BeginPress(event);
    }
    else if (event.key == m_pressKey)
    {
        EndPress(event);
    }
}

void Input::BeginPress(const KeyEvent& event)
{
    m_pressTime = util::GetTime();
    m_pressPos = event.mousePos;
    m_clickCount = 0;
    m_clickState = kPressed;
    m_pressKey = event.key;
}

// A consumed release counts no click, but it still ends a drag: nothing else would.
void Input::EndPress(const KeyEvent& event)
{
    if (m_clickState == kPressed && !event.handled)
    {
        // The state stays kPressed after the first and second click, so one sequence sends counts
        // 1, 2 and 3 as separate events, and a listener for double clicks sees the single click
        // first. The third makes 3 > 2 and ends the sequence. After a consumed release the state
        // also stays, until Update or a far enough move finds the button up.
        ++m_clickCount;
        const ClickEvent click(m_pressPos, m_pressKey, m_clickCount, GetModifierKeys());
        OnClick(click);
        if (click.handled)
            event.SetHandled(true);
        if (m_clickCount > 2)
            m_clickState = kIdle;
    }
    else if (m_clickState == kDragging)
    {
        const DragEvent end(m_pressPos, math::Vec2(), event.mousePos, m_pressKey,
                            GetModifierKeys());
        OnDragEnd(end);
        if (end.handled)
            event.SetHandled(true);
        m_clickState = kIdle;
    }
}

void Input::OnMouseMove(const MouseMoveEvent& event)
{
    util::ProfileScope scope("OnMouseMove");
    m_mousePos = event.position;
    InputDelegator::OnMouseMove(event);
    // A consumed move neither starts nor continues a drag, though the pointer position has been
    // recorded.
    if (event.handled)
        return;
    if (m_clickState == kPressed)
    {
        // Measured from the press position, not from the last move, so many tiny moves add up to a
        // drag. A distance equal to the tolerance still counts as a click.
        if ((event.position - m_pressPos).Length() <= InputEnvironment::Get().GetClickTolerance())
            return;
        if (IsKeyDown(m_pressKey))
        {
            if (StartDrag(event.position, true))
                event.SetHandled(true);
            m_clickState = kDragging;
        }
        else
        {
            // The button is already up, so moving away only ends the wait for another click.
            m_clickState = kIdle;
        }
    }
    else if (m_clickState == kDragging)
    {
        const DragEvent drag(m_pressPos, event.motion, event.position, m_pressKey,
                             GetModifierKeys());
        OnDrag(drag);
        if (drag.handled)
            event.SetHandled(true);
    }
}

bool Input::StartDrag(const math::Vec2& position, bool whenStill)
{
    const DragEvent start(m_pressPos, math::Vec2(), m_pressPos, m_pressKey, GetModifierKeys());
    OnDragStart(start);
    bool handled = start.handled;
    if (whenStill || position.x != m_pressPos.x || position.y != m_pressPos.y)
    {
        // The first delta covers the whole way from the press, so none of the movement inside the
        // tolerance is lost. A press at (10, 10) with the pointer now at (14, 13) gives a start at
        // (10, 10), then a drag with delta (4, 3); later drags carry only the motion of their own
        // move.
        const DragEvent drag(m_pressPos, position - m_pressPos, position, m_pressKey,
                             GetModifierKeys());
        OnDrag(drag);
        handled = handled || drag.handled;
    }
    return handled;
}

bool Input::IsStateDown(int key) const
{
    // Uses find because operator[] would insert an entry for each code asked about, and cannot be
    // called on a const map.
    const auto it = m_keysDown.find(key);
    return it != m_keysDown.end() && it->second;
}

bool Input::IsKeyDown(int key) const
{
    // The generic codes are answered from the two sides, not from their own recorded entries. With
    // both ctrl keys held, letting go of one sends a generic release as well, yet the generic ctrl
    // still reads as down through the other.
    if (key >= 324 && key <= 327)
        return IsModifierDown(kGenericModifiers[key - 324]);
    return IsStateDown(key);
}

bool Input::IsModifierDown(int which) const
{
    if (which < 0 || which >= kModifierCount)
        return false;
    const int* keys = kModifierKeys[which];
    return IsStateDown(keys[0]) || (keys[1] != 0 && IsStateDown(keys[1]));
}

ModifierKeys Input::GetModifierKeys() const
{
    ModifierKeys keys;
    keys.alt = IsModifierDown(kEitherAlt);
    keys.ctrl = IsModifierDown(kEitherCtrl);
    keys.shift = IsModifierDown(kEitherShift);
    return keys;
}

void Input::ShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Input::GrabInput(bool grab)
{
    SDL_WM_GrabInput(grab ? SDL_GRAB_ON : SDL_GRAB_OFF);
}

void Input::SetClipboardText(const util::String& text)
{
    os::SetClipboardText(text);
}

util::String Input::GetClipboardText()
{
    return os::GetClipboardText();
}

} // namespace input
