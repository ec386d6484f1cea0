/*
 * Draws and queries an infinite half-plane through one signed value, the line equation at a point,
 * which is negative on the solid side. The hit, stroke and box tests compare that value with zero,
 * and drawing clips the window's quadrilateral by it. Draw gathers colours, border, texture and
 * the corners with their values into a DrawSetup and hands it to the shader path or the
 * fixed-function path; both paint ranges of the value through DrawPlaneBand. Border and pixel
 * widths act as distances from the line while the equation's normal has unit length, so
 * CloneTransformed normalises the line it builds.
 */
#include <GL/glew.h>

#include "app/entities/PlaneEntity.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/PolyDraw.h"
#include "app/scene/Scene.h"
#include "math/Math.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "util/Mentor.h"
#include "util/Profiler.h"

#include <cmath>
#include <utility>

namespace app
{

using math::Mat3;
using math::real;
using math::Vec2;
using math::Vec4;

namespace
{

// As the lower limit of a band it means no limit: from -kInf to 0 is the whole solid side.
const real kInf = math::Infinity();

} // namespace

// What one draw computes before it takes a path.
struct PlaneEntity::DrawSetup
{
    Vec4 color;
    bool border = false;
    Vec4 borderColor;
    real pixelSize = 0;
    real borderWidth = 0;
    Vec2 corners[4];
    // The line's value at the corner of the same index; DrawPlaneBand interpolates between
    // neighbours.
    real values[4];
    rendering::TexturePtr texture;
    Mat3 texMatrix;
    bool transparentBorder = false;
    // Set by Draw just before DrawWithShader, which dereferences it; null on the fixed-function
    // path.
    util::SharedPtr<rendering::Shader> shader;
};

PlaneEntity::PlaneEntity(const util::SharedPtr<physics::Plane>& plane)
    : GeomEntity(plane), m_plane(plane)
{
    SetReflectedName("plane");
    // 127 is 2^7 - 1, one bit for each layer. The call acts on the plane object the caller passed
    // in, so in Clone it comes after that plane's properties were copied.
    m_plane->SetCollideSet(127);
}

PlaneEntity::~PlaneEntity() = default;

real PlaneEntity::Value(const Vec2& p) const
{
    // With a unit normal this is the signed distance from the line: for (0, 1, -2) the point (5,
    // 1) gives -1, one unit deep in the solid side.
    const math::Vec3& line = m_plane->GetEquation();
    return line.x * p.x + line.y * p.y + line.z;
}

bool PlaneEntity::HitTest(const Vec2& point) const
{
    return Value(point) < 0;
}

bool PlaneEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    // Comparing the two sides leaves out a segment that lies wholly in the solid part; an empty
    // list gives false.
    for (const physics::PolygonMesh::Segment& segment : segments)
        if ((Value(segment.start) < 0) != (Value(segment.end) < 0))
            return true;
    return false;
}

bool PlaneEntity::IsInsideShape(const physics::Geom&) const
{
    return false;
}

bool PlaneEntity::IntersectsBox(const math::BoundingBox2& box) const
{
    const math::Vec3& line = m_plane->GetEquation();
    const Vec2 center = (box.min + box.max) / 2;
    const Vec2 half = (box.max - box.min) / 2;
    // The right side is the box's reach along the normal, so this asks whether its lowest value is
    // at most 0. For the line (0, 1, 0) a box from y = 0 to 2 gives 1 <= 1 and counts; one from y
    // = 1 to 3 gives 2 <= 1 and does not.
    return Value(center) <= std::fabs(line.x) * half.x + std::fabs(line.y) * half.y;
}

void PlaneEntity::AddPoints(math::Vec2List&) const {}

unsigned PlaneEntity::Similarity(const Entity* other) const
{
    const unsigned score = GeomEntity::Similarity(other);
    return dynamic_cast<const PlaneEntity*>(other) ? score : score + 10000;
}

GeomEntityPtr PlaneEntity::Clone() const
{
    // A new physics plane is built, so moving the copy leaves this entity's plane alone.
    const util::SharedPtr<physics::Plane> plane(new physics::Plane(m_plane->GetEquation()));
    plane->CopyProperties(m_plane.Get());
    const util::SharedPtr<PlaneEntity> copy(new PlaneEntity(plane));
    copy->CopyProperties(this);
    return copy;
}

