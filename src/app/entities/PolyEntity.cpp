/*
 * Draws a polygon that may be concave or have several contours, and answers hit, stroke and
 * containment queries on it. Draw collects colours, border width and scale in a DrawSetup;
 * DrawInMeshFrame then applies the polygon's world matrix, adds the map box, textures and texture
 * matrix, and runs the one method that ChoosePolyDrawMethod picks. The shader and alpha-test
 * methods read the mesh's distance texture; without it the stencil method draws from the contours
 * themselves, and HitTest likewise has a path for a mesh whose maps are not calculated. Loading,
 * cloning and scaling call RefreshWorld once the polygon has its new matrix.
 */
#include <GL/glew.h>

#include "app/entities/PolyEntity.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/DrawLine.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/PolyDraw.h"
#include "logging/Log.h"
#include "math/Math.h"
#include "rendering/GL.h"
#include "rendering/GLVersion.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureManager.h"
#include "script/ReflectedSerializer.h"
#include "script/TypedAttributes.h"
#include "util/Color.h"
#include "util/Mentor.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>

namespace app
{

using math::Mat3;
using math::real;
using math::Vec2;
using math::Vec4;

namespace
{

const char* const kPolyTransKey = "polyTrans";
const char* const kTransparencyWarning =
    "Polygon transparency not supported by your computer. Try switching on shaders "
    "(anti-aliasing in the options menu), or upgrade your graphics drivers.";

Mat3 Translation(real x, real y)
{
    return Mat3(1, 0, x, 0, 1, y, 0, 0, 1);
}

Mat3 Scale(real x, real y)
{
    return Mat3(x, 0, 0, 0, y, 0, 0, 0, 1);
}

// Rows u and v: a point's coordinates along the box axes.
Mat3 AxesRows(const math::OBB2D& box)
{
    return Mat3(box.axis1.x, box.axis1.y, 0, box.axis2.x, box.axis2.y, 0, 0, 0, 1);
}

// The unit square of the distance texture onto the texture coordinates of the entity's
// texture, through the map box.
Mat3 UnitToTexture(const Mat3& textureMatrix, const math::OBB2D& box)
{
    // Reads from right to left: the unit square grows to -1..1, then to the half extents, goes
    // from box axes to mesh coordinates, and last to the texture. With half extents (3, 2), centre
    // (10, 0) and unrotated axes, the unit corner (1, 0) becomes (1, -1), then (3, -2), then the
    // mesh point (13, -2).
    const Mat3 p = AxesRows(box) * Translation(-box.center.x, -box.center.y);
    return textureMatrix * math::Inverted(p) * Scale(box.halfExtents.x, box.halfExtents.y) *
           Translation(-1, -1) * Scale(2, 2);
}

void MultMatrix(const Mat3& m)
{
    float gl[16];
    MatrixToGL(m, gl);
    rendering::GL().MultMatrixf(gl);
}

// Unbinds unit 1, then unit 0, which stays active.
void UnbindTwoUnits()
{
    rendering::GLFunctions& gl = rendering::GL();
    // Texturing is switched off on unit 1 but stays enabled on unit 0, where just the binding is
    // removed.
    gl.ActiveTextureARB(GL_TEXTURE1_ARB);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    gl.ActiveTextureARB(GL_TEXTURE0_ARB);
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

// The active unit's combiner: rgb by the mode from the first source, alpha copied.
void CombineOnActiveUnit(GLenum rgbMode, GLenum rgbSource, GLenum alphaSource)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, rgbMode);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, rgbSource);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_REPLACE);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, alphaSource);
}

EntityShaders& PolygonShaders()
{
    // Built on the first call and shared by all polygons after that.
    static EntityShaders shaders("polygon", "polygonTextured");
    return shaders;
}

void StencilFan(const math::Vec2List& contour)
{
    // The fan starts at the contour's first vertex, so for a concave contour some triangles reach
    // outside it. That is harmless under the inverting stencil, where areas covered twice cancel
    // out.
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_TRIANGLE_FAN);
    for (const Vec2& v : contour)
        gl.Vertex2f(v.x, v.y);
    gl.End();
}

} // namespace

