/*
 * Ties a physics circle to its saved form, its copies and its drawing. Radius and pose live in the
 * physics circle, where hit tests, outlines and copies read them, and the code that sets a new
 * radius updates the body mass right after. Draw settles the texture and the cake, asks
 * ChooseCircleStrategy for a way and hands over to one of three helpers, which draw in the
 * circle's local frame with its centre at the origin. The two images made by CreateTextures are
 * shared by all circles, and until both are usable Draw takes the shader or the fans.
 */
#include <GL/gl.h>

#include "app/entities/CircleEntity.h"

#include "app/entities/CircleDrawing.h"
#include "app/entities/DrawLine.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/LinesCrossCircle.h"
#include "app/entities/PolyEntity.h"
#include "math/Math.h"
#include "math/Matrix4.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

const char* const kRadiusKey = "radius";
// Has to equal kDomain in CircleDrawing.cpp: DrawCircleQuad sizes the square by that one, while
// the shader and TexMatrix are told this one.
const real kSquareScale = 1.2f;
// The cake's half angle over pi.
const real kCakeSize = 0.0625f;

void BindTexture(const rendering::TextureProxy& handle)
{
    if (const rendering::TexturePtr texture = rendering::UsableTexture(handle))
        texture->Bind();
}

// Makes a generating handle unless the one there shows its texture.
void EnsureCircleTexture(rendering::TextureProxy& handle, bool cake)
{
    if (rendering::UsableTexture(handle))
        return;
    // The flag is captured by value, so the generator can still run after this function has
    // returned.
    handle.Reset(new util::Mentor<rendering::Texture>([cake] { return MakeCircleTexture(cake); }));
    handle->Load();
}

} // namespace

CircleEntity::CircleEntity(const util::SharedPtr<physics::Circle>& circle)
    : FiniteGeomEntity(circle), m_drawCake(script::CreateAttrib(this, "drawCake", true)),
      m_circle(circle)
{
    SetReflectedName("circle");
}

CircleEntity::~CircleEntity() = default;

void CircleEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    FiniteGeomEntity::Serialize(serializer);
    serializer.SetObject(kRadiusKey, script::ToObject(float(m_circle->GetRadius())));
}

void CircleEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    FiniteGeomEntity::Deserialize(serializer);
    if (!serializer.Has(kRadiusKey))
        return;
    m_circle->SetRadius(serializer.Get<float>(kRadiusKey));
    // The mass follows from the size, so this has to come after SetRadius.
    m_circle->UpdateBodyMass();
}

bool CircleEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    return LinesCrossCircle(GetCenter(), m_circle->GetRadius(), segments);
}

bool CircleEntity::IsInsideShape(const physics::Geom& shape) const
{
    // The distance is negative inside the shape. With radius 2, a centre 3 deep gives -3 < -2 and
    // is inside; one exactly 2 deep touches the edge and is not.
    return shape.Distance(GetCenter()) < -m_circle->GetRadius();
}

bool CircleEntity::IntersectsBox(const math::BoundingBox2& box) const
{
    const Vec2 c = GetCenter();
    const Vec2 r(m_circle->GetRadius(), m_circle->GetRadius());
    // Compares squares, not the disc: for a unit circle at the origin, a small box at (0.9, 0.9)
    // counts although it lies beyond the rim.
    return math::BoundingBox2::Intersects(box, math::BoundingBox2(c - r, c + r));
}

void CircleEntity::AddPoints(math::Vec2List& points) const
{
    if (!m_circle)
        return;
    const Vec2 center = GetCenter();
    const real radius = m_circle->GetRadius();
    for (int i = 0; i < 128; ++i)
    {
        const real angle = math::kTwoPi * real(i) / 128;
        points.push_back(center + Vec2(std::cos(angle), std::sin(angle)) * radius);
    }
}

unsigned CircleEntity::Similarity(const Entity* other) const
{
    const unsigned score = FiniteGeomEntity::Similarity(other);
    // A null other fails the cast too and gets the 10000. The radius is not compared here.
    return dynamic_cast<const CircleEntity*>(other) ? score : score + 10000;
}

