#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"

namespace app
{

class CircleEntity;

// Draws a circle around the drag's start point whose radius follows the pointer; the circle
// itself is shown while dragging, outside the scene and the simulation.
class CircleTool : public Tool
{
public:
    CircleTool();
    ~CircleTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void Draw(const DrawInfo& info) override;
    // Drops the preview.
    void Cancel() override;
    util::String GetName() const override { return "circle"; }

    // The circle shown now; null for none.
    const util::SharedPtr<CircleEntity>& GetPreview() const { return m_circle; }

private:
    void UpdatePreview(const math::Vec2& point);

    util::SharedPtr<CircleEntity> m_circle;
    math::Vec2 m_center;
};

using CircleToolPtr = util::SharedPtr<CircleTool>;

} // namespace app
