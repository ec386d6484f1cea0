#pragma once

#include "app/tools/Tool.h"
#include "app/tools/ToolInput.h"
#include "input/Events.h"
#include "util/Assert.h"

#include <functional>

namespace app
{

class Entity;
class HookEntity;
class TracerEntity;
using HookEntityPtr = util::SharedPtr<HookEntity>;

// The steps of a hook tool's click that do not depend on the kind of hook: on the shape under
// the world point (the background only when allowed), unless a hook of the kind is the topmost
// entity there, a hook made by make with the size of a screen centimetre is pinned at the point,
// turned out of the surface, and joins the scene as one undo step under the key. False, changing
// nothing, where no hook goes. Failures pass on; the scene is as before them.
bool PlaceHook(const math::Vec2& point, bool allowWorld,
               const std::function<bool(const Entity&)>& isSameKind,
               const std::function<HookEntityPtr(math::real)>& make, const util::String& undoName);
// A failed placement: reported with its place, then logged as an error.
void ReportHookFailure(const std::exception* failure, const util::String& where);

// Places a hook entity of the given type on the shape under a single click.
template <class HookType> class HookTool : public Tool
{
public:
    HookTool(const util::String& undoName, bool allowWorld)
        : m_undoName(undoName), m_allowWorld(allowWorld)
    {
    }

    // A failure is reported and leaves the click to the application.
    void OnClick(const input::ClickEvent& event) override;
    util::String GetName() const override = 0;

protected:
    // The undo key of a placement.
    const util::String m_undoName;
    // Whether a hook may hang on the background.
    const bool m_allowWorld;
};

template <class HookType> void HookTool<HookType>::OnClick(const input::ClickEvent& event)
{
    if (!IsSingleLeftClick(event))
        return;
    const auto isSameKind = [](const Entity& entity)
    { return dynamic_cast<const HookType*>(&entity) != nullptr; };
    const auto make = [](math::real size) { return HookEntityPtr(new HookType(size)); };
    try
    {
        if (PlaceHook(WorldPoint(event.position), m_allowWorld, isSameKind, make, m_undoName))
            event.SetHandled(true);
    }
    catch (const std::exception& e)
    {
        ReportHookFailure(&e, util::Where("app/tools/HookTool", __LINE__, __PRETTY_FUNCTION__));
    }
    catch (...)
    {
        ReportHookFailure(nullptr,
                          util::Where("app/tools/HookTool", __LINE__, __PRETTY_FUNCTION__));
    }
}

// Made once, beside the pen's own header.
extern template class HookTool<TracerEntity>;

// Hooks a pen to the shape under a click, pointing out of its surface.
class TracerTool : public HookTool<TracerEntity>
{
public:
    TracerTool() : HookTool<TracerEntity>("UndoTracer", false) {}
    util::String GetName() const override { return "tool_tracer"; }
};

using TracerToolPtr = util::SharedPtr<TracerTool>;

} // namespace app