// What one draw computes before it picks and runs its method.
struct PolyEntity::DrawSetup
{
    bool border = false;
    Vec4 fill;
    Vec4 borderColor;
    // The depth in the world over which the distance texture's alpha falls from 0.5 on the outline
    // to 0, as the thresholds in DrawAlphaTestedMethod use it.
    real distScale = 0;
    // Already limited by Draw to what the distance texture can express.
    real borderWidth = 0;
    bool shaderWanted = false;
    Vec2 corners[4];
    rendering::TexturePtr texture;
    // Stays null until the mesh's maps are calculated; that alone rules out the shader and
    // alpha-test methods.
    rendering::TexturePtr distance;
    Mat3 texMatrix;
    bool transparentBorder = false;
};

PolyEntity::PolyEntity(const physics::PolygonPtr& polygon)
    : FiniteGeomEntity(polygon), m_polygon(polygon)
{
    SetReflectedName("polygon");
}

PolyEntity::~PolyEntity() = default;

void PolyEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    FiniteGeomEntity::Serialize(serializer);
    const math::Mat2 m = m_polygon->GetMatrix();
    // The identity is not written, and Deserialize leaves the matrix as it is when the key is
    // absent.
    if (m == math::Mat2(1, 0, 0, 1))
        return;
    // Four numbers in a list, as a Vec4 is written.
    serializer.SetObject(kPolyTransKey, script::ToObject(Vec4(m.m[0], m.m[1], m.m[2], m.m[3])));
}

void PolyEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    FiniteGeomEntity::Deserialize(serializer);
    if (!serializer.Has(kPolyTransKey))
        return;
    m_polygon->SetMatrix(serializer.Get<math::Mat2>(kPolyTransKey));
    // The matrix has just changed under a pose that was set earlier, so the pose is applied again.
    RefreshWorld(*m_polygon);
}

void PolyEntity::RefreshWorld(physics::Polygon& polygon)
{
    // Hands the polygon the pose it already has: position and angle stay the same, and the call
    // serves just to run the transform update with the present matrix.
    polygon.SetTransform(polygon.GetWorldTransform(), polygon.GetAngle());
}

bool PolyEntity::HitTest(const Vec2& point) const
{
    const physics::PolygonMesh& mesh = *m_polygon->GetMesh();
    if (mesh.MapsCalculated())
        return GeomEntity::HitTest(point);
    // The contours are in mesh coordinates, so the point is brought there first. A result of
    // exactly 1 is a hit; any other value is not.
    const Vec2 local = math::TransformPointAffine(m_polygon->GetWorldMatrixInv(), point);
    return geom::PointInSurface(mesh.GetSurfaces(), local) == 1;
}

bool PolyEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    // Crossings are counted over the whole stroke, so one that starts outside and ends inside has
    // a single crossing and does not count.
    return m_polygon->CountEdgeIntersections(segments) >= 2;
}

bool PolyEntity::IsInsideShape(const physics::Geom& shape) const
{
    // A polygon gets its own test because it may be concave: all vertices can lie inside such an
    // outline while an edge between them leaves it.
    if (const physics::Polygon* outline = dynamic_cast<const physics::Polygon*>(&shape))
        return outline->ContainsPolygon(*m_polygon);
    // For other shapes the vertices decide, in world coordinates; one vertex outside is enough to
    // fail.
    for (const Vec2& vertex : m_polygon->GetWorldVertices())
        if (!shape.IsInside(vertex))
            return false;
    return true;
}

void PolyEntity::AddPoints(math::Vec2List& points) const
{
    if (!m_polygon)
        return;
    const math::Vec2List& vertices = m_polygon->GetWorldVertices();
    for (const Vec2& vertex : vertices)
        points.push_back(vertex);
}