// Lines transform with the inverse transpose of the scale.
GeomEntityPtr PlaneEntity::CloneTransformed(real sx, real sy) const
{
    if (sx == 1 && sy == 1)
        return Clone();
    const Mat3 inverse = math::Inverted(Mat3(sx, 0, 0, 0, sy, 0, 0, 0, 1));
    // The rows are the inverse's columns, which transposes it.
    const Mat3 normals(inverse.m[0], inverse.m[3], inverse.m[6], inverse.m[1], inverse.m[4],
                       inverse.m[7], inverse.m[2], inverse.m[5], inverse.m[8]);
    math::Vec3 line = normals * m_plane->GetEquation();
    const real length = std::sqrt(line.x * line.x + line.y * line.y);
    // All three parts are divided, which keeps the line in place. Scaling y = 2, or (0, 1, -2), by
    // sy = 2 gives (0, 0.5, -2), and dividing by 0.5 gives (0, 1, -4), which is y = 4.
    line = math::Vec3(line.x / length, line.y / length, line.z / length);
    const util::SharedPtr<PlaneEntity> copy(new PlaneEntity(new physics::Plane(line)));
    copy->CopyProperties(this);
    return copy;
}

Mat3 PlaneEntity::GetLocalTransform() const
{
    const real a = math::kPi / 2;
    // A quarter turn that takes (x, y) to (-y, x). It multiplies from the left, so it acts after
    // the base class's transform.
    const Mat3 turn(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
    return turn * GeomEntity::GetLocalTransform();
}

Mat3 PlaneEntity::GetWorldTransform() const
{
    return math::Inverted(GetLocalTransform());
}

void PlaneEntity::CalcScreenCorners(const Mat3& m, Vec2 corners[4], real values[4]) const
{
    const Shell& shell = GetShell();
    const Vec2 size = shell.GetViewSize();
    const Mat3 toWorld = m * shell.GetGUIToWorld();
    // The corners go round the window, so that each index and the next share an edge, as
    // DrawPlaneBand needs.
    const Vec2 gui[4] = {Vec2(0, size.y), Vec2(size.x, size.y), Vec2(size.x, 0), Vec2(0, 0)};
    for (int i = 0; i < 4; ++i)
    {
        corners[i] = math::TransformPoint(toWorld, gui[i]);
        values[i] = Value(corners[i]);
    }
}

void DrawPlaneBand(const Vec2 corners[4], const real values[4], real lo, real hi)
{
    // Walks the four edges and emits what lies in the range, in order round the outline. With
    // values -3, 1, 1, -3 and the range -infinity to 0, it emits corner 0, the point at t = 0.75
    // on the first edge, the point at t = 0.25 on the third, and corner 3.
    rendering::GLFunctions& gl = rendering::GL();
    const auto emit = [&gl](const Vec2& p)
    {
        gl.TexCoord2f(p.x, p.y);
        gl.Vertex2f(p.x, p.y);
    };
    gl.Begin(GL_TRIANGLE_FAN);
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        if (lo <= values[i] && values[i] <= hi)
            emit(corners[i]);
        // Zero when the edge runs parallel to the line; the quotients below are then infinite or
        // undefined, and no cut is emitted.
        const real dv = values[j] - values[i];
        real t1 = (lo - values[i]) / dv;
        real t2 = (hi - values[i]) / dv;
        // Along an edge of falling value the upper limit is met first. The cuts must come in
        // walking order, or the fan would fold over itself.
        if (t2 < t1)
            std::swap(t1, t2);
        // An infinite or undefined t fails both comparisons.
        for (const real t : {t1, t2})
            if (t > 0 && t < 1)
                emit(corners[i] + t * (corners[j] - corners[i]));
    }
    gl.End();
}

void PlaneEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("PlaneEntity::Draw");
    DrawSetup setup;
    setup.color = GetColor();
    setup.border = ShouldDrawBorder();
    setup.borderColor = GetBorderColor(info, *this);
    static EntityShaders shaders("plane", "planeTextured");
    // Nothing would show: the fill has no alpha, and the border is off or has none either.
    if (setup.color.w <= 0 && !(setup.border && setup.borderColor.w > 0))
        return;
    const bool useShader = info.useShaders && rendering::UsableShader(shaders.Plain());
    setup.pixelSize = info.pixelSize;
    setup.borderWidth = GetBorderWidth();
    CalcScreenCorners(info.transform, setup.corners, setup.values);
    setup.texture = rendering::UsableTexture(GetTexture());
    // The bands pass world coordinates as texture coordinates, so this matrix goes from the world
    // to the plane's frame and on to the texture.
    setup.texMatrix = GetTextureMatrix() * GetLocalTransform();
    setup.transparentBorder =
        setup.border && setup.texture && setup.texture->GetImage()->IsTransparent();

    const rendering::KeepColor keepColor;
    const rendering::AttribScope attribs(ShapeDrawAttribs());
    if (useShader)
    {
        setup.shader = (setup.texture ? shaders.Textured() : shaders.Plain())->Get();
        DrawWithShader(setup);
    }
    else
        DrawFixedFunction(setup);
}

