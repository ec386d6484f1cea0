/*
 * Handles a single left click by handing PlaceJoint a maker for the joint and an undo key; the
 * click is marked handled only when a joint was placed.
 */
#include "app/tools/FixJointTool.h"

#include "app/entities/FixJointEntity.h"
#include "app/tools/JointPlacement.h"
#include "app/tools/ToolInput.h"
#include "input/Events.h"
#include "logging/Log.h"

namespace app
{

void FixJointTool::OnClick(const input::ClickEvent& event)
{
    if (!IsSingleLeftClick(event))
        return;
    try
    {
        const auto make = [this](math::real size) { return MakeJoint(size); };
        if (PlaceJoint(WorldPoint(event.position), make, "UndoFixate"))
            event.SetHandled(true);
    }
    catch (const std::exception& e)
    {
        // Other exception types are not caught here and reach the caller.
        logging::Log(logging::LOG_WARNING, util::String("FixJointTool failed: ") + e.what());
    }
}

JointEntityPtr FixJointTool::MakeJoint(math::real size) const
{
    return JointEntityPtr(new FixJointEntity(size));
}

} // namespace app
