#pragma once

#include "input/GeneralEvent.h"
#include "input/InputDelegator.h"
#include "input/Joystick.h"
#include "math/Vector2.h"
#include "util/Singleton.h"

#include <map>
#include <vector>

union SDL_Event;

namespace input
{

// The single source of input events. Once a frame it reads the window's events, turns them
// into event records with clicks and drags detected, and hands them to its listeners. It
// keeps the state of every key code, the pointer position and the opened joysticks.
class Input : public InputDelegator, public util::Singleton<Input>
{
public:
    Input();
    ~Input() override;

    // Start-up, right after the window system: Unicode keys, the joysticks, no grab, and
    // the raw window messages.
    void Init();
    // Unicode translation of keys, and key repeat after 500 ms every 30 ms, on or off.
    static void SetUnicode(bool on);
    // Releases the joysticks held and opens all there are; one that fails is reported and
    // skipped.
    void OpenJoysticks();
    // Every joystick's axes read 0 where they are now.
    void CalibrateJoysticks();
    // Null when no opened joystick has the window system's index.
    JoystickPtr GetJoystick(int index) const;
    // In the window system's index order.
    const std::vector<JoystickPtr>& GetJoysticks() const { return m_joysticks; }

    // The frame's step: the window's events for at most 0.03 s (the rest waits for the next
    // frame), then a press held past the time tolerance becomes a drag.
    void Update();
    void HandleEvent(const SDL_Event& event);
    // Drops key 0; a side-specific modifier is followed by its generic twin, whose handled
    // flag carries over.
    void FireKeyEvent(KeyEvent& event);

    // Records the pointer position, dispatches, then detects drags.
    void OnMouseMove(const MouseMoveEvent& event) override;
    // Records the key state, whether handled or not, dispatches, then detects clicks.
    void OnKey(const KeyEvent& event) override;

    // The generic modifiers 324 to 327 are down when either side is; a code never seen is up.
    bool IsKeyDown(int key) const;
    // The queries of IsModifierDown: each modifier as either side, its left and its right key.
    enum Modifier
    {
        kEitherShift,
        kLeftShift,
        kRightShift,
        kEitherCtrl,
        kLeftCtrl,
        kRightCtrl,
        kEitherAlt,
        kLeftAlt,
        kRightAlt,
        kEitherMeta,
        kLeftMeta,
        kRightMeta,
        kNumLock,
        kCapsLock,
        kModifierCount
    };
    // A Modifier; held keys, not lock states. Anything else is false.
    bool IsModifierDown(int which) const;
    // The generic alt, ctrl and shift held now, as the events made now carry them.
    ModifierKeys GetModifierKeys() const;
    // GUI units; (0, 0) before the first move.
    math::Vec2 GetMousePos() const { return m_mousePos; }

    static void ShowCursor(bool show);
    static void GrabInput(bool grab);
    static void SetClipboardText(const util::String& text);
    static util::String GetClipboardText();

private:
    enum ClickState
    {
        kIdle,
        // A button is down, or was just clicked, and no drag has begun.
        kPressed,
        kDragging,
    };

    bool IsStateDown(int key) const;
    void PollEvents();
    void EndTimedOutPress();
    void HandleMouseMotion(const SDL_Event& event);
    void HandleMouseButton(const SDL_Event& event);
    void HandleJoyHat(const SDL_Event& event);
    void HandleSystemMessage(const SDL_Event& event);
    void FireKey(int key, char character, bool pressed);
    void BeginPress(const KeyEvent& event);
    void EndPress(const KeyEvent& event);
    // Fires the drag start and a drag to the position, that drag only when the pointer moved
    // unless whenStill; true when either was handled.
    bool StartDrag(const math::Vec2& position, bool whenStill);
    void LogJoystick(const Joystick& joystick);

    std::vector<JoystickPtr> m_joysticks;
    std::map<int, bool> m_keysDown;
    math::Vec2 m_mousePos;
    ClickState m_clickState;
    // Seconds, when the sequence began.
    double m_pressTime;
    math::Vec2 m_pressPos;
    int m_pressKey;
    int m_clickCount;
};

} // namespace input