unsigned PolyEntity::Similarity(const Entity* other) const
{
    unsigned score = FiniteGeomEntity::Similarity(other);
    const PolyEntity* polygon = dynamic_cast<const PolyEntity*>(other);
    if (!polygon)
        return score + 10000;
    // Sharing one mesh is the closest match. Another mesh costs 1, which is small beside the 10000
    // for an entity that is no polygon, so any polygon is preferred when the base scores are
    // equal.
    if (polygon->m_polygon->GetMesh() != m_polygon->GetMesh())
        ++score;
    return score;
}

GeomEntityPtr PolyEntity::Clone() const
{
    const physics::PolygonPtr polygon = m_polygon->Clone();
    // Done before the entity is built around the polygon, as in CloneTransformed.
    RefreshWorld(*polygon);
    const PolyEntityPtr copy(new PolyEntity(polygon));
    copy->CopyProperties(this);
    return copy;
}

GeomEntityPtr PolyEntity::CloneTransformed(real sx, real sy) const
{
    if (sx == 1 && sy == 1)
        return Clone();
    // The scale goes into the new polygon, and this one is left unchanged.
    const physics::PolygonPtr polygon = m_polygon->Scaled(sx, sy);
    RefreshWorld(*polygon);
    const PolyEntityPtr copy(new PolyEntity(polygon));
    copy->CopyProperties(this);
    return copy;
}

Mat3 PolyEntity::GetWorldTransform() const
{
    return m_polygon->GetWorldMatrix();
}

Mat3 PolyEntity::GetLocalTransform() const
{
    return m_polygon->GetWorldMatrixInv();
}

void PolyEntity::FitTexture()
{
    // The base class's fit stands when there is no usable texture; otherwise the matrix set at the
    // end replaces it.
    GeomEntity::FitTexture();
    const rendering::TexturePtr texture = rendering::UsableTexture(GetTexture());
    if (!texture)
        return;
    const math::OBB2D& box = m_polygon->GetMesh()->GetOBB();
    const real hx = box.halfExtents.x;
    const real hy = box.halfExtents.y;
    const real a = hx / hy;
    const real t = real(texture->GetWidth()) / real(texture->GetHeight());
    const real c = std::cos(math::kPi / 2);
    const real s = std::sin(math::kPi / 2);
    const Mat3 turn(c, -s, 0, s, c, 0, 0, 0, 1);
    // Scale and rotation are applied before this shift, so the mesh's origin lands on the middle
    // of the texture.
    Mat3 f = Translation(0.5, 0.5);
    // The texture turns when its long side and the box's long side lie across each other.
    if ((a <= 1) == (t > 1))
    {
        // After the turn the box's v axis runs along the texture's width. For a = 2 and t = 0.5
        // the test is 2 <= 2: the width spans hy / hy = 1 and the height 2 * 0.5 = 1, so the whole
        // texture fits the box exactly.
        if (a <= 1 / t)
            f = f * Scale(0.5f / hy, 0.5f / hy) * Scale(1, t);
        else
            f = f * Scale(0.5f / hx, 0.5f / hx) * Scale(1 / t, 1);
        f = f * AxesRows(box) * turn;
    }
    else
    {
        // The tighter side fills the texture and the other is cropped, which keeps the picture's
        // proportions. With hx = 2, hy = 1 and t = 4, v spans the full height, while u reaches 2 *
        // 0.5 / 4 = 0.25 each way and shows the middle half of the width.
        if (a <= t)
            f = f * Scale(0.5f / hy, 0.5f / hy) * Scale(1 / t, 1);
        else
            f = f * Scale(0.5f / hx, 0.5f / hx) * Scale(1, t);
        f = f * AxesRows(box);
    }
    SetTextureMatrix(f);
}

void PolyEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("PolyEntity::Draw");
    // Comes before the visibility test below, so the overlays appear even for a polygon whose fill
    // and border are both fully transparent.
    DrawOverlaysBefore();

    DrawSetup setup;
    const physics::PolygonMesh& mesh = *m_polygon->GetMesh();
    // The mesh's range is in its own units; the polygon's scale turns it into a world distance,
    // comparable with the border width.
    setup.distScale = mesh.GetDistanceRange() * m_polygon->GetScale();
    const rendering::KeepColor keepColor;
    {
        const rendering::AttribScope attribs(ShapeDrawAttribs());
        setup.border = ShouldDrawBorder();
        setup.fill = GetColor();
        setup.borderColor = GetBorderColor(info, *this);
        if (setup.fill.w <= 0 && (!setup.border || setup.borderColor.w <= 0))
            return;
        setup.shaderWanted = info.useShaders && rendering::UsableShader(PolygonShaders().Plain()) &&
                             rendering::Texture::HasMultiTexturing();
        // The cap is just under half the distance scale, so the inside always keeps a threshold
        // above 0. With distScale = 2 the border is at most 0.992 wide, and the inner threshold is
        // then 0.5 - 0.496 * 0.5 = 0.252.
        setup.borderWidth = std::min(GetBorderWidth(), setup.distScale * 127 / 256);
        DrawInMeshFrame(info, setup);
        if (GetSettings().GetDrawVertices())
            DrawVertices();
    }
}

void PolyEntity::DrawOverlaysBefore() const
{
    const Settings& settings = GetSettings();
    if (settings.GetDrawOBBs())
    {
        // These are the polygon's world box and circle, so they are drawn before the mesh's matrix
        // is applied.
        const math::OBB2D box = m_polygon->GetOBB();
        DrawOBB(box.center, box.axis1, box.axis2, box.halfExtents);
    }
    if (settings.GetDrawBCs())
    {
        const math::Vec3 circle = m_polygon->GetBoundingCircle();
        DrawBoundingCircle(circle.x, circle.y, circle.z);
    }
}

// Steps in the mesh's own coordinates, from the model-view push to its pop.
void PolyEntity::DrawInMeshFrame(const EntityDrawInfo& info, DrawSetup& setup)
{
    rendering::GLFunctions& gl = rendering::GL();
    const physics::PolygonMeshPtr& mesh = m_polygon->GetMesh();
    {
        const rendering::MatrixScope matrix;
        // From here on positions are mesh coordinates; the map box and the contours are sent
        // untransformed.
        MultMatrix(m_polygon->GetWorldMatrix());
        gl.Enable(GL_BLEND);
        // Adds the map box overlay onto what is already there; normal blending returns before the
        // polygon itself is drawn.
        gl.BlendFunc(GL_ONE, GL_ONE);
        const math::OBB2D& box = mesh->GetGridBox();
        if (GetSettings().GetDrawMapOBBs())
            DrawOBB(box.center, box.axis1, box.axis2, box.halfExtents);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

        box.GetCorners(setup.corners);
        setup.texture = rendering::UsableTexture(GetTexture());
        {
            const util::ProfileScope matrixScope("MatrixSetup");
            if (setup.texture)
                setup.texMatrix = UnitToTexture(GetTextureMatrix(), box);
        }
        // Needs all three: a border, a usable texture and a transparent image. The texture is
        // tested first because its image is read next.
        setup.transparentBorder =
            setup.border && setup.texture && setup.texture->GetImage()->IsTransparent();
        if (mesh->MapsCalculated())
            setup.distance = rendering::UsableTexture(mesh->GetDistanceTexture());

        // The values are matched to the fields by position, and all of them are bools, so a
        // swapped pair would still compile. The order must follow the struct's declaration.
        const PolyDrawCapabilities caps{info.useShaders,
                                        setup.shaderWanted,
                                        rendering::Texture::HasMultiTexturing(),
                                        bool(setup.distance),
                                        bool(setup.texture),
                                        setup.texture && setup.texture->GetImage()->HasAlpha(),
                                        setup.fill.w < 1,
                                        rendering::HasConstantBlendColor()};
        switch (ChoosePolyDrawMethod(caps))
        {
        case PolyDrawMethod::SHADER:
            DrawWithShader(info, setup);
            break;
        case PolyDrawMethod::ALPHA_TEST:
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DrawAlphaTestedMethod(info, setup);
            break;
        case PolyDrawMethod::STENCIL:
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            DrawStencilMethod(info, setup);
            break;
        }
        // The setup belongs to Draw and lives longer than this block, so its hold on both textures
        // is dropped here, once the method has run.
        setup.texture.Reset(nullptr);
        setup.distance.Reset(nullptr);
    }
    gl.Disable(GL_DEPTH_TEST);
}

