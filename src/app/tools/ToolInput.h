#pragma once

#include "math/Vector2.h"

namespace input
{
struct ClickEvent;
struct DragEvent;
} // namespace input

namespace app
{

class Tool;

// What the drawing and joint tools share in reading the pointer.

// The world point of a GUI position, through the scene camera.
math::Vec2 WorldPoint(const math::Vec2& guiPoint);
// A drag event not yet handled, of the left button.
bool IsLeftDrag(const input::DragEvent& event);
// A click not yet handled, of the left button, counted once.
bool IsSingleLeftClick(const input::ClickEvent& event);
// Either shift, control or alt key is held now: for the per-frame passes, which have no
// event; a handler reads the modifiers its event carries.
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
// With shift, the offset along its larger axis only (equal parts keep the horizontal one);
// otherwise the offset.
math::Vec2 LockAxisWithShift(const math::Vec2& offset, bool shift);
// The number with the fewest significant digits within one screen pixel of the value.
math::real SnapToPixel(math::real value);
// A left drag start: its world point through the grid becomes the start, the tool drags and
// the event is handled. False, with nothing changed, for any other drag start.
bool StartShapeDrag(Tool& tool, const input::DragEvent& event, math::Vec2& start);

} // namespace app
