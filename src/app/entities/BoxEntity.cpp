/*
 * Gives a physics box its look, its editing tests and its copies. The size lives in the shared
 * physics box, and drawing, saving and hit tests read it from there. Drawing moves into the box's
 * frame, paints the body with a shader or else with fixed-function OpenGL, then lays ruler and
 * text on top. A scaled copy remains a box while its sides stay perpendicular and turns into a
 * polygon otherwise. Code that changes the extents has to update the body's mass itself.
 */
#include <GL/gl.h>

#include "app/entities/BoxEntity.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/DrawLine.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Scene.h"
#include "geom/Simplify.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "math/Matrix4.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/ReflectedSerializer.h"
#include "util/LexCast.h"
#include "util/Profiler.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// Written by Serialize and looked up by Deserialize; if the two differed, a loaded box would
// silently keep the size it had.
const char* const kSizeKey = "size";
// Labels are a few glyphs long: this many glyph cells cover any of them.
const real kLabelCells = 16;

// The texture coordinate is the local position itself, which the texture matrix later maps onto
// the image. It has to precede the vertex, since OpenGL attaches the current coordinate to each
// vertex it receives.
void Vertex(real x, real y)
{
    rendering::GL().TexCoord2f(x, y);
    rendering::GL().Vertex2f(x, y);
}

// The band between the outer and the inner rectangle as one strip.
void DrawFrame(real hx, real hy, real ix, real iy)
{
    // Outer and inner corners alternate and the first pair is repeated at the end, so ten vertices
    // give eight triangles, two a side, and the band closes.
    rendering::GL().Begin(GL_TRIANGLE_STRIP);
    Vertex(-hx, -hy);
    Vertex(-ix, -iy);
    Vertex(-hx, hy);
    Vertex(-ix, iy);
    Vertex(hx, hy);
    Vertex(ix, iy);
    Vertex(hx, -hy);
    Vertex(ix, -iy);
    Vertex(-hx, -hy);
    Vertex(-ix, -iy);
    rendering::GL().End();
}

// The camera's view in the box's frame.
math::BoundingBox2 LocalView(const physics::Geom& geom)
{
    const math::BoundingBox2 view = GetShell().GetVisibleBox();
    const math::Mat3 toLocal = math::ToMat3(geom.GetWorldTransformInv());
    math::BoundingBox2 local;
    // A turned box sees the view as a tilted rectangle, so all four corners are needed. The result
    // encloses that rectangle: at 45 degrees a square view of half size 1 gets half size 1.41.
    // Clipping against it may keep something off screen but drops nothing visible.
    for (const Vec2& corner :
         {view.min, Vec2(view.max.x, view.min.y), view.max, Vec2(view.min.x, view.max.y)})
        local.Add(math::TransformPointAffine(toLocal, corner));
    return local;
}

// The left side has its own margin because a label starts at its tick and runs right, so a tick
// beyond the left edge can still have text in view.
math::BoundingBox2 Grown(math::BoundingBox2 box, real left, real others)
{
    box.min -= Vec2(left, others);
    box.max += Vec2(others, others);
    return box;
}

// Glyphs of the given height at the origin, upright in the world's frame.
void DrawLabel(gui::Font& font, const util::String& text, const Vec2& at, real height)
{
    const rendering::MatrixScope matrix;
    rendering::GL().Translatef(at.x, at.y, 0);
    // Font rows run downwards while the world's y runs upwards; without the flip the glyphs would
    // stand on their heads.
    rendering::GL().Scalef(1, -1, 1);
    rendering::GL().Scalef(height, height, 1);
    font.Draw(text, gui::Font::NO_SHADOW);
}

} // namespace

// The base and m_box hold the same physics box, so a change through either is seen by both.
BoxEntity::BoxEntity(const util::SharedPtr<physics::Box>& box)
    : FiniteGeomEntity(box), m_box(box), m_ruler(script::CreateAttrib(this, "ruler", false)),
      m_text(script::CreateAttrib(this, "text", util::String())),
      m_textColor(script::CreateAttrib(this, "textColor", math::Vec4(1, 1, 1, 1))),
      m_textScale(script::CreateAttrib(this, "textScale", 0.1f))
{
    SetReflectedName("box");
}