void PolyEntity::DrawWithShader(const EntityDrawInfo& info, const DrawSetup& setup) const
{
    const util::ProfileScope scope("Shader");
    const bool textured = bool(setup.texture);
    EntityShaders& shaders = PolygonShaders();
    const rendering::ShaderHandle& handle = textured ? shaders.Textured() : shaders.Plain();
    const util::SharedPtr<rendering::Shader> shader = handle->Get();
    // The smoothing width never exceeds the border width, which may itself have been cut down for
    // a small polygon.
    const real pixel = std::min(info.pixelSize, setup.borderWidth);
    if (textured)
    {
        // The units here must agree with the sampler uniforms below: distance on 0, texture on 1.
        // Unit 0 is made active again at the end so that later texture calls reach it.
        setup.distance->Bind(0);
        rendering::GL().Enable(GL_TEXTURE_2D);
        setup.texture->Bind(1);
        rendering::GL().Enable(GL_TEXTURE_2D);
        rendering::GL().ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    else
        setup.distance->Bind();
    shader->Bind();
    // With no program there are no uniforms to set; the quad is still drawn.
    if (shader->GetProgram() != 0)
    {
        const rendering::Shader& s = *shader;
        s.SetUniform(s.GetUniformLocation("InsideColor"), setup.fill);
        // Without a border both zones get the fill colour, so no edge shows between them.
        s.SetUniform(s.GetUniformLocation("BorderColor"),
                     setup.border ? setup.borderColor : setup.fill);
        s.SetUniform(s.GetUniformLocation("BorderWidth"), setup.borderWidth);
        if (textured)
            s.SetUniform(s.GetUniformLocation("TexturedBorder"), !setup.transparentBorder);
        s.SetUniform(s.GetUniformLocation("PixelSize"), pixel);
        s.SetUniform(s.GetUniformLocation("DistScale"), setup.distScale);
        s.SetUniform(s.GetUniformLocation("DistSampler"), 0);
        if (textured)
        {
            s.SetUniform(s.GetUniformLocation("TexSampler"), 1);
            s.SetUniform(s.GetUniformLocation("TexMatrix"), setup.texMatrix);
        }
    }
    // One quad over the map box is enough: its unit coordinates address the distance texture, and
    // the shader gets TexMatrix to reach the other one.
    DrawPolyQuad(setup.corners);
    shader->Unbind();
    if (textured)
        UnbindTwoUnits();
    else
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

void PolyEntity::DrawAlphaTestedMethod(const EntityDrawInfo& info, const DrawSetup& setup) const
{
    rendering::GLFunctions& gl = rendering::GL();
    const bool textured = bool(setup.texture);
    if (textured)
    {
        // Unit 0: the vertex colour, the distance as alpha; unit 1 modulates by the texture.
        setup.distance->Bind(0);
        gl.Enable(GL_TEXTURE_2D);
        // Taking rgb from the vertex colour keeps the distance texture's own colour out of the
        // picture; only its alpha goes on.
        CombineOnActiveUnit(GL_REPLACE, GL_PRIMARY_COLOR_ARB, GL_TEXTURE);
        setup.texture->Bind(1);
        gl.Enable(GL_TEXTURE_2D);
        // The alpha is passed through from unit 0, so the alpha test sees the distance and not the
        // texture's alpha.
        CombineOnActiveUnit(GL_MODULATE, GL_TEXTURE, GL_PREVIOUS_ARB);
        gl.TexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_PREVIOUS_ARB);
        gl.ActiveTextureARB(GL_TEXTURE0_ARB);
    }
    else
    {
        setup.distance->Bind();
        gl.Enable(GL_TEXTURE_2D);
    }
    // One pass up to the outline is enough here: either there is no border, or it is laid on top
    // afterwards.
    if (!setup.border || setup.transparentBorder)
        DrawAlphaTested(setup.corners, setup.fill, 0.5, textured, setup.texMatrix);
    else
    {
        // The inside first: its depth keeps the border colour to the band along the outline.
        gl.Enable(GL_DEPTH_TEST);
        // The border width is turned into a step of alpha. With a border of 0.4 and distScale = 2
        // the threshold is 0.5 - 0.2 * 0.5 = 0.4, so this pass takes alpha up to 0.4 and leaves
        // the range from there to 0.5 for the border. Fragments that fail the alpha test write no
        // depth, which is what leaves the band open to the second pass.
        DrawAlphaTested(setup.corners, setup.fill,
                        0.5f - (setup.borderWidth / setup.distScale) * 0.5f, textured,
                        setup.texMatrix);
        DrawAlphaTested(setup.corners, setup.borderColor, 0.5, textured, setup.texMatrix);
        gl.Disable(GL_DEPTH_TEST);
    }
    if (textured)
        UnbindTwoUnits();
    else
        gl.BindTexture(GL_TEXTURE_2D, 0);
    // Drawn after both units are unbound, so the border has its plain colour and not the
    // texture's.
    if (setup.transparentBorder)
    {
        SetDrawColor(setup.borderColor);
        DrawSurfacesInside(m_polygon->GetMesh()->GetSurfaces(), info.pixelSize, setup.borderWidth);
    }
}

void PolyEntity::DrawStencilMethod(const EntityDrawInfo& info, const DrawSetup& setup) const
{
    const util::ProfileScope scope("Poly::StencilDraw");
    rendering::GLFunctions& gl = rendering::GL();
    const geom::SurfaceList& surfaces = m_polygon->GetMesh()->GetSurfaces();
    gl.Enable(GL_STENCIL_TEST);
    gl.StencilFunc(GL_ALWAYS, 0, ~0u);
    // Each triangle that covers a pixel flips all its stencil bits, whatever the depth test says.
    // Starting from 0, one cover gives all ones and two give 0 again, so a hole, covered by the
    // outer and the inner contour, ends at 0 and stays empty. The stencil must be 0 beforehand,
    // and the covering pass brings it back to 0 for the next polygon.
    gl.StencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    // The fans are there just to count covers, so neither colour nor depth may be written; their
    // overlapping triangles would show otherwise.
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.DepthMask(GL_FALSE);
    for (const math::Vec2List& contour : surfaces)
        StencilFan(contour);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    // The covering pass clears the stencil where it draws.
    gl.StencilFunc(GL_NOTEQUAL, 0, ~0u);
    gl.StencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    SetDrawColor(setup.fill);
    if (setup.texture)
    {
        gl.Enable(GL_TEXTURE_2D);
        setup.texture->Bind();
    }
    gl.Begin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        if (setup.texture)
        {
            // There is no distance texture in this method, so the entity's texture is on the only
            // unit in use and its coordinates are worked out here for each corner.
            const Vec2 texture = math::TransformPoint(setup.texMatrix, kPolyUnitCorners[i]);
            gl.TexCoord2f(texture.x, texture.y);
        }
        gl.Vertex2f(setup.corners[i].x, setup.corners[i].y);
    }
    gl.End();
    if (setup.texture)
        gl.BindTexture(GL_TEXTURE_2D, 0);
    // Ends before the border, whose strips would otherwise be tested against a stencil that has
    // just been cleared and would all fail.
    gl.Disable(GL_STENCIL_TEST);
    if (setup.border)
    {
        SetDrawColor(setup.borderColor);
        DrawSurfacesInside(surfaces, info.pixelSize, setup.borderWidth);
    }
}

