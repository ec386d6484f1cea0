#pragma once

#include "input/InputDelegator.h"
#include "math/Vector2.h"
#include "util/Singleton.h"

#include <map>

namespace input
{

// The single source of input events. It keeps the state of every key code and the pointer
// position, and hands every event to its listeners.
class Input : public InputDelegator, public util::Singleton<Input>
{
public:
    Input();
    ~Input() override;

    // Records the pointer position, then dispatches.
    void OnMouseMove(const MouseMoveEvent& event) override;
    // Records the key state, whether handled or not, then dispatches.
    void OnKey(const KeyEvent& event) override;

    // The generic modifiers 324 to 327 are down when either side is; a code never seen is up.
    bool IsKeyDown(int key) const;
    // 0 to 2 shift (either, left, right), 3 to 5 ctrl, 6 to 8 alt, 9 to 11 meta, 12 the num
    // lock key, 13 the caps lock key; held keys, not lock states. Anything else is false.
    bool IsModifierDown(int which) const;
    // GUI units; (0, 0) before the first move.
    math::Vec2 GetMousePos() const { return m_mousePos; }

private:
    bool IsStateDown(int key) const;

    std::map<int, bool> m_keysDown;
    math::Vec2 m_mousePos;
};

} // namespace input
