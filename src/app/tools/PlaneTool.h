#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"
#include "rendering/TextureManager.h"

namespace app
{

class PlaneEntity;

// Draws an infinite plane through the drag's start point whose outward normal points at the
// pointer. The plane is shown while dragging with an arrow along the normal and the surface
// angle; every plane is fixed in the world.
class PlaneTool : public Tool
{
public:
    PlaneTool();
    ~PlaneTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void Draw(const DrawInfo& info) override;
    // Drops the preview.
    void Cancel() override;
    util::String GetName() const override { return "plane"; }

    // The plane shown now; null for none.
    const util::SharedPtr<PlaneEntity>& GetPreview() const { return m_plane; }
    // The label of a surface whose outward normal is n: its angle in degrees, one decimal,
    // and the degree sign (Latin-1).
    static util::String GetAngleLabel(const math::Vec2& n);
    // The direction from the start to the pointer, snapped to 15 degree steps with Shift or
    // near the start; (0, 0) for a pointer on the start.
    math::Vec2 CalcNormal(const math::Vec2& point, bool shift) const;

private:
    void UpdatePreview(const math::Vec2& point, bool shift);
    void DrawArrow(const math::Vec2& n);
    void DrawLabel(const math::Vec2& n) const;

    util::SharedPtr<PlaneEntity> m_plane;
    math::Vec2 m_start;
    rendering::TextureProxy m_arrow;
};

using PlaneToolPtr = util::SharedPtr<PlaneTool>;

} // namespace app