void PolyEntity::DrawAlphaTested(const Vec2 corners[4], const Vec4& color, real threshold,
                                 bool textured, const Mat3& texMatrix) const
{
    rendering::GLFunctions& gl = rendering::GL();
    // The vertex alpha is 1 so that multiplying by the distance texture leaves the distance
    // unchanged for the alpha test. The colour's real alpha goes through the blend constant
    // instead.
    SetDrawColor(Vec4(color.x, color.y, color.z, 1));
    bool constantAlpha = false;
    // The alpha that reaches blending is the distance, at most about 0.5 inside, so ordinary alpha
    // blending would make even an opaque colour see-through. An opaque colour therefore switches
    // blending off, and a translucent one uses the constant: with w = 0.3 the result is 0.3 of the
    // colour plus 0.7 of the background.
    if (color.w < 1)
    {
        if (rendering::HasConstantBlendColor())
        {
            gl.BlendColor(1, 1, 1, color.w);
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
            constantAlpha = true;
        }
        else
            logging::Log(logging::LOG_WARNING, kTransparencyWarning);
    }
    else
        gl.Disable(GL_BLEND);
    gl.Enable(GL_ALPHA_TEST);
    // Alpha falls towards the inside, so "less or equal" keeps the inner part: 0.5 cuts at the
    // outline and a smaller threshold further in.
    gl.AlphaFunc(GL_LEQUAL, threshold);
    if (textured)
        DrawPolyQuadMultiTextured(corners, texMatrix);
    else
        DrawPolyQuad(corners);
    gl.Disable(GL_ALPHA_TEST);
    if (constantAlpha)
    {
        // Puts the usual blend function and a constant of 1 back, so that this polygon's opacity
        // does not carry over to other drawing.
        gl.Disable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.BlendColor(1, 1, 1, 1);
    }
}

