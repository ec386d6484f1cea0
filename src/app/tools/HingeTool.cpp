/*
 * Handles a single left click by passing the world point, a hinge maker and an undo key to
 * PlaceJoint, and logs whatever is thrown instead of letting it out.
 */
#include "app/tools/HingeTool.h"

#include "app/entities/HingeEntity.h"
#include "app/tools/JointPlacement.h"
#include "app/tools/ToolInput.h"
#include "input/Events.h"
#include "logging/Log.h"

namespace app
{

void HingeTool::OnClick(const input::ClickEvent& event)
{
    if (!IsSingleLeftClick(event))
        return;
    try
    {
        // Goes through the virtual MakeJoint, so an override decides which joint is placed.
        const auto make = [this](math::real size) { return MakeJoint(size); };
        if (PlaceJoint(WorldPoint(event.position), make, "UndoHinge"))
            event.SetHandled(true);
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING, util::String("Hinge attach failed: ") + e.what());
    }
    catch (...)
    {
        logging::Log(logging::LOG_WARNING, "Hinge attach failed.");
    }
}

JointEntityPtr HingeTool::MakeJoint(math::real size) const
{
    return JointEntityPtr(new HingeEntity(size));
}

} // namespace app
