#pragma once

#include "app/tools/Tool.h"
#include "geom/Poly.h"
#include "math/Vector2.h"
#include "script/TypedAttributes.h"

namespace app
{

class PolyEntity;
using PolyEntityPtr = util::SharedPtr<PolyEntity>;

// Draws a toothed wheel: a left drag from the centre outward shows the outline, turned so
// that a tooth points at the pointer, with its number of cogs; the release makes it a polygon
// hinged at its centre to what lies there, both in a new group, one undo step "UndoGear". The
// cog size, the outer and inner teeth and the ring's width are the tool's own attributes,
// edited through its options panel.
class GearTool : public Tool
{
public:
    GearTool();
    ~GearTool() override;

    void OnDragStart(const input::DragEvent& event) override;
    // The preview follows the pointer as it is drawn.
    void OnDrag(const input::DragEvent&) override {}
    // Ends the drag whatever the event; a failure is logged and leaves the scene as it was.
    void OnDragEnd(const input::DragEvent& event) override;
    void Draw(const DrawInfo& info) override;
    util::String GetName() const override { return "gears"; }

    // The gear for the pointer's world position now; the counts, each optional, are 0 for a
    // contour without cogs.
    void GetGearSurfaces(geom::SurfaceList& out, unsigned* outerCogs, unsigned* innerCogs) const;
    // One line per contour with cogs, outer first, in the language's words.
    static util::String GetGearLabel(unsigned outerCogs, unsigned innerCogs);

    script::AttribHandle<float> m_cogSize;
    script::AttribHandle<bool> m_inside;
    script::AttribHandle<bool> m_outside;
    script::AttribHandle<float> m_thickness;
    math::Vec2 m_center;

protected:
    // The gear entity of the outline, not yet in the scene; a seam for its failures.
    virtual PolyEntityPtr MakeGear(const geom::SurfaceList& surfaces) const;

private:
    // Reused by every drawn frame.
    geom::SurfaceList m_preview;
};

using GearToolPtr = util::SharedPtr<GearTool>;

// The points of a circle with cogs of the length around the origin; the radius becomes the
// pitch radius that holds a whole number of them, 3 to 1024. Nothing for a negative radius.
void CalcGearOutline(math::Vec2List& out, math::real& radius, math::real cogSize,
                     unsigned* cogCount);
// count points of the circle at angles i 2 pi / count; nothing for a negative radius or count.
void MakeCirclePoints(math::Vec2List& out, math::real radius, int count);
// Every contour of in with cogs of the tool's size along it.
void MakeGearPolygon(const GearTool& tool, const geom::SurfaceList& in, geom::SurfaceList& out);
// Cogs along a closed contour, 3 to 1024 of them, each on a straight step aimed at the
// outline's vertices.
void GearifyOutline(const math::Vec2List& in, math::Vec2List& out, math::real cogSize);
// The four points of one cog on the chord from a to b.
void AddCog(math::Vec2List& out, math::Vec2 a, math::Vec2 b);

} // namespace app