void PolyEntity::DrawShape()
{
    const physics::PolygonMeshPtr& mesh = m_polygon->GetMesh();
    const rendering::MatrixScope matrix;
    MultMatrix(m_polygon->GetWorldMatrix());
    // The silhouette comes from the distance texture alone, with no stencil fallback: until the
    // maps and the texture exist, nothing is drawn.
    if (!mesh->MapsCalculated())
        return;
    const rendering::TexturePtr distance = rendering::UsableTexture(mesh->GetDistanceTexture());
    if (!distance)
        return;
    Vec2 corners[4];
    mesh->GetGridBox().GetCorners(corners);
    distance->Bind();
    // Alpha 1 takes the opaque branch, so no constant blend colour is needed; the identity matrix
    // is unused because the quad is untextured.
    DrawAlphaTested(corners, Vec4(0, 0, 0, 1), 0.5, false, Mat3());
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

void PolyEntity::DrawVertices() const
{
    rendering::GLFunctions& gl = rendering::GL();
    const rendering::KeepColor keepColor;
    const rendering::AttribScope attribs(GL_ALL_ATTRIB_BITS);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    {
        const rendering::MatrixScope matrix;
        MultMatrix(m_polygon->GetWorldMatrix());
        const geom::SurfaceList& surfaces = m_polygon->GetMesh()->GetSurfaces();
        for (size_t i = 0; i < surfaces.size(); ++i)
        {
            // The hue moves on by 60 for each contour, 120, 180, 240 and so on, so that
            // neighbouring contours can be told apart.
            const math::Vec3 rgb = util::HSL2RGB(float(120 + 60 * i), 1, 0.5f);
            SetDrawColor(Vec4(rgb.x, rgb.y, rgb.z, 0.5f));
            gl.Begin(GL_POINTS);
            for (const Vec2& v : surfaces[i])
                gl.Vertex2f(v.x, v.y);
            gl.End();
        }
    }
    // The last point marks the polygon's position. It is a world point, so it is drawn after the
    // block with the mesh's matrix has ended.
    SetDrawColor(Vec4(0.5f, 0.5f, 1, keepColor.Get().w));
    const physics::Transform& pose = m_polygon->GetWorldTransform();
    gl.Begin(GL_POINTS);
    gl.Vertex2f(pose.tx, pose.ty);
    gl.End();
}

} // namespace app
