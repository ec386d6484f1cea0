#include "input/KeyEvent.h"

#include "input/Input.h"

namespace input
{

KeyEvent::KeyEvent(int key_, char character_, bool pressed_, const math::Vec2& mousePos_)
    : key(key_), character(character_), pressed(pressed_), mousePos(mousePos_)
{
    const Input* service = Input::GetInstance();
    alt = service->IsModifierDown(6);
    ctrl = service->IsModifierDown(3);
    shift = service->IsModifierDown(0);
}

} // namespace input
