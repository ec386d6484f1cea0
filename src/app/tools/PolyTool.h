#pragma once

#include "app/tools/AbstractSketchTool.h"

namespace app
{

// "polygon": a closed freehand stroke becomes a polygon body, or, around entities or water,
// selects them; a straight stroke strikes through what it crosses. Its points go through
// the grid's snap.
class PolyTool : public AbstractSketchTool
{
public:
    PolyTool();
    ~PolyTool() override;

    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The stroke and the live segment to the pointer, in the colour that stands out.
    void Draw(const DrawInfo& info) override;
    void Cancel() override;
    util::String GetName() const override { return "polygon"; }

    // What the finished stroke means: an erase, a lasso, a new body or nothing.
    void AnalyzeDrawing();

    const Line& GetStroke() const { return m_stroke; }

private:
    Line m_stroke;
};

using PolyToolPtr = util::SharedPtr<PolyTool>;

// Polyline tests for closing a stroke by hand. Segments that share a point with the one
// tested never count.
// Whether the first segment of the closed outline crosses another of its segments.
bool FirstSegmentCrossesOutline(const math::Vec2List& outline);
// Whether the segment from the open stroke's last point back to its first crosses it.
bool ClosingSegmentCrossesStroke(const math::Vec2List& stroke);
// Cuts a stroke down to the loop around its middle, closed at the crossing that bounds it.
// Without crossings the stroke stays, closed when its ends lie within an eighth of its
// length; a stroke crossed everywhere is emptied. Whether the result is closed.
bool TrimToLoop(math::Vec2List& stroke);

} // namespace app