GeomEntityPtr CircleEntity::Clone() const
{
    // The copy gets a physics circle of its own, so CloneTransformed can resize and turn it
    // without touching this one.
    const util::SharedPtr<physics::Circle> circle(
        new physics::Circle(m_circle->GetRadius(), GetCenter()));
    circle->CopyProperties(m_circle.Get());
    const util::SharedPtr<CircleEntity> copy(new CircleEntity(circle));
    copy->CopyProperties(this);
    return copy;
}

GeomEntityPtr CircleEntity::CloneTransformed(real sx, real sy) const
{
    if (sx == 1 && sy == 1)
        return Clone();
    const Vec2 scale(sx, sy);
    const real radius = m_circle->GetRadius();
    // Signs are ignored, since a mirrored circle is still a circle. The comparison is exact, so
    // the slightest difference gives a polygon: factors 2 and 1 at radius 3 make an ellipse with
    // half axes 6 and 3.
    if (std::fabs(scale.x) != std::fabs(scale.y))
    {
        math::Vec2List outline;
        for (const Vec2& v : s_circleVecs)
            outline.push_back(Vec2(v.x * scale.x * radius, v.y * scale.y * radius));
        const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, 0);
        const util::SharedPtr<PolyEntity> polygon(
            new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh))));
        polygon->CopyProperties(this);
        return polygon;
    }
    const util::SharedPtr<CircleEntity> copy = util::SharedPtrDynamicCast<CircleEntity>(Clone());
    physics::Circle& circle = *copy->m_circle;
    circle.SetRadius(std::fabs(scale.x) * radius);
    circle.UpdateBodyMass();
    real angle = circle.GetAngle();
    // Mirroring x turns the direction (cos, sin) into (-cos, sin), and mirroring y then negates
    // the angle. From 30 degrees, sx = -1 gives 150, and both factors negative give -150, which is
    // half a turn.
    if (scale.x < 0)
        angle = math::kPi - angle;
    if (scale.y < 0)
        angle = -angle;
    const physics::Transform& pose = circle.GetWorldTransform();
    // The position stays as it was; only radius and angle take up the scale.
    circle.SetTransform(physics::Transform(std::cos(angle), std::sin(angle), pose.tx, pose.ty),
                        angle);
    return copy;
}

void CircleEntity::MultWorldTransform() const
{
    // Multiplies onto the current matrix, so a caller needs a MatrixScope around it to get the old
    // one back.
    math::glMultMatrix(math::ToMat4(math::ToMat3(m_circle->GetWorldTransform())));
}

void CircleEntity::DrawShape()
{
    const rendering::MatrixScope matrix;
    MultWorldTransform();
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(0, 0, 0, 0));
    DrawCircle(m_circle->GetRadius(), false, false);
}

void CircleEntity::FitTexture()
{
    GeomEntity::FitTexture();
    const rendering::TexturePtr texture = rendering::UsableTexture(GetTexture());
    if (!texture || texture->GetHeight() == 0)
        return;
    // Takes local positions from -radius..radius to -0.5..0.5; the 0.5 added at the end moves that
    // to 0..1.
    const real s = 0.5f / m_circle->GetRadius();
    math::Mat3 m(s, 0, 0, 0, s, 0, 0, 0, 1);
    const real a = real(texture->GetWidth()) / real(texture->GetHeight());
    // Shrinks the range along the texture's longer side. An image of 200 x 100 has a = 2, so row 0
    // is halved: across the diameter u runs from 0.25 to 0.75 and v from 0 to 1.
    const int row = a < 1 ? 1 : 0;
    const real factor = a < 1 ? a : 1 / a;
    for (int c = 0; c < 3; ++c)
        m(row, c) *= factor;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) += 0.5f * m(2, c);
    SetTextureMatrix(m);
}

void CircleEntity::CreateTextures()
{
    EnsureCircleTexture(s_circleTexture, false);
    EnsureCircleTexture(s_cakeTexture, true);
}

void CircleEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("CircleEntity::Draw");
    const math::Vec4 c = GetColor();
    const math::Vec4 b = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    // A circle with a clear inside is still drawn as long as its border shows.
    if (c.w <= 0 && (!bordered || b.w <= 0))
        return;
    static EntityShaders shaders("circle", "circleTextured");
    const rendering::MatrixScope matrix;
    MultWorldTransform();
    const rendering::TexturePtr texture = rendering::UsableTexture(GetTexture());
    // A texture takes the place of the cake, so the textured paths below never have to cut a
    // wedge.
    const bool cake = m_drawCake.Get() && !texture;
    const bool transparent =
        bordered && texture && texture->GetImage() && texture->GetImage()->IsTransparent();
    const CircleLook look{info.useShaders,
                          info.useShaders && bool(rendering::UsableShader(shaders.Plain())),
                          c.w,
                          m_circle->GetRadius(),
                          info.pixelSize,
                          bool(texture),
                          rendering::UsableTexture(s_circleTexture) &&
                              rendering::UsableTexture(s_cakeTexture)};
    const CircleStrategy strategy = ChooseCircleStrategy(look);
    if (strategy == CircleStrategy::SHADER)
    {
        // The choice looked at the plain shader alone, so the textured one may still be unusable.
        // Control then falls through to the fans, which can draw a texture as well.
        const util::SharedPtr<rendering::Shader> shader =
            rendering::UsableShader(texture ? shaders.Textured() : shaders.Plain());
        if (shader)
        {
            DrawWithShader(info, *shader, texture, cake, transparent);
            return;
        }
    }
    // Both ways below set the current colour, whereas the shader gets its colours as uniforms.
    const rendering::KeepColor keep;
    if (strategy == CircleStrategy::TEXTURE)
    {
        PROFILE2_SECTION("Circle.Draw.Texture");
        DrawWithTextures(info, cake);
        return;
    }
    PROFILE2_SECTION("Circle.Draw.Vertices");
    DrawWithVertices(info, texture, cake);
}

void CircleEntity::DrawWithShader(const EntityDrawInfo& info, rendering::Shader& shader,
                                  const rendering::TexturePtr& texture, bool cake, bool transparent)
{
    const util::ProfileScope scope("Circle.Draw.Shader");
    const math::Vec4 c = GetColor();
    const math::Vec4 b = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    const real radius = m_circle->GetRadius();
    shader.Bind();
    if (shader.GetProgram() != 0)
    {
        SetNamedUniform(shader, "InsideColor", c);
        // Without a border the ring takes the inside colour, so it does not stand out although
        // BorderWidth is still sent.
        SetNamedUniform(shader, "BorderColor", bordered ? b : c);
        SetNamedUniform(shader, "BorderWidth", float(GetBorderWidth()));
        if (texture)
            SetNamedUniform(shader, "TexturedBorder", int(!bordered || !transparent));
        SetNamedUniform(shader, "PixelSize", float(info.pixelSize));
        SetNamedUniform(shader, "Radius", float(radius));
        SetNamedUniform(shader, "SquareScale", float(kSquareScale));
        SetNamedUniform(shader, "CakeSlizeColor", b);
        // -1 stands for no cake, a value that no half angle can have.
        SetNamedUniform(shader, "CakeSize", float(cake ? kCakeSize : -1));
        if (texture)
        {
            SetNamedUniform(shader, "TexSampler", 0);
            const real side = 2 * kSquareScale * radius;
            // Takes the square's 0..1 coordinates back to local positions, which is what the
            // texture matrix expects. At radius 5 the side is 12, so (0, 0) becomes (-6, -6) and
            // (0.5, 0.5) the centre.
            const math::Mat3 square(side, 0, -0.5f * side, 0, side, -0.5f * side, 0, 0, 1);
            SetNamedUniform(shader, "TexMatrix", GetTextureMatrix() * square);
        }
    }
    if (texture)
        texture->Bind();
    DrawCircleQuad(radius);
    if (texture)
        rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
    shader.Unbind();
}

