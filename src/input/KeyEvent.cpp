/*
 * Builds a key event and copies the input service's modifier states into it at the moment of
 * construction.
 */
#include "input/KeyEvent.h"

#include "input/Input.h"

namespace input
{

KeyEvent::KeyEvent(int key_, char character_, bool pressed_, const math::Vec2& mousePos_)
    : key(key_), character(character_), pressed(pressed_), mousePos(mousePos_)
{
    static_cast<ModifierKeys&>(*this) = Input::GetInstance()->GetModifierKeys();
}

} // namespace input
