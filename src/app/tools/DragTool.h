#pragma once

#include "app/tools/Tool.h"
#include "physics/Forward.h"

namespace physics
{
class InfGeom;
}

namespace app
{

class Snapshot;

// Pulls a movable body along with the left button while the simulation runs: a soft pin
// ("dragToolStrength" of "App") ties the grabbed point to an immovable anchor that jumps to
// the pointer every frame, so that the body's mass, contacts and joints all take part. A
// line joins the grab point and the pointer. A drag that moved is one undo step, "UndoDrag",
// while "dragUndo" of "GUI" is on. It catches nothing.
class DragTool : public Tool
{
public:
    DragTool();
    ~DragTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The anchor to the pointer.
    void Update(math::real dt) override;
    void Draw(const DrawInfo& info) override;
    // Lets go, keeping what the drag did; records the step when the pointer moved.
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "drag"; }

    // The pin while a drag holds a body; null otherwise.
    const util::SharedPtr<physics::Hinge>& GetHinge() const { return m_hinge; }
    const util::SharedPtr<physics::Body>& GetAnchor() const { return m_mouseBody; }

private:
    util::SharedPtr<physics::Hinge> m_hinge;
    util::SharedPtr<Snapshot> m_snapshot;
    bool m_moved;
    util::SharedPtr<physics::Body> m_mouseBody;
    util::SharedPtr<physics::InfGeom> m_mouseGeom;
};

using DragToolPtr = util::SharedPtr<DragTool>;

} // namespace app
