#pragma once

#include "app/scene/CSG.h"
#include "app/tools/Tool.h"
#include "math/Matrix3.h"
#include "math/Vector4.h"
#include "script/TypedAttributes.h"

#include <vector>

namespace input
{
struct ClickEvent;
}

namespace app
{

class ExtraDraw;
class FiniteGeomEntity;
class Snapshot;
using SnapshotPtr = util::SharedPtr<Snapshot>;

// "csg": carries a shape under the pointer, half transparent over the scene, by default a
// circle. A left click combines it with every body it overlaps by the tool's operation (cut,
// intersect, difference or union), one undo step; where that changes nothing the click
// places copies of the shape as new bodies. The shape keeps its size on the screen while the
// view zooms, and "scale" resizes it about the pointer.
class CSGTool : public Tool
{
public:
    CSGTool();
    ~CSGTool() override;

    void OnClick(const input::ClickEvent& event) override;
    // The shape to the pointer, the scale and the zoom; the time plays no part.
    void Update(math::real dt) override;
    util::String GetName() const override { return "csg"; }
    // The preview goes to the scene drawer while the tool is active, and leaves it after.
    void Activate() override;
    void Deactivate() override;

    // Copies of the source's bounded shapes become the shape, where the source lies; "scale"
    // goes back to 1. A source without any leaves an empty shape.
    void MakeExtraDraw(GroupPtr source);
    // Fits the shape to the pointer, "scale" and the zoom, while active.
    void Update();

    // The shape, its preview and the shape's own colours in the group's order.
    const GroupPtr& GetShapeGroup();
    const util::SharedPtr<ExtraDraw>& GetPreview();
    const std::vector<math::Vec4>& GetSavedColors();
    bool IsActive() const { return m_active; }

private:
    // The first shape, a circle, is made at the first use: the switcher is made while the
    // application is, before an entity can take its colour.
    void EnsureShape();
    // The shape's entities enter the scene for the scaling and always leave it again.
    void Rescale(const math::Mat3& transform);
    void RefillLists();
    // The saved colours are the shape's own; the preview shows them half transparent.
    void TakeColors();
    void ShowSavedColors(bool preview);
    // Copies of the shape as new bodies, recorded from the snapshot before the click.
    void PlaceShape(const SnapshotPtr& before);

    script::AttribHandle<float> m_scale;
    float m_lastScale;

public:
    // Written by the option panel and the boolean menu; 0 makes clicks do nothing.
    CSG::Operation m_operation;

private:
    GroupPtr m_shapeGroup;
    std::vector<util::SharedPtr<FiniteGeomEntity>> m_shapeEntities;
    std::vector<math::Vec4> m_savedColors;
    bool m_active;
    float m_lastZoom;
    util::SharedPtr<ExtraDraw> m_preview;
    bool m_firstShapePending;
};

using CSGToolPtr = util::SharedPtr<CSGTool>;

} // namespace app