BoxEntity::~BoxEntity() = default;

void BoxEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    FiniteGeomEntity::Serialize(serializer);
    // The full size is stored, not the half extents; Deserialize halves it again.
    serializer.Set(kSizeKey, 2 * GetHalfExtents());
}

void BoxEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    FiniteGeomEntity::Deserialize(serializer);
    // Data without a size leaves the present extents and mass alone.
    if (!serializer.Has(kSizeKey))
        return;
    SetHalfExtents(0.5f * serializer.Get<Vec2>(kSizeKey));
    m_box->UpdateBodyMass();
}

// Leaves the mass as it was, so callers follow up with UpdateBodyMass once the extents are final.
void BoxEntity::SetHalfExtents(const Vec2& halfExtents)
{
    m_box->SetHalfExtents(halfExtents);
}

// Two segments cross when each one separates the ends of the other. A point exactly on a line
// counts as not left of it, so a touch counts from one side only: against (0,0)-(2,0), the segment
// from (1,1) to (1,0) crosses and the one from (1,-1) to (1,0) does not. Collinear segments never
// cross.
bool SegmentsCross(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d)
{
    const auto side = [](const Vec2& from, const Vec2& to, const Vec2& x)
    { return math::Cross(to - from, x - from) > 0; };
    return side(a, b, c) != side(a, b, d) && side(c, d, a) != side(c, d, b);
}

// Crossings are summed over the whole stroke, and exactly two means it went in and came out once.
// A stroke that ends inside gives 1 and one that passes through twice gives 4; both are refused.
bool StrokeCrossesOutlineTwice(const Vec2 corners[4],
                               const physics::PolygonMesh::SegmentList& segments)
{
    int crossings = 0;
    for (const physics::PolygonMesh::Segment& segment : segments)
        for (int i = 0; i < 4; ++i)
            crossings +=
                SegmentsCross(segment.start, segment.end, corners[i], corners[(i + 1) % 4]);
    return crossings == 2;
}

// Corners alone settle it for a convex shape. A concave polygon can hold all four corners while a
// side of the outline spans a notch, so for polygons the sides are tested against the edges too.
bool IsOutlineInsideShape(const Vec2 corners[4], const physics::Geom& shape)
{
    for (int i = 0; i < 4; ++i)
        if (!shape.IsInside(corners[i]))
            return false;
    const physics::Polygon* polygon = dynamic_cast<const physics::Polygon*>(&shape);
    if (!polygon)
        return true;
    for (int i = 0; i < 4; ++i)
        for (const physics::PolygonMesh::Segment& other : polygon->GetWorldEdges())
            if (SegmentsCross(corners[i], corners[(i + 1) % 4], other.start, other.end))
                return false;
    return true;
}

// Relies on GetCorners going around the outline; the last edge returns to the first corner.
std::vector<BoxEntity::Edge> BoxEntity::GetEdges() const
{
    Vec2 p[4];
    m_box->GetOBB().GetCorners(p);
    return {{p[0], p[1]}, {p[1], p[2]}, {p[2], p[3]}, {p[3], p[0]}};
}

bool BoxEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    Vec2 corners[4];
    m_box->GetOBB().GetCorners(corners);
    return StrokeCrossesOutlineTwice(corners, segments);
}

bool BoxEntity::IsInsideShape(const physics::Geom& shape) const
{
    Vec2 corners[4];
    m_box->GetOBB().GetCorners(corners);
    return IsOutlineInsideShape(corners, shape);
}

// Appends to the list without clearing it, so callers can gather the points of several entities.
void BoxEntity::AddPoints(math::Vec2List& points) const
{
    Vec2 corners[4];
    m_box->GetOBB().GetCorners(corners);
    for (const Vec2& corner : corners)
        points.push_back(corner);
}

