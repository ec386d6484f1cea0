#pragma once

#include "app/tools/Tool.h"
#include "math/Vector2.h"
#include "physics/Forward.h"

namespace app
{

class Entity;
using EntityPtr = util::SharedPtr<Entity>;

// Draws an axis-aligned box from the drag's start corner to its end corner. With
// "allowDrawSelect" a rectangle around entities selects them instead.
class BoxTool : public Tool
{
public:
    BoxTool();
    ~BoxTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The outline from the start corner to the pointer while dragging.
    void Draw(const DrawInfo& info) override;
    util::String GetName() const override { return "box"; }

    // The corner opposite the start for a world point: each side the simplest number within
    // a pixel, a square with Shift, then through the grid.
    math::Vec2 CalcEndCorner(const math::Vec2& point, bool shift) const;
    // With Shift as held now.
    math::Vec2 CalcEndCorner(const math::Vec2& point) const;

protected:
    // The entity around a new box; tests put in one of their own.
    virtual EntityPtr MakeEntity(const util::SharedPtr<physics::Box>& box) const;

private:
    // The selection, or a box, or nothing for one too small.
    void Finish(const math::Vec2& end);
    bool SelectInside(const math::Vec2& end) const;
    void MakeBox(const math::Vec2& end);

    math::Vec2 m_start;
};

using BoxToolPtr = util::SharedPtr<BoxTool>;

} // namespace app
