/*
 * Turns a left drag into a gear outline and, on release, into a polygon hinged at m_center.
 * GetGearSurfaces is the one source of the shape: Draw calls it for the preview and the cog
 * counts, and OnDragEnd calls it afresh, so the finished gear follows the pointer at release and
 * not the last drawn frame. Outlines are built around the origin, then turned and moved to
 * m_center. GearifyOutline and AddCog serve MakeGearPolygon instead, which puts cogs along given
 * contours and takes no part in the drag.
 */
#include "app/tools/GearTool.h"

#include "app/base/Shell.h"
#include "app/entities/DrawInfo.h"
#include "app/entities/DrawLine.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolEdit.h"
#include "app/tools/ToolInput.h"
#include "app/tools/ToolLabel.h"
#include "gui/Runtime.h"
#include "input/Events.h"
#include "logging/Log.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/Renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace app
{

namespace
{

const int kCirclePoints = 128;
const math::real kGearFriction = math::real(0.05);
const math::real kGearRestitution = math::real(0.05);
const math::real kHingeScale = math::real(0.55);

math::real AngleOf(const math::Vec2& v)
{
    // A pointer exactly on the centre has no direction, and the gear then stays unturned.
    return v.x == 0 && v.y == 0 ? 0 : std::atan2(v.y, v.x);
}

// The outer contour: cogs, or a plain circle without outer teeth.
void AddOuterContour(math::Vec2List& out, math::real& radius, bool teeth, math::real cogSize,
                     unsigned* cogCount)
{
    if (teeth)
        CalcGearOutline(out, radius, cogSize, cogCount);
    else
        MakeCirclePoints(out, radius, kCirclePoints);
}

} // namespace

GearTool::GearTool()
    : m_cogSize(script::CreateAttrib(this, "cogSize", 0.2f)),
      m_inside(script::CreateAttrib(this, "inside", false)),
      m_outside(script::CreateAttrib(this, "outside", true)),
      m_thickness(script::CreateAttrib(this, "thickness", 0.4f)), m_center(0, 0)
{
}

GearTool::~GearTool() = default;

void GearTool::OnDragStart(const input::DragEvent& event)
{
    StartShapeDrag(*this, event, m_center);
}

void GearTool::GetGearSurfaces(geom::SurfaceList& out, unsigned* outerCogs,
                               unsigned* innerCogs) const
{
    const math::Vec2 p = GetShell().GetMousePos();
    math::real r = (p - m_center).Length();
    // Zeroed first because a plain circle, or an inner radius below 0, never writes its count.
    if (outerCogs)
        *outerCogs = 0;
    if (innerCogs)
        *innerCogs = 0;
    const math::real cogSize = m_cogSize.Get();
    const bool outside = m_outside.Get();
    // Emptied before resizing, since the contour builders append and Draw passes the same list
    // each time.
    out.clear();
    out.resize(m_inside.Get() ? 2 : 1);
    // With teeth, r comes back as the rounded pitch radius, so the ring's width below is measured
    // from the outline really built.
    AddOuterContour(out[0], r, outside, cogSize, outerCogs);
    if (m_inside.Get())
    {
        // Outer roots lie a quarter cog inside r and inner tips a quarter cog outside the inner
        // radius, so the least width is a whole cog with outer teeth and half a cog without. With
        // thickness 0.4, cog 0.2 and r 0.987, the inner radius is 0.587, which gives 18 cogs.
        const math::real width = std::max(m_thickness.Get(), cogSize * (outside ? 1 : 0.5f));
        math::real inner = r - width;
        CalcGearOutline(out[1], inner, cogSize, innerCogs);
        // A ring wider than the radius gives a negative inner radius and no points; the gear is
        // then solid. Otherwise the inner contour is reversed, so that it runs against the outer
        // one, as a hole does.
        if (out[1].empty())
            out.pop_back();
        else
            std::reverse(out[1].begin(), out[1].end());
    }
    // The outline starts with a tooth tip at angle 0, so turning by the pointer's angle brings
    // that tooth to the pointer. This must precede the shift to m_center, as the rotation is about
    // the origin.
    const math::real a = AngleOf(p - m_center);
    const math::real c = std::cos(a), s = std::sin(a);
    for (math::Vec2List& contour : out)
        for (math::Vec2& q : contour)
            q = math::Vec2(c * q.x - s * q.y, s * q.x + c * q.y) + m_center;
    geom::SurfaceList repaired;
    if (FixSelfIntersection(out, repaired))
        out.swap(repaired);
}

util::String GearTool::GetGearLabel(unsigned outerCogs, unsigned innerCogs)
{
    util::String label;
    if (outerCogs)
        label += gui::Translate("GearOuter") + " = " + std::to_string(outerCogs) + "\n";
    if (innerCogs)
        label += gui::Translate("GearInner") + " = " + std::to_string(innerCogs) + "\n";
    // Drops the last line break, so that one line or two end without an empty line below.
    if (!label.empty())
        label.erase(label.size() - 1);
    return label;
}

void GearTool::Draw(const DrawInfo& info)
{
    if (!IsDragging())
        return;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor kept;
    // The contrast colour replaces only red, green and blue; the alpha stays that of the current
    // colour.
    const math::Vec4 color(info.contrastColor.x, info.contrastColor.y, info.contrastColor.z,
                           kept.Get().w);
    if (color != kept.Get())
        renderer.SetColor(color);
    unsigned outer = 0, inner = 0;
    GetGearSurfaces(m_preview, &outer, &inner);
    for (const math::Vec2List& contour : m_preview)
        DrawClosedLine(contour);
    const util::String label = GetGearLabel(outer, inner);
    if (!label.empty())
        DrawToolLabel(m_center, label);
}

PolyEntityPtr GearTool::MakeGear(const geom::SurfaceList& surfaces) const
{
    math::Vec2 offset;
    // The factory hands back an offset along with the mesh, and the polygon needs both to lie
    // where the outline was drawn.
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(surfaces, 0, &offset);
    const physics::PolygonPtr polygon(new physics::Polygon(mesh, offset));
    polygon->SetFriction(kGearFriction);
    polygon->SetRestitution(kGearRestitution);
    return PolyEntityPtr(new PolyEntity(polygon));
}

// What entered the scene before a failure goes again with the before-state.
void GearTool::OnDragEnd(const input::DragEvent&)
{
    if (!IsDragging())
        return;
    try
    {
        // Made before anything changes, as it holds the state that a failure returns to; Record at
        // the end keeps the edit.
        ToolEdit edit;
        geom::SurfaceList surfaces;
        GetGearSurfaces(surfaces, nullptr, nullptr);
        const PolyEntityPtr gear = MakeGear(surfaces);
        Shell& shell = GetShell();
        Scene& scene = *Scene::GetInstance();
        const HingeEntityPtr hinge(new HingeEntity(shell.GetCentimeter()));
        // Looked up while the gear is not yet in the scene; afterwards the gear itself could be
        // found at its own centre and the hinge would join it to itself.
        hinge->SetEnd(0, scene.GetGeomAt(m_center, math::REAL_INFINITY), m_center);
        hinge->SetEnd(1, gear->GetGeom(), m_center);
        hinge->UpdateWorldPos();
        hinge->Reconnect();
        // Replaces the size given at construction: a snapped drag length of 2 gives a hinge of
        // 1.1.
        hinge->m_size = kHingeScale * (m_center - shell.GetSnappedMousePos()).Length();
        scene.AddEntity(gear);
        scene.AddEntity(hinge);
        const GroupPtr group(new Group(util::String()));
        group->Add(gear);
        group->Add(hinge);
        scene.AddGroup(group);
        edit.Record("UndoGear");
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_WARNING, util::String("GearTool failed: ") + e.what());
    }
    // Reached after success and after a logged failure alike, so that a failed gear does not leave
    // the drag and its preview running.
    SetDrag(false);
}