// Despite the name, a larger score means less alike: differing attributes add to the base's score,
// and an entity that is no box gets a penalty of 100000 that outweighs them.
unsigned BoxEntity::Similarity(const Entity* other) const
{
    const unsigned score = FiniteGeomEntity::Similarity(other);
    const BoxEntity* box = dynamic_cast<const BoxEntity*>(other);
    if (!box)
        return score + 100000;
    return score + m_ruler.Differs(box->m_ruler.Get()) + m_text.Differs(box->m_text.Get()) +
           m_textColor.Differs(box->m_textColor.Get()) +
           m_textScale.Differs(box->m_textScale.Get());
}

GeomEntityPtr BoxEntity::Clone() const
{
    const util::SharedPtr<BoxEntity> copy(new BoxEntity(m_box->Clone()));
    copy->CopyProperties(this);
    return copy;
}

GeomEntityPtr BoxEntity::CloneTransformed(real sx, real sy) const
{
    if (sx == 1 && sy == 1)
        return Clone();
    const Vec2 scale(sx, sy);
    const math::OBB2D obb = m_box->GetOBB();
    const Vec2 axes[2] = {obb.axis1, obb.axis2};
    const real halves[2] = {obb.halfExtents.x, obb.halfExtents.y};
    Vec2 e[2];
    real h[2];
    // Each axis is scaled as a vector: its new length stretches the half extent and its direction
    // becomes the new unit axis. An axis scaled to almost nothing gets a zero direction and extent
    // instead of a division by zero.
    for (int k = 0; k < 2; ++k)
    {
        const Vec2 a(axes[k].x * scale.x, axes[k].y * scale.y);
        const real n = a.Length();
        e[k] = n >= real(1e-7) ? a / n : Vec2(0, 0);
        h[k] = n >= real(1e-7) ? halves[k] * n : 0;
    }
    // The geometric mean of the two scales, for the text, which has a single scale: 4 by 1 gives
    // 2, so a text scale of 0.1 becomes 0.2.
    const real t = std::sqrt(std::fabs(scale.x * scale.y));
    const Vec2& c = obb.center;
    // Unequal scaling shears a tilted box. At 45 degrees, a scale of 2 by 1 turns the axes into
    // (0.894, 0.447) and (-0.894, 0.447), whose dot product is -0.6, so the result is a
    // parallelogram that only a polygon can hold. The centre is not scaled in either case.
    if (std::fabs(math::Dot(e[0], e[1])) >= real(0.0001))
    {
        const Vec2 u = h[0] * e[0], v = h[1] * e[1];
        const Vec2 q[4] = {c + u + v, c + u - v, c - u - v, c - u + v};
        math::Vec2List outline;
        for (int k = 0; k < 4; ++k)
            geom::BoxToPolygon(outline, q[k], q[(k + 1) % 4]);
        Vec2 offset;
        const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, &offset);
        const util::SharedPtr<PolyEntity> polygon(
            new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
        polygon->CopyProperties(this);
        return polygon;
    }
    // A mirroring scale leaves the axes left-handed, which no rotation can express. A box is
    // symmetric, so reversing one axis gives the same shape: with -1 by 1, (-1, 0) becomes (1, 0)
    // and the angle is 0.
    if (math::Cross(e[0], e[1]) < 0)
        e[0] = -e[0];
    const util::SharedPtr<physics::Box> box = m_box->Clone();
    box->SetTransform(physics::Transform(e[0].x, e[0].y, c.x, c.y), std::atan2(e[0].y, e[0].x));
    math::OBB2D local;
    local.center = Vec2(0, 0);
    local.axis1 = Vec2(1, 0);
    local.axis2 = Vec2(0, 1);
    local.halfExtents = Vec2(h[0], h[1]);
    box->SetLocalBox(local);
    box->UpdateBodyMass();
    const util::SharedPtr<BoxEntity> copy(new BoxEntity(box));
    // The scaled extents are read before CopyProperties and set again after it, so the copy keeps
    // them whatever the copying does to the size. The mass is then computed once more from the
    // final extents.
    const Vec2 halfExtents = copy->GetHalfExtents();
    copy->CopyProperties(this);
    copy->SetHalfExtents(halfExtents);
    box->UpdateBodyMass();
    if (!m_text.Get().empty() && copy->m_textScale.Differs(m_textScale.Get() * t))
        copy->m_textScale = m_textScale.Get() * t;
    return copy;
}

