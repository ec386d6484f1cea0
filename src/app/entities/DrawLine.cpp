#include <GL/gl.h>

#include "app/entities/DrawLine.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "rendering/GL.h"
#include "rendering/ShaderManager.h"
#include "util/Profiler.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;
using math::Vec2List;

namespace
{

// The neighbours of point i: a closed line wraps around; an open line mirrors the second
// point through its first and the second-to-last through its last.
void Neighbours(const Vec2List& points, bool closed, size_t i, Vec2& before, Vec2& after)
{
    const size_t n = points.size();
    const Vec2& point = points[i];
    if (closed)
    {
        before = points[(i + n - 1) % n];
        after = points[(i + 1) % n];
        return;
    }
    before = i > 0 ? points[i - 1] : 2 * point - points[1];
    after = i + 1 < n ? points[i + 1] : 2 * point - points[n - 2];
}

// The order in which the points contribute their joints: a closed strip ends with its first
// joint again.
template <class Joint> void ForEachJoint(const Vec2List& points, bool closed, Joint joint)
{
    Vec2 before, after;
    for (size_t i = 0; i < points.size(); ++i)
    {
        Neighbours(points, closed, i, before, after);
        joint(before, points[i], after);
    }
    if (closed)
    {
        Neighbours(points, closed, 0, before, after);
        joint(before, points[0], after);
    }
}

// One vertex of the shaded strip: s runs from 0 on the right edge to the strip width on the
// left one, t carries the width.
void StripVertex(const Vec2& position, real s, real width)
{
    rendering::GL().TexCoord2f(s, width);
    rendering::GL().Vertex2f(position.x, position.y);
}

// The joint of the shaded strip at point c: the miter, or a bevel where the miter would
// reach beyond one strip width (turns of more than 120 degrees).
void ShaderJoint(Vec2 before, const Vec2& c, Vec2 after, real width)
{
    if (before == c)
        before = 2 * c - after;
    if (c == after)
        after = 2 * c - before;
    const real h = width / 2;
    const Vec2 u1 = math::Normalized(c - before);
    const Vec2 u2 = math::Normalized(after - c);
    const real cross = math::Cross(u1, u2);
    if (std::fabs(cross) < real(1e-7))
    {
        const Vec2 m = h * math::PerpLeft(u1);
        StripVertex(c - m, 0, width);
        StripVertex(c + m, width, width);
        return;
    }
    const Vec2 m = h * (u2 - u1) / cross;
    if (m.SqrLength() > width * width)
    {
        StripVertex(c + h * math::PerpRight(u1), 0, width);
        StripVertex(c + h * math::PerpLeft(u1), width, width);
        StripVertex(c + h * math::PerpLeft(u1), width, width);
        StripVertex(c + h * math::PerpRight(u2), 0, width);
        StripVertex(c + h * math::PerpRight(u2), 0, width);
        StripVertex(c + h * math::PerpLeft(u2), width, width);
        return;
    }
    StripVertex(c - m, 0, width);
    StripVertex(c + m, width, width);
}

void DrawShadedStrip(rendering::Shader& shader, const Vec2List& points, bool closed, real pixelSize,
                     real width)
{
    const real stripWidth = width + pixelSize;
    shader.Bind();
    if (shader.GetProgram() != 0)
        shader.SetUniform(shader.GetUniformLocation("PixelSize"), pixelSize);
    rendering::GL().Begin(GL_TRIANGLE_STRIP);
    ForEachJoint(points, closed,
                 [stripWidth](const Vec2& before, const Vec2& c, const Vec2& after)
                 { ShaderJoint(before, c, after, stripWidth); });
    rendering::GL().End();
    shader.Unbind();
}

void DrawPlainStrip(const Vec2List& points, bool closed)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_LINE_STRIP);
    for (const Vec2& point : points)
        gl.Vertex2f(point.x, point.y);
    if (closed)
        gl.Vertex2f(points[0].x, points[0].y);
    gl.End();
}

// Each point and the point the width away on the left of the chord through its neighbours.
void DrawInsideBand(const Vec2List& points, bool closed, real width)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_TRIANGLE_STRIP);
    ForEachJoint(points, closed,
                 [&gl, width](const Vec2& before, const Vec2& c, const Vec2& after)
                 {
                     const Vec2 inner =
                         c + width * math::PerpLeft(math::Normalized(after - before));
                     gl.Vertex2f(c.x, c.y);
                     gl.Vertex2f(inner.x, inner.y);
                 });
    gl.End();
}

} // namespace

void DrawLine(const Vec2List& points, bool closed, bool inside, real pixelSize, real width)
{
    if (points.size() < 2)
        return;
    util::ProfileScope scope("DrawLine");
    if (rendering::ShaderManager::s_shadersOn)
    {
        const util::SharedPtr<rendering::Shader> shader =
            rendering::UsableShader(rendering::ShaderManager::GetInstance()->GetShader("line"));
        if (shader)
        {
            DrawShadedStrip(*shader, points, closed, pixelSize, width);
            return;
        }
    }
    if (inside)
        DrawInsideBand(points, closed, width);
    else
        DrawPlainStrip(points, closed);
}

void DrawLineInWorld(const Vec2List& points, bool closed, bool inside)
{
    Shell& shell = GetShell();
    const real pixelSize = shell.GetPixelSize();
    DrawLine(points, closed, inside, pixelSize, GetSettings().GetLineWidth() * pixelSize);
}

void DrawClosedLine(const Vec2List& points)
{
    DrawLineInWorld(points, true, false);
}

void DrawOpenLine(const Vec2List& points)
{
    DrawLineInWorld(points, false, false);
}

void DrawClosedInsideLine(const Vec2List& points)
{
    util::ProfileScope scope("DrawClosedInsideLine");
    DrawLineInWorld(points, true, true);
}

void DrawClosedInsideLines(const geom::SurfaceList& contours)
{
    for (const Vec2List& contour : contours)
        DrawClosedInsideLine(contour);
}

void DrawSurfacesInside(const geom::SurfaceList& contours, real pixelSize, real width)
{
    for (const Vec2List& contour : contours)
        DrawLine(contour, true, true, pixelSize, width);
}

} // namespace app