// The shader runs only over the strip along the line; the inside is plain colour.
void PlaneEntity::DrawWithShader(const DrawSetup& setup) const
{
    const bool textured = bool(setup.texture);
    const real bw = setup.borderWidth;
    const real px = setup.pixelSize;
    if (!textured)
    {
        SetDrawColor(setup.color);
        // Stops exactly where the shader's strip begins, so the two bands meet without overlap.
        // With bw = 0.1 and px = 0.01 the fill ends at -0.11 and the strip runs from -0.11 to
        // 0.01.
        DrawPlaneBand(setup.corners, setup.values, -kInf, -(bw + px));
    }
    SetDrawColor(Vec4(1, 1, 1, 1));
    const rendering::Shader& shader = *setup.shader;
    shader.Bind();
    if (shader.GetProgram() != 0)
    {
        shader.SetUniform(shader.GetUniformLocation("InsideColor"), setup.color);
        // Without a border the fill colour stands in for it, so the border zone looks like the
        // inside.
        shader.SetUniform(shader.GetUniformLocation("BorderColor"),
                          setup.border ? setup.borderColor : setup.color);
        shader.SetUniform(shader.GetUniformLocation("BorderWidth"), bw);
        if (textured)
            shader.SetUniform(shader.GetUniformLocation("TexturedBorder"),
                              !setup.transparentBorder);
        shader.SetUniform(shader.GetUniformLocation("PixelSize"), px);
        shader.SetUniform(shader.GetUniformLocation("Plane"), m_plane->GetEquation());
        if (textured)
            shader.SetUniform(shader.GetUniformLocation("TexMatrix"), setup.texMatrix);
    }
    if (textured)
        setup.texture->Bind();
    // A textured plane has had no plain fill, so here the shader covers the whole solid side. The
    // strip goes one pixel beyond the line.
    DrawPlaneBand(setup.corners, setup.values, textured ? -kInf : -(bw + px), px);
    if (textured)
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    shader.Unbind();
}

void PlaneEntity::DrawFixedFunction(const DrawSetup& setup) const
{
    rendering::GLFunctions& gl = rendering::GL();
    const bool textured = bool(setup.texture);
    const real bw = setup.borderWidth;
    if (textured)
    {
        float matrix[16];
        MatrixToGL(setup.texMatrix, matrix);
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadMatrixf(matrix);
        gl.MatrixMode(GL_MODELVIEW);
        gl.Enable(GL_TEXTURE_2D);
        setup.texture->Bind();
    }
    // The fill stops at -bw and the border takes the rest up to the line. With a transparent
    // border the fill runs on to the line instead, and the border is laid over it at the end.
    if (setup.border && !setup.transparentBorder)
    {
        gl.Enable(GL_DEPTH_TEST);
        SetDrawColor(setup.color);
        DrawPlaneBand(setup.corners, setup.values, -kInf, -bw);
        SetDrawColor(setup.borderColor);
        DrawPlaneBand(setup.corners, setup.values, -bw, 0);
        gl.Disable(GL_DEPTH_TEST);
    }
    else
    {
        SetDrawColor(setup.color);
        DrawPlaneBand(setup.corners, setup.values, -kInf, 0);
    }
    if (textured)
    {
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.Disable(GL_TEXTURE_2D);
        // The attribute groups that Draw pushes cover neither the texture matrix nor the matrix
        // mode, so both are put back by hand; later textures would otherwise be transformed by
        // this plane's matrix.
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadIdentity();
        gl.MatrixMode(GL_MODELVIEW);
    }
    if (setup.transparentBorder)
    {
        SetDrawColor(setup.borderColor);
        DrawPlaneBand(setup.corners, setup.values, -bw, 0);
    }
}

void PlaneEntity::DrawShape()
{
    SetDrawColor(Vec4(0, 0, 0, 0));
    Vec2 corners[4];
    real values[4];
    // The identity leaves the corners in plain world coordinates, with no extra transform as in
    // Draw.
    CalcScreenCorners(Mat3(), corners, values);
    DrawPlaneBand(corners, values, -kInf, 0);
}

} // namespace app