void CalcGearOutline(math::Vec2List& out, math::real& radius, math::real cogSize,
                     unsigned* cogCount)
{
    if (radius < 0)
        return;
    const double twoPi = 2 * M_PI;
    // Compared before the conversion, so that a NaN or huge ratio cannot overflow it.
    const double whole = std::floor(twoPi * radius / cogSize + 0.5);
    // Three is the least count that works: with two, the root angle o would exceed the room left
    // beside the tip and the flanks s would turn negative. The negated test also sends NaN to 3.
    const unsigned n = !(whole > 2) ? 3 : whole > 1024 ? 1024 : unsigned(whole);
    if (cogCount)
        *cogCount = n;
    const double pitch = twoPi / n;
    const double d = pitch / 5;
    const double f = pitch - d;
    const double pitchRadius = n * double(cogSize) / twoPi;
    radius = math::real(pitchRadius);
    const double ro = pitchRadius + cogSize / 4.0;
    const double ri = pitchRadius - cogSize / 4.0;
    // The root spans a wider angle than the tip because it lies on a smaller circle; scaling by ro
    // / ri makes both arcs equally long. What remains of the pitch is split evenly between the two
    // flanks.
    const double o = d * ro / ri;
    const double s = (f - o) / 2;
    const size_t first = out.size();
    out.resize(first + 4 * size_t(n));
    math::Vec2* q = &out[first];
    const auto at = [](double r, double angle)
    { return math::Vec2(math::real(r * std::cos(angle)), math::real(r * std::sin(angle))); };
    for (unsigned i = 0; i < n; ++i)
    {
        const double theta = i * twoPi / n;
        *q++ = at(ro, theta);
        *q++ = at(ro, theta + d);
        *q++ = at(ri, theta + d + s);
        *q++ = at(ri, theta + d + s + o);
    }
}

