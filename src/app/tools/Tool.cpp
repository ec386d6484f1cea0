/*
 * Supplies what tools have in common: the drag flag, hooks that do nothing, and an Escape press
 * that becomes a Cancel. An override of Cancel calls this one to clear the flag, as Escape is
 * taken only while the flag is set.
 */
#include "app/tools/Tool.h"

#include "app/base/Shell.h"
#include "app/scene/Group.h"
#include "input/KeyEvent.h"

namespace app
{

namespace
{

const int kPriority = 50;
const int kEscape = 27;

} // namespace

Tool::Tool() : input::InputListener(kPriority), m_drag(false) {}

Tool::~Tool() = default;

void Tool::OnKey(const input::KeyEvent& event)
{
    input::InputListener::OnKey(event);
    if (event.handled || !event.pressed || event.key != kEscape || !m_drag)
        return;
    Cancel();
    event.SetHandled(true);
}

void Tool::Update(math::real) {}

void Tool::Draw(const DrawInfo&) {}

void Tool::Cancel()
{
    SetDrag(false);
}

bool Tool::AllowsSelect() const
{
    return true;
}

util::String Tool::GetIconName() const
{
    return GetName();
}

util::String Tool::GetCursorName() const
{
    return util::String();
}

void Tool::SetDrag(bool drag)
{
    m_drag = drag;
}

void Tool::Activate() {}

void Tool::Deactivate() {}

GroupPtr Tool::GetActiveGroup() const
{
    return GroupPtr();
}

math::real Tool::GetMinArea() const
{
    const math::real pixel = GetShell().GetPixelSize();
    // With a pixel size of 0.01, the limit is 100 * 0.01 * 0.01 = 0.01.
    return 100 * pixel * pixel;
}

} // namespace app