// Multiplies onto the current matrix, so the caller needs the modelview mode and a MatrixScope
// that undoes it.
void BoxEntity::MultWorldTransform() const
{
    math::glMultMatrix(math::ToMat4(math::ToMat3(m_box->GetWorldTransform())));
}

void DrawCenteredQuad(real a, real b)
{
    rendering::GL().Begin(GL_QUADS);
    Vertex(-a, -b);
    Vertex(-a, b);
    Vertex(a, b);
    Vertex(a, -b);
    rendering::GL().End();
}

// The bare silhouette at the exact extents, without border, texture or pixel margin.
void BoxEntity::DrawShape()
{
    const rendering::MatrixScope matrix;
    MultWorldTransform();
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(0, 0, 0, 0));
    const Vec2 half = GetHalfExtents();
    DrawCenteredQuad(half.x, half.y);
}

void BoxEntity::FitTexture()
{
    GeomEntity::FitTexture();
    if (!rendering::UsableTexture(GetTexture()))
        return;
    const Vec2 size = 2 * GetHalfExtents();
    // Maps local coordinates to the range 0 to 1 across the box: with a width of 4, x = -2 gives
    // -0.5 + 0.5 = 0 and x = 2 gives 1.
    SetTextureMatrix(math::Mat3(1 / size.x, 0, 0.5f, 0, 1 / size.y, 0.5f, 0, 0, 1));
}

void BoxEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("BoxEntity::Draw");
    const math::Vec4 fill = GetColor();
    const math::Vec4 border = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    // Text or a ruler keeps the entity drawn even when fill and border are both invisible.
    if (fill.w <= 0 && (!bordered || border.w <= 0) && m_text.Get().empty() && !m_ruler.Get())
        return;
    static EntityShaders shaders("box", "boxTextured");
    const rendering::MatrixScope matrix;
    MultWorldTransform();
    const rendering::TexturePtr texture = rendering::UsableTexture(GetTexture());
    const bool transparent =
        bordered && texture && texture->GetImage() && texture->GetImage()->IsTransparent();
    const util::SharedPtr<rendering::Shader> shader = info.useShaders
                                                          ? rendering::UsableShader(shaders.Plain())
                                                          : util::SharedPtr<rendering::Shader>();
    // The plain shader decides whether shaders are used at all, even for a textured box. If it
    // works but the textured one does not, the fixed-function path still draws the box.
    if (shader)
    {
        const util::SharedPtr<rendering::Shader> chosen =
            texture ? rendering::UsableShader(shaders.Textured()) : shader;
        if (chosen)
            DrawWithShader(info, *chosen, texture, transparent);
        else
            DrawFixedFunction(info, texture);
    }
    else
        DrawFixedFunction(info, texture);
    const Vec2 half = GetHalfExtents();
    if (m_ruler.Get())
        DrawRuler(info, half.x, half.y);
    if (!m_text.Get().empty())
        DrawText(info, half.x, half.y);
}

void BoxEntity::DrawWithShader(const EntityDrawInfo& info, rendering::Shader& shader,
                               const rendering::TexturePtr& texture, bool transparent)
{
    const math::Vec4 fill = GetColor();
    const bool bordered = ShouldDrawBorder();
    const real p = info.pixelSize;
    const Vec2 half = GetHalfExtents();
    shader.Bind();
    // Uniforms go to the program in use, so they are set after Bind, and only when there is a
    // program.
    if (shader.GetProgram() != 0)
    {
        SetNamedUniform(shader, "InsideColor", fill);
        // Without a border the band takes the fill colour and so cannot be told from the inside.
        SetNamedUniform(shader, "BorderColor", bordered ? GetBorderColor(info, *this) : fill);
        SetNamedUniform(shader, "BorderWidth", float(GetBorderWidth()));
        if (texture)
            SetNamedUniform(shader, "TexturedBorder", int(!transparent));
        SetNamedUniform(shader, "PixelSize", float(p));
        SetNamedUniform(shader, "HalfSize", half);
        if (texture)
        {
            SetNamedUniform(shader, "TexSampler", 0);
            SetNamedUniform(shader, "TexMatrix", GetTextureMatrix());
        }
    }
    if (texture)
        texture->Bind();
    // The quad reaches one pixel past the box while HalfSize keeps the true extents, so the shader
    // also runs for fragments just outside the edge.
    DrawCenteredQuad(half.x + p, half.y + p);
    if (texture)
        rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
    shader.Unbind();
}

