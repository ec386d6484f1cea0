#include "input/Events.h"

namespace input
{

InputEvent::~InputEvent() = default;

} // namespace input
