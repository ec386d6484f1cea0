#pragma once

#include "input/Input.h"
#include "input/KeyEvent.h"
#include "math/Vector2.h"

#include <vector>

namespace apptest
{

// The left keys of the three modifiers.
constexpr int kShift = 304;
constexpr int kCtrl = 306;
constexpr int kAlt = 308;

// The modifiers held now, as the input service puts them into the events it makes.
inline input::ModifierKeys Held()
{
    return input::Input::GetInstance()->GetModifierKeys();
}

// Holds the keys down through the input service for as long as it lives.
class HeldKeys
{
public:
    explicit HeldKeys(std::vector<int> keys) : m_keys(std::move(keys))
    {
        for (int key : m_keys)
            Fire(key, true);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;
    ~HeldKeys()
    {
        for (int key : m_keys)
            Fire(key, false);
    }

private:
    static void Fire(int key, bool pressed)
    {
        input::KeyEvent event(key, 0, pressed, math::Vec2());
        input::Input::GetInstance()->FireKeyEvent(event);
    }
    std::vector<int> m_keys;
};

} // namespace apptest
