#pragma once

#include "app/tools/AbstractSketchTool.h"
#include "geom/Poly.h"

#include <vector>

namespace app
{

class FiniteGeomEntity;

// "cut": a freehand stroke cuts the bodies it runs across into pieces and removes the springs
// and hinges it crosses, in one undo step; a closed stroke that cuts nothing selects what it
// encloses or becomes a polygon body. Its points go through the grid's snap.
class CutTool : public AbstractSketchTool
{
public:
    CutTool();
    ~CutTool() override;

    void OnKey(const input::KeyEvent& event) override;
    void OnDragStart(const input::DragEvent& event) override;
    void OnDrag(const input::DragEvent& event) override;
    void OnDragEnd(const input::DragEvent& event) override;
    // The stroke and the live segment to the pointer, in the colour that stands out.
    void Draw(const DrawInfo& info) override;
    void Cancel() override;
    util::String GetName() const override { return "cut"; }

    // The cut of the finished stroke.
    void CalcAndCut();

    const Line& GetStroke() const { return m_stroke; }

protected:
    // The polygon of one piece of a cut body; throws when the piece makes no valid polygon.
    virtual physics::PolygonPtr MakePiece(const geom::SurfaceList& piece) const;

private:
    // The polygons of the pieces the line cuts the body into; false, leaving the body alone,
    // when it cuts nothing, fails, or no piece could be built.
    bool CutBody(const FiniteGeomEntity& body, const Line& line, bool closed,
                 std::vector<physics::PolygonPtr>& pieces) const;

    Line m_stroke;
};

using CutToolPtr = util::SharedPtr<CutTool>;

} // namespace app