void BoxEntity::DrawFixedFunction(const EntityDrawInfo& info, const rendering::TexturePtr& texture)
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const math::Vec4 fill = GetColor();
    const math::Vec4 border = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    const real w = GetBorderWidth();
    const Vec2 half = GetHalfExtents();
    rendering::GLFunctions& gl = rendering::GL();
    {
        const rendering::KeepColor keep;
        // Restores the enable flags at the end of the block, texturing among them; the texture
        // matrix is not covered and is reset by hand below.
        const rendering::AttribScope enable(GL_ENABLE_BIT);
        if (texture)
        {
            gl.MatrixMode(GL_TEXTURE);
            gl.LoadIdentity();
            math::glMultMatrix(math::ToMat4(GetTextureMatrix()));
            gl.Enable(GL_TEXTURE_2D);
            texture->Bind();
        }
        const real ix = half.x - w, iy = half.y - w;
        if (!bordered || texture)
        {
            renderer.SetColor(fill);
            // With a texture the quad covers the full extents, and a border is drawn over it as a
            // line further down.
            DrawCenteredQuad(half.x, half.y);
        }
        else if (ix <= 0 || iy <= 0)
        {
            // The border is at least as wide as the box is deep, so no inside remains: half
            // extents 0.5 by 0.02 with a border of 0.03 give iy = -0.01, which would turn the
            // inner rectangle over.
            renderer.SetColor(border);
            DrawCenteredQuad(half.x, half.y);
        }
        else
        {
            renderer.SetColor(fill);
            // Inside and frame meet without overlapping, so translucent colours are not blended
            // twice.
            DrawCenteredQuad(ix, iy);
            renderer.SetColor(border);
            DrawFrame(half.x, half.y, ix, iy);
        }
        if (texture)
        {
            gl.BindTexture(rendering::kGLTexture2D, 0);
            // The reset has to come before the switch to modelview, or it would wipe out the box's
            // transform.
            gl.LoadIdentity();
            gl.MatrixMode(GL_MODELVIEW);
        }
    }
    // Drawn after the block above has ended, when the texture is unbound and the enable flags are
    // back.
    if (texture && bordered)
    {
        const rendering::KeepColor keep;
        renderer.SetColor(border);
        math::Vec2List outline;
        for (const Vec2& corner : {Vec2(half.x, half.y), Vec2(-half.x, half.y),
                                   Vec2(-half.x, -half.y), Vec2(half.x, -half.y)})
            outline.push_back(corner);
        DrawLine(outline, true, true, info.pixelSize, real(w * 1.4142135623730951));
    }
}

void BoxEntity::DrawText(const EntityDrawInfo&, real hx, real hy)
{
    const util::ProfileScope scope("BoxEntity::DrawText");
    const rendering::KeepColor keep;
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
    const real scale = m_textScale.Get();
    gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    style.glyphWidth = scale;
    style.glyphHeight = -scale;
    style.color = m_textColor.Get();
    // A quarter of the text scale stays free on either side: with hx = 1 and scale 0.1 the text
    // starts at -0.975 and wraps after 1.95, at 0.975.
    style.wrapWidth = 2 * hx - 0.5f * scale;
    gui::FontFormater::DrawString(style, Vec2(0.25f * scale - hx, hy), m_text.Get(),
                                  gui::Font::NO_SHADOW);
}

