#pragma once

#include "app/tools/AbstractSketchTool.h"

#include <vector>

namespace app
{

class FiniteGeomEntity;
using FiniteGeomEntityPtr = util::SharedPtr<FiniteGeomEntity>;
class JointEntity;
using JointEntityPtr = util::SharedPtr<JointEntity>;

// "sketch", the tool at start: the shape of a freehand stroke says what it makes. An X over
// a body welds there, a zigzag between two shapes is a spring, a small circle on a body a
// hinge, any other loop a polygon body or, around things, a selection; a straight stroke
// strikes through what it crosses. A stroke that means nothing stays on screen for two
// seconds as the previous stroke, which the next one may cross to form an X or extend.
class SketchTool : public AbstractSketchTool
{
public:
    SketchTool();
    ~SketchTool() override;

    void OnKey(const input::KeyEvent& event) override;
    // Refused, the event left alone, on selected water.
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The previous stroke goes when it is more than two seconds old.
    void Update(math::real dt) override;
    // The previous stroke in red, fading over its two seconds; the live stroke light green.
    void Draw(const DrawInfo& info) override;
    // Both strokes go.
    void Cancel() override;
    util::String GetName() const override { return "sketch"; }

    // What the finished stroke means, done.
    void AnalyzeDrawing();
    // The X: a straight stroke crossing the previous one once, of similar length, over a
    // body, welds there in one "UndoFixate" step.
    bool TestFixate();
    // The zigzag from the shape under its first point to another under its last: a spring
    // of their distance in one "UndoSpring" step.
    bool TestSpring();
    // A closed stroke: the selection of what it encloses, a hinge, or a polygon body that
    // takes over the background pins inside it.
    void CreatePolygon(const physics::PolygonPtr& polygon);
    // A small, round loop on a body: a hinge at its centre in one "UndoHinge" step.
    bool TestHinge(const physics::PolygonPtr& polygon);

    // Re-draws the stretch of the entity's outline or one of its holes between the first and
    // the last place the stroke crosses it, in one "UndoSketchAdjust" step.
    bool TestAdjust(const FiniteGeomEntityPtr& entity, const Line& stroke);
    // The contour with the shorter stretch between its first and last crossing with the
    // stroke replaced by the stroke; false for fewer than two crossings.
    static bool AdjustOutline(const math::Vec2List& contour, const Line& stroke,
                              math::Vec2List& adjusted);
    // The shared mesh of the surfaces, repaired where the repair leaves a valid polygon;
    // offset as PolygonManager::Create gives it.
    static physics::PolygonMeshPtr MakeRepairedMesh(const geom::SurfaceList& surfaces,
                                                    math::Vec2* offset);

    const Line& GetStroke() const { return m_stroke; }
    const Line& GetLastStroke() const { return m_lastStroke; }
    double GetLastStrokeTime() const { return m_lastStrokeTime; }

private:
    void SetLastStroke(const Line& stroke);
    // The lasso: what the polygon encloses becomes the selection. Until something is found,
    // the joints pinned to the background inside it are listed in pinned instead.
    bool SelectEnclosed(const physics::Polygon& polygon, std::vector<JointEntityPtr>& pinned);
    void MakePolygonBody(const physics::PolygonPtr& polygon,
                         const std::vector<JointEntityPtr>& pinned);

    Line m_stroke;
    Line m_lastStroke;
    // When m_lastStroke was set, in seconds of the tick counter.
    double m_lastStrokeTime;
};

using SketchToolPtr = util::SharedPtr<SketchTool>;

} // namespace app