// The border colour shows as the outer ring and in the cake's wedge.
void CircleEntity::DrawWithTextures(const EntityDrawInfo& info, bool cake)
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const math::Vec4 c = GetColor();
    const math::Vec4 b = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    const real radius = m_circle->GetRadius();
    // With radius 10 and border 1 the inside reaches 9 and the ring fills the rest. A border as
    // wide as the radius leaves 0 or less, for which DrawCircleQuad draws nothing and the whole
    // disc shows the border colour.
    const real inner = bordered ? radius - GetBorderWidth() : radius;
    const rendering::AttribScope enable(GL_ENABLE_BIT);
    rendering::GL().Enable(GL_TEXTURE_2D);
    if (cake)
    {
        renderer.SetColor(b);
        BindTexture(s_circleTexture);
        DrawCircleQuad(radius);
        renderer.SetColor(c);
        BindTexture(s_cakeTexture);
        DrawCircleQuad(inner);
    }
    else if (bordered)
    {
        renderer.SetColor(b);
        BindTexture(s_circleTexture);
        DrawCircleQuad(radius);
        renderer.SetColor(c);
        DrawCircleQuad(inner);
    }
    else
    {
        renderer.SetColor(c);
        BindTexture(s_circleTexture);
        DrawCircleQuad(radius);
    }
    // The scope restores what was enabled but not the binding, so that is cleared by hand.
    rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
}

// Two fans with the depth test on, the inner one first: the full fan in the border colour
// then shows only outside it and in the wedge.
void CircleEntity::DrawWithVertices(const EntityDrawInfo& info,
                                    const rendering::TexturePtr& texture, bool cake)
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    rendering::GLFunctions& gl = rendering::GL();
    const math::Vec4 c = GetColor();
    const math::Vec4 b = GetBorderColor(info, *this);
    const bool bordered = ShouldDrawBorder();
    const real radius = m_circle->GetRadius();
    const real w = GetBorderWidth();
    const rendering::AttribScope enable(GL_ENABLE_BIT);
    if (texture)
    {
        math::Mat3 m = GetTextureMatrix();
        // A plain 2D affine map needs 0, 0, 1 as its last row, whatever the stored matrix holds
        // there.
        m(2, 0) = 0;
        m(2, 1) = 0;
        m(2, 2) = 1;
        gl.MatrixMode(GL_TEXTURE);
        gl.LoadIdentity();
        math::glMultMatrix(math::ToMat4(m));
        gl.Enable(GL_TEXTURE_2D);
        texture->Bind();
    }
    // A textured disc goes the other way, in one full fan, and gets its border as a line at the
    // end.
    if (cake || (bordered && !texture))
    {
        // Both fans lie at the same depth, which fails the default GL_LESS test, so the second one
        // cannot paint over the first. Without a border both have the full radius and the second
        // shows in the wedge alone.
        gl.Enable(GL_DEPTH_TEST);
        renderer.SetColor(c);
        DrawCircle(bordered ? radius - w : radius, cake, false);
        renderer.SetColor(b);
        DrawCircle(radius, false, false);
        gl.Disable(GL_DEPTH_TEST);
    }
    else
    {
        renderer.SetColor(c);
        DrawCircle(radius, false, bool(texture));
    }
    if (!texture)
        return;
    gl.BindTexture(rendering::kGLTexture2D, 0);
    // Still in texture mode, so this clears the texture matrix. After the switch to GL_MODELVIEW
    // it would wipe the world transform that the border line needs.
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    if (!bordered)
        return;
    // The points run counter-clockwise, so the left side, where DrawLine puts its inside band,
    // faces the centre.
    math::Vec2List outline;
    for (const Vec2& v : s_circleVecs)
        outline.push_back(radius * v);
    renderer.SetColor(b);
    DrawLine(outline, true, true, info.pixelSize, w);
}

Vec2 CircleEntity::GetCenter() const
{
    const physics::Transform& transform = m_circle->GetWorldTransform();
    return Vec2(transform.tx, transform.ty);
}

} // namespace app