// Finds the ticks in view by arithmetic, so a long box seen close up costs no more than its
// visible part. Tick i stands at i * step - hx; tick 0, on the left edge, is left out. With step
// 1, hx 5, margin 0.5 and a view from -2 to 10, the first is 3 and the estimate for the last is
// 10; that one stands at 5, not below 4.5, so the answer is 3 to 9.
RulerTicks VisibleRulerTicks(real step, real hx, real endMargin, real top, real bottom,
                             const math::BoundingBox2& clip)
{
    // First above last marks an empty range, so a caller's loop simply does not run.
    const RulerTicks none{1, 0};
    if (!(step > 0) || !std::isfinite(step) || top < clip.min.y || bottom > clip.max.y)
        return none;
    const auto inside = [&](long i) { return real(i) * step - hx < hx - endMargin; };
    const double lowest = std::ceil((double(clip.min.x) + hx) / step);
    const double highest = std::floor((double(clip.max.x) + hx) / step);
    const double end = std::floor((2.0 * hx - endMargin) / step) + 1;
    const double first = std::max(1.0, lowest);
    double last = std::min(highest, end);
    if (!(first <= last) || first > INT_MAX / 2)
        return none;
    // Capped while still a double, because converting a value too large for the integer type is
    // undefined.
    last = std::min(last, double(INT_MAX / 2));
    long lastTick = long(last);
    // The bound above is a float estimate: settle the end as the tick loop decides it.
    while (lastTick >= long(first) && !inside(lastTick))
        --lastTick;
    // The opposite correction, for an estimate that came out too low; it stops at the view's edge.
    while (lastTick < long(highest) && inside(lastTick + 1))
        ++lastTick;
    return RulerTicks{int(first), int(lastTick)};
}

void BoxEntity::DrawRuler(const EntityDrawInfo& info, real hx, real hy)
{
    const util::ProfileScope scope("BoxEntity::DrawRuler");
    const rendering::AttribScope enable(GL_ENABLE_BIT);
    rendering::GL().Disable(GL_DEPTH_TEST);
    Shell& shell = GetShell();
    const real cm = shell.GetCentimeter();
    // The smallest power of ten that spans at least three screen centimetres, so the scale follows
    // the zoom: 0.05 world units a centimetre gives 0.15 and a unit of 1, 0.02 gives 0.06 and a
    // unit of 0.1.
    const real unit = std::pow(real(10), std::ceil(std::log10(3 * cm)));
    // Ticks hang from the top edge and must not leave a flat box at the bottom.
    const real longTick = std::min(unit / 4, 2 * hy);
    const real shortTick = longTick / 2;
    const real step = unit / 10;
    const rendering::KeepColor keep;
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, GetColor().w));
    // Lines reach their width beyond their ends; labels run to the right of their ticks.
    const real lineMargin = GetSettings().GetLineWidth() * info.pixelSize;
    const math::BoundingBox2 view = LocalView(*m_box);
    const math::BoundingBox2 tickClip = Grown(view, lineMargin, lineMargin);
    const math::BoundingBox2 labelClip =
        Grown(view, kLabelCells * (longTick - shortTick) + lineMargin, lineMargin);
    const RulerTicks ticks = VisibleRulerTicks(step, hx, step / 2, hy, hy - longTick, tickClip);
    math::Vec2List tick(2);
    for (int i = ticks.first; i <= ticks.last; ++i)
    {
        const real x = real(i) * step - hx;
        tick[0] = Vec2(x, hy);
        tick[1] = Vec2(x, hy - (i % 10 == 0 ? longTick : shortTick));
        DrawOpenLine(tick);
    }
    // The end margin is the ticks' own, step / 2 rather than unit / 2, so that label k ends up
    // under the same rule as its long tick 10 * k.
    const RulerTicks labels = VisibleRulerTicks(unit, hx, step / 2, hy, hy - longTick, labelClip);
    if (labels.first > labels.last)
        return;
    const gui::FontProxy fontHandle = gui::LookAndFeel::GetInstance()->GetGUIFont();
    const util::SharedPtr<gui::Font> font = fontHandle ? fontHandle->Get() : nullptr;
    if (!font)
        return;
    const gui::FontBracket bracket(*font);
    for (int k = labels.first; k <= labels.last; ++k)
    {
        const real x = real(k) * unit - hx;
        // The label fills the height between the end of the short ticks and the end of the long
        // ones: with unit 1 in a tall enough box, from 0.125 to 0.25 below the top.
        DrawLabel(*font, util::ToString(real(k) * unit, 5) + "m", Vec2(x, hy - shortTick),
                  longTick - shortTick);
    }
}

} // namespace app