void MakeCirclePoints(math::Vec2List& out, math::real radius, int count)
{
    if (radius < 0 || count <= 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The last point stops one step short of the first, since the contour is closed by whoever
        // uses it.
        const double angle = i * 2 * M_PI / count;
        out.push_back(
            math::Vec2(math::real(radius * std::cos(angle)), math::real(radius * std::sin(angle))));
    }
}

void MakeGearPolygon(const GearTool& tool, const geom::SurfaceList& in, geom::SurfaceList& out)
{
    // Existing contours in out would keep their points, as GearifyOutline appends; pass an empty
    // list.
    out.resize(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        GearifyOutline(in[i], out[i], tool.m_cogSize.Get());
}

// A contour without length gets no cogs: its step would be 0 and the walk would never end.
void GearifyOutline(const math::Vec2List& in, math::Vec2List& out, math::real cogSize)
{
    const size_t count = in.size();
    math::real perimeter = 0;
    for (size_t i = 0; i < count; ++i)
        perimeter += (in[(i + 1) % count] - in[i]).Length();
    const double whole = std::floor(perimeter / cogSize + 0.5);
    const unsigned n = !(whole >= 3) ? 3 : whole > 1024 ? 1024 : unsigned(whole);
    const math::real step = perimeter / math::real(n);
    // Also covers an empty contour, whose perimeter is 0, and so guards the access to in[0] below.
    if (!(step > 0) || !std::isfinite(step))
        return;
    math::Vec2 q = in[0];
    math::real walked = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const math::Vec2& vertex = in[(i + 1) % count];
        walked += (vertex - in[i]).Length();
        // Places a cog while at least half a step is left and carries the remainder to the next
        // edge. With a step of 0.2, an edge of 0.45 takes two cogs and carries 0.05; one of 0.55
        // takes three and carries -0.05.
        while (walked >= step / 2)
        {
            const math::Vec2 toward = vertex - q;
            const math::real distance = toward.Length();
            // On top of the vertex there is no direction to normalise; zero avoids a division by
            // almost nothing.
            const math::Vec2 dir =
                distance < math::real(1e-7) ? math::Vec2(0, 0) : toward / distance;
            const math::Vec2 next = q + dir * step;
            AddCog(out, q, next);
            walked -= step;
            q = next;
        }
    }
}

void AddCog(math::Vec2List& out, math::Vec2 a, math::Vec2 b)
{
    const math::Vec2 d = b - a;
    // A quarter of the chord, turned left. On a counter-clockwise contour -e points outward, so
    // the first two points form the tip and the last two the root. From (0, 0) to (1, 0) they are
    // (0, -0.25), (0.2, -0.25), (0.5, 0.25) and (0.7, 0.25); b itself is left to the next cog.
    const math::Vec2 e = math::Vec2(-d.y, d.x) / 4;
    out.push_back(a - e);
    out.push_back(a + d / 5 - e);
    out.push_back(a + d / 2 + e);
    out.push_back(a + d * math::real(7) / math::real(10) + e);
}

} // namespace app
