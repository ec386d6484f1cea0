#pragma once

#include "app/tools/Tool.h"
#include "geom/Poly.h"
#include "math/Mat2D.h"
#include "script/TypedAttributes.h"
#include "util/HashMap_Closed.h"

#include <vector>

namespace app
{

class FiniteGeomEntity;
using FiniteGeomEntList = std::vector<util::SharedPtr<FiniteGeomEntity>>;
class PolyEntity;
using PolyEntityPtr = util::SharedPtr<PolyEntity>;
class Snapshot;
using SnapshotPtr = util::SharedPtr<Snapshot>;

// "brush": paints solid material into the scene with the left button, or erases it with the
// right one, laying one stamp a frame: the brush swept from the last stamp to the pointer.
// A stroke unites with its own shape and the selected bodies ("overdraw": every body it
// touches) and is glued to the other bodies it touches; an erase stroke erodes the selected
// bodies, else one body chosen at the press ("overdraw": every body). Each stroke is one undo
// step. Shift pauses a stroke; a pen's pressure widens the brush up to eight times.
class CSGBrushTool : public Tool
{
public:
    CSGBrushTool();
    ~CSGBrushTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    void OnClick(const input::ClickEvent& event) override;
    void Update(math::real dt) override;
    // The next stamp's outline; without a stroke only while the GUI shows its cursor.
    void Draw(const DrawInfo& info) override;
    // What the stroke changed stays, recorded as its undo step.
    void Cancel() override;
    bool AllowsSelect() const override { return false; }
    util::String GetName() const override { return "brush"; }

    // One stamp to the world point, through the grid, while a stroke runs.
    void ApplyMM(const math::Vec2& position);
    // Lays the stamp from the last one to the world point; a stamp that fails is dropped.
    void Operate(const math::Vec2& position);
    void BeginStroke(int key);
    void EndStroke();
    // "radius" screen centimetres in world units, widened by a recent pen's pressure.
    math::real GetBrushRadius() const;

    bool IsErasing() const { return m_erasing; }
    const FiniteGeomEntList& GetEraseTargets() const { return m_eraseTargets; }
    const PolyEntityPtr& GetStrokeEntity() const { return m_strokeEntity; }

private:
    using StrokePolygonMap = util::HashMap_Closed<PolyEntityPtr, math::TMat2D<float>>;

    FiniteGeomEntList FindStampTargets(const geom::SurfaceList& stamp);
    // The stamp again from where the last one lies on the body now, when the stroke works on
    // one body of its own making that has moved since.
    void FollowBody(const FiniteGeomEntList& targets, geom::SurfaceList& stamp,
                    const math::Vec2& position, math::real radius) const;
    void Erase(const geom::SurfaceList& stamp, const FiniteGeomEntList& targets);
    void Paint(const geom::SurfaceList& stamp, const FiniteGeomEntList& targets);
    // The stroke's first polygon, where nothing it can unite with lies.
    PolyEntityPtr StartPolygon(const geom::SurfaceList& stamp);
    void GlueToTouched(const geom::SurfaceList& stamp, const PolyEntityPtr& result) const;
    void Remember(const PolyEntityPtr& polygon);
    void ForgetRemoved();
    void ChooseEraseTargets();
    // The step from the stroke's snapshot, and the stroke's state emptied.
    void RecordStroke();

    script::AttribHandle<float> m_radius;
    script::AttribHandle<bool> m_calligraphy;
    script::AttribHandle<bool> m_overdraw;
    script::AttribHandle<bool> m_eraser;
    SnapshotPtr m_before;
    math::Vec2 m_lastPos;
    math::real m_lastRadius;
    bool m_erasing;
    PolyEntityPtr m_strokeEntity;
    FiniteGeomEntList m_eraseTargets;
    bool m_targetsChosen;
    // Every polygon the stroke made, with the inverse of its world transform when made.
    StrokePolygonMap m_strokePolygons;
};

using CSGBrushToolPtr = util::SharedPtr<CSGBrushTool>;

// The bodies an erase stroke works on, for its first stamp: the selected ones it touches,
// else the body under the pointer, else the last of those it touches.
FiniteGeomEntList FindBrushTargets(const geom::SurfaceList& stamp);

} // namespace app
