#pragma once

#include "app/tools/Tool.h"
#include "geom/Poly.h"
#include "math/Vec2List.h"
#include "math/Vector4.h"
#include "physics/Forward.h"
#include "physics/mesh/PolygonMesh.h"

#include <functional>

namespace input
{
struct DragEvent;
struct KeyEvent;
} // namespace input

namespace app
{

// A drawn stroke: its points in world coordinates in drawing order, the first where the drag
// started.
using Line = math::Vec2List;

// The base of the tools that draw a freehand stroke with the left button. It keeps no state:
// its drag flag tells a stroke is under way, and each tool holds its own stroke, which the
// protected helpers below build from the events the same way for every tool.
class AbstractSketchTool : public Tool
{
public:
    ~AbstractSketchTool() override;

    util::String GetName() const override { return "sketch"; }

    // Whether the stroke runs near its chord all along without crossing itself.
    bool IsStraightLine(const Line& stroke) const;
    // The polygon, in no body yet, that a nearly closed stroke outlines; null for a stroke
    // too short on screen, with too few points or open.
    physics::PolygonPtr MakePolygonFromStroke(const Line& stroke) const;
    // Erases what the stroke strikes through as one undo step; false when it struck nothing.
    // A struck selected entity takes the whole selection with it, and a plane goes only alone.
    static bool TestEraseLine(const Line& stroke);

    // How a tool's candidate points are made and taken.
    struct StrokeRules
    {
        // Through the grid's snap after the camera.
        bool snap;
        // A point exactly equal to the last one is not taken, whatever the spacing.
        bool refuseEqual;
    };
    // The polygon and the cut tool's.
    static constexpr StrokeRules kSnappedRules = {true, true};

    // One segment for each two points in a row, none back to the first.
    static physics::PolygonMesh::SegmentList StrokeSegments(const Line& stroke);
    // The sum of the segments' lengths, none back to the first point.
    static math::real StrokeLength(const Line& stroke);

protected:
    AbstractSketchTool();

    // A "mouse_left" drag start not handled yet begins the stroke with its start point.
    bool BeginStroke(const input::DragEvent& event, Line& stroke, const StrokeRules& rules);
    // The pointer offered while no Shift key is held.
    void ExtendStroke(const input::DragEvent& event, Line& stroke, const StrokeRules& rules);
    // Escape cancels; a released Shift key offers the pointer, which draws a straight edge.
    void StrokeKey(const input::KeyEvent& event, Line& stroke, const StrokeRules& rules);
    // The end point offered, then the finishing call with two points or more; the stroke is
    // over afterwards, also when the call throws.
    void EndStroke(const input::DragEvent& event, Line& stroke, const StrokeRules& rules,
                   const std::function<void()>& finish);
    // The stroke and the live point at the pointer, in the colour.
    static void DrawStroke(const Line& stroke, const math::Vec4& color, const StrokeRules& rules);

    // A new polygon, in no body, on the shared mesh of the world outline, lying where it is.
    static physics::PolygonPtr MakePolygon(const geom::SurfaceList& surfaces);
    // The lasso: with "allowDrawSelect" the things inside the polygon join the selection by
    // the modifiers held. Whether it selected anything.
    static bool SelectInside(const physics::Polygon& polygon);
    // The polygon as a new body ("glueToWorld": on the world body) in one "UndoPolygon" step.
    // A failure puts the scene back as it was before and passes on.
    static void AddPolygonBody(const physics::PolygonPtr& polygon);
    // The polygon's entity into the scene, its shape on the world body with "glueToWorld".
    static void PlacePolygonBody(const physics::PolygonPtr& polygon);
    // The edit between a snapshot and its undo step under the key; a failure puts the
    // snapshot back, records nothing and passes on.
    static void RecordEdit(const util::String& undoKey, const std::function<void()>& edit);

private:
    static math::Vec2 ToWorld(const math::Vec2& guiPoint, const StrokeRules& rules);
    // The point rule: the spacing from the last point, and the equal-point rule.
    static void OfferPoint(Line& stroke, const math::Vec2& point, const StrokeRules& rules);
};

} // namespace app
