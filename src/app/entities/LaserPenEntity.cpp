/*
 * Traces a laser beam from the front of a pen, draws it and the pen's body, and answers hit,
 * outline and box queries with the body's rectangle. At a drawing, TraceLaser gathers the settings
 * and one first segment and runs a LaserTrace, which calls back CalcAcceleration at bends and
 * TraceRay at surfaces; TraceRay pushes the split parts onto the trace's heap. The sink used here
 * turns a segment into GL vertices as soon as it arrives, so blending, shader and matrix must be
 * set before tracing starts. Segments are in world coordinates, so the beam is drawn before the
 * matrix moves into the pen's frame.
 */
#include <GL/gl.h>

#include "app/entities/LaserPenEntity.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/ClosureSwap.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/EntityTexture.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/LaserSink.h"
#include "app/entities/LaserTrace.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Polygon.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "script/ClassObject.h"
#include "script/Objects.h"
#include "script/Settings.h"
#include "script/ValueConversions.h"
#include "script/Variable.h"
#include "util/Color.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <cmath>
#include <complex>
#include <limits>

namespace app
{

using math::real;
using math::Vec2;
using math::Vec3;
using math::Vec4;

namespace
{

const uint32_t kRGBA = GL_RGBA;
// Mipmapped and linear everywhere, clamped at its edges.
const rendering::Texture::ImageType kBodyTextureType{kRGBA, true,
                                                     rendering::Texture::Sampling{1, 1, 1, 1, 1}};

// Moves a new segment's origin off the surface it starts on, to the side it runs into.
const real kSurfaceOffset = real(0.0001);

// Each piece of the beam as one strip from its start edge to its end edge; a piece of zero
// width (the beam met edge-on) shows nothing but costs nothing either.
class LaserStrip : public LaserSink
{
public:
    explicit LaserStrip(bool shaded) : m_shaded(shaded) {}
    // The vertices go edgeA, edgeB, qA, qB, so both triangles share the diagonal from edgeB to qA.
    // This needs the sides not to cross, which MakeSegment ensures by swapping qA and qB. The
    // colour changes between the pairs, so the alpha fades along the segment.
    void Add(const LaserSegment& s) override
    {
        rendering::GLFunctions& gl = rendering::GL();
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        gl.Begin(GL_TRIANGLE_STRIP);
        renderer.SetColor(Vec4(s.rgb.x, s.rgb.y, s.rgb.z, s.startAlpha));
        Vertex(s.ray.edgeA, 0, s.width);
        Vertex(s.ray.edgeB, s.width, s.width);
        renderer.SetColor(Vec4(s.rgb.x, s.rgb.y, s.rgb.z, s.endAlpha));
        Vertex(s.qA, 0, s.width);
        Vertex(s.qB, s.width, s.width);
        gl.End();
    }

private:
    // Here u is the distance across the beam from edge A and v the full width, so v - u is the
    // distance from edge B.
    void Vertex(const Vec2& p, real u, real v) const
    {
        if (m_shaded)
            rendering::GL().TexCoord2f(u, v);
        rendering::GL().Vertex2f(p.x, p.y);
    }

    bool m_shaded;
};

// The whole picture once over the body, its first column at the back end.
void DrawBodyQuad(real s)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(-s / 2, -s / 4);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(-s / 2, s / 4);
    gl.TexCoord2f(1, 1);
    gl.Vertex2f(s / 2, s / 4);
    gl.TexCoord2f(1, 0);
    gl.Vertex2f(s / 2, -s / 4);
    gl.End();
}

// The starting index: the product of the media the muzzle lies in.
real IndexAt(const Vec2& muzzle, unsigned collideSet, bool collideWater)
{
    // LaserTrace multiplies by a medium's index on entering and divides on leaving, so a beam born
    // inside must start with the product. From inside a shape of index 1.5, leaving gives 1.5 /
    // 1.5 = 1.
    real index = 1;
    for (const physics::GeomPtr& geom :
         Scene::GetInstance()->GetGeomsAt(muzzle, math::REAL_INFINITY))
        if (geom->GetCollideSet() & collideSet)
            index *= geom->GetRefractiveIndex();
    if (collideWater && Scene::GetInstance()->IsWaterAt(muzzle))
        index *= GetSettings().GetWaterRefractiveIndex();
    return index;
}

physics::GeomList FindAttractors(unsigned collideSet)
{
    // Filtered once per trace, because CalcAcceleration walks this list at every bend. A shape
    // outside the collide set neither stops the beam nor pulls it.
    physics::GeomList attractors;
    for (const physics::GeomPtr& geom : physics::Simulation::GetInstance()->GetGeoms())
        if (geom->GetAttraction() != 0 && (geom->GetCollideSet() & collideSet))
            attractors.push_back(geom);
    return attractors;
}

// The reflected or the refracted part: it starts where the incident one ended.
LaserInfo Continuation(const LaserInfo& incident, const Vec2& edgeA, const Vec2& edgeB,
                       const Vec2& origin, const Vec2& direction, const Vec3& hsv,
                       real segmentLength)
{
    // The copy keeps the incident index, right for a reflected part, while TraceRay overwrites it
    // for a refracted one. It also keeps bendDistance, so the rhythm of the bends carries on
    // across the surface.
    LaserInfo part = incident;
    part.edgeA = edgeA;
    part.edgeB = edgeB;
    part.origin = origin;
    part.direction = math::Normalized(direction);
    part.hsv = hsv;
    part.distance = incident.distance + segmentLength;
    return part;
}

// The mean of the s and p reflectances by the Fresnel equations; the complex root carries
// the evanescent case.
real Reflectance(real nI, real nT, real cosI, real sinI, real eta)
{
    using Complex = std::complex<double>;
    // Snell's law gives the sine of the refracted angle. Head-on from index 1 into 1.5, both rs
    // and rp are -0.2, so the mean of the squares is 0.04: 4 percent is reflected.
    const double sinT = double(eta) * sinI;
    // The argument must be complex: the real square root of a negative number would be NaN.
    const Complex cosT = std::sqrt(Complex(1 - sinT * sinT, 0));
    const Complex rs =
        (double(nI) * cosI - double(nT) * cosT) / (double(nI) * cosI + double(nT) * cosT);
    const Complex rp =
        (double(nI) * cosT - double(nT) * cosI) / (double(nT) * cosI + double(nI) * cosT);
    return real(((rs * rs).real() + (rp * rp).real()) / 2);
}

} // namespace

// The infinite default velocity means a straight beam, with no bending steps and no attractors.
// The default collide set 127 has the seven lowest bits set.
LaserPenEntity::LaserPenEntity(real size)
    : HookEntity(size), m_fadeDist(script::CreateAttrib(this, "fadeDist", 25.0f)),
      m_maxRays(script::CreateAttrib(this, "maxRays", 10000)),
      m_velocity(script::CreateAttrib(this, "velocity", std::numeric_limits<float>::infinity())),
      m_showLaserBody(script::CreateAttrib(this, "showLaserBodyAttrib", true)),
      m_collideSet(script::CreateAttrib(this, "collideSet", 127)),
      m_collideWater(script::CreateAttrib(this, "collideWater", true)),
      m_onLaserHit(new script::FunctionAttrib("onLaserHit", script::EmptyFunctionOfE())),
      m_velocityWarned(false)
{
    AddVariable(script::VariablePtr(m_onLaserHit.Get()));
    SetReflectedName("laserPen");
}

LaserPenEntity::~LaserPenEntity() = default;

// Hit test, bounding box and corners all start from this box, so they agree with each other and
// with the s by s/2 quad that DrawBody draws.
physics::GeomPtr LaserPenEntity::GetBodyBox() const
{
    const real s = m_size.Get();
    const util::SharedPtr<physics::Box> box(new physics::Box(Vec2(s, s / 2), Vec2(0, 0)));
    const Vec2 position = GetPos();
    const real angle = GetAngle();
    box->SetTransform(physics::Transform(std::cos(angle), std::sin(angle), position.x, position.y),
                      angle);
    return box;
}

void LaserPenEntity::GetBodyCorners(Vec2 corners[4]) const
{
    GetBodyBox()->GetOBB().GetCorners(corners);
}

bool LaserPenEntity::HitTest(const Vec2& point) const
{
    return GetBodyBox()->IsInside(point);
}

bool LaserPenEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    Vec2 corners[4];
    GetBodyCorners(corners);
    return StrokeCrossesOutlineTwice(corners, segments);
}

bool LaserPenEntity::IsInsideShape(const physics::Geom& shape) const
{
    Vec2 corners[4];
    GetBodyCorners(corners);
    return IsOutlineInsideShape(corners, shape);
}

math::BoundingBox2 LaserPenEntity::CalcAABB() const
{
    return GetBodyBox()->GetBoundingBox();
}

// CalcAABB covers the body alone, so testing against it would drop a pen whose body is out of view
// while its beam still crosses the view.
bool LaserPenEntity::IntersectsBox(const math::BoundingBox2&) const
{
    return true;
}

unsigned LaserPenEntity::Similarity(const Entity* other) const
{
    const unsigned score = HookEntity::Similarity(other);
    const LaserPenEntity* pen = dynamic_cast<const LaserPenEntity*>(other);
    if (!pen)
        return score + 10000;
    return score + m_fadeDist.Differs(pen->m_fadeDist.Get()) +
           m_maxRays.Differs(pen->m_maxRays.Get()) + m_velocity.Differs(pen->m_velocity.Get()) +
           m_collideSet.Differs(pen->m_collideSet.Get()) +
           m_collideWater.Differs(pen->m_collideWater.Get());
}

EntityPtr LaserPenEntity::Clone() const
{
    const LaserPenEntityPtr copy(new LaserPenEntity(GetShell().GetCentimeter2()));
    copy->CopyProperties(this);
    return copy;
}

void LaserPenEntity::OnLaserHit(const util::SharedPtr<GeomEntity>& other, const Vec2& pos,
                                const Vec2& normal)
{
    // The function below is only a raw pointer taken from this handle, so the handle must stay in
    // scope until the last use of it.
    const script::ObjectPtr handler = m_onLaserHit->GetValue();
    script::Function* function = script::ObjectCast<script::Function>(handler.Get());
    if (!function)
        return;
    const ClosureSwap scope(*function, script::ReflectedPtr(this));
    const util::SharedPtr<script::ClassObject> e(new script::ClassObject());
    e->SetOwner(util::WeakPtr<script::ClassObject>(this));
    e->AddVariable(
        script::VariablePtr(new script::Variable("other", script::ObjectPtr(other.Get()), true)));
    e->AddVariable(script::VariablePtr(new script::Variable("pos", script::ToObject(pos), true)));
    e->AddVariable(
        script::VariablePtr(new script::Variable("normal", script::ToObject(normal), true)));
    function->Call(script::ObjectList{script::ObjectPtr(e.Get())}, script::Settings());
    // The argument holds the pen, which holds the handler.
    function->ForgetCallScope();
}

// ---- tracing ----

Vec2 LaserPenEntity::CalcAcceleration(const physics::GeomList& attractors, const Vec2& point)
{
    // Bend passes the segment's origin as the point and scales the result by its time step.
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    Vec2 acceleration = simulation.m_gravitySwitch.Get() ? simulation.m_gravity : Vec2(0, 0);
    for (const physics::GeomPtr& geom : attractors)
        acceleration += geom->AttractionForce(point);
    return acceleration;
}

// Dispersion scales the indices' excess over 1; the stored indices stay undispersed.
void LaserPenEntity::TraceRay(LaserHeap& heap, const Vec2& edgeA, const Vec2& edgeB,
                              const LaserInfo& incident, real nextIndex, const Vec4& surfaceColor,
                              const Vec2& normal, const Vec3& component, const Vec2& hitPoint,
                              real segmentLength)
{
    const real f = GetDispersionFactor(component);
    // With a factor of 1.1 a stored index of 1.5 acts as 1.55, while an index of 1 stays 1 for
    // every colour.
    const real nI = 1 + (incident.refractiveIndex - 1) * f;
    const real nT = 1 + (nextIndex - 1) * f;
    const Vec2 d = incident.direction;
    // These defaults mean total reflection. They stand when the next index is infinite or NaN, and
    // when k shows that no refracted ray exists.
    real reflected = 1, transmitted = 0, k = 0, cosI = 0, eta = 0;
    if (std::isfinite(nT))
    {
        // The normal faces the incident segment, so the cosine is not negative beyond rounding.
        // The clamp keeps a value such as 1.0000001 from putting a negative number under the next
        // square root.
        cosI = std::max(real(-1), std::min(real(1), -math::Dot(normal, d)));
        const real sinI = std::sqrt(1 - cosI * cosI);
        eta = nI / nT;
        // The squared cosine of the refracted angle. Going from index 1.5 to 1, eta is 1.5: at 45
        // degrees k = 1 - 2.25 * 0.5 = -0.125 and all is reflected, at 30 degrees k = 0.4375 and
        // the light splits.
        k = 1 - eta * eta * (1 - cosI * cosI);
        if (k > 0)
        {
            reflected = Reflectance(nI, nT, cosI, sinI, eta);
            // The surface's alpha swallows part of what is not reflected. With 0.04 reflected and
            // an alpha of 0.25, 0.96 * 0.75 = 0.72 passes and 0.24 is lost. The last branch below
            // also catches NaN, which fails both comparisons, and reflects everything.
            const real opacity = surfaceColor.w;
            if (reflected < 0)
                transmitted = 1 - opacity;
            else if (reflected <= 1)
                transmitted = (1 - reflected) * (1 - opacity);
            else
                reflected = 1;
        }
    }
    // Without this shift the next raycast could meet the same surface again at almost no distance.
    // Only the origin moves; the edges stay on the surface, so the strips join without a gap.
    const Vec2 offset = normal * kSurfaceOffset;
    const real h = component.x, s = component.y, v = component.z;
    // The part of the direction along the normal is turned around: (0.6, -0.8) on a normal of (0,
    // 1) becomes (0.6, 0.8). The scaled value is also the heap's key, so the brighter part is
    // traced first.
    if (reflected > 0)
        heap.Push(Continuation(incident, edgeA, edgeB, hitPoint + offset,
                               d - 2 * math::Dot(d, normal) * normal, Vec3(h, s, reflected * v),
                               segmentLength));
    if (transmitted > 0 && k > 0)
    {
        // The vector form of Snell's law. Head-on with eta 2/3 and a normal of (0, 1), the
        // direction (0, -1) gives -2/3 + (2/3 - 1) = -1 along the normal: straight on.
        LaserInfo refracted = Continuation(incident, edgeA, edgeB, hitPoint - offset,
                                           eta * d + (eta * cosI - std::sqrt(k)) * normal,
                                           Vec3(h, s, transmitted * v), segmentLength);
        refracted.refractiveIndex = nextIndex;
        heap.Push(refracted);
    }
}

void LaserPenEntity::TraceLaser(const Vec2& origin, const Vec2& direction, real width,
                                real fadeDist, LaserSink& sink)
{
    const util::ProfileScope scope("DrawLaser");
    const real velocity = m_velocity.Get();
    // Written as a negation so that NaN is turned away too.
    if (!(velocity > 0))
    {
        if (!m_velocityWarned)
            logging::Log(logging::LOG_WARNING,
                         "A laser pen's \"velocity\" must be above 0; it shines no beam");
        m_velocityWarned = true;
        return;
    }
    // A usable velocity arms the warning again, so the next bad value is reported once more, but
    // not at every drawing.
    m_velocityWarned = false;
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    Shell& shell = GetShell();
    LaserTrace::Settings settings;
    settings.fadeDist = fadeDist;
    settings.maxRays = m_maxRays.Get();
    settings.dt = simulation.m_timeDelta.Get();
    settings.step = settings.dt * velocity;
    if (std::isfinite(velocity))
    {
        // The cap keeps the bends smooth on screen, and dt shrinks with the step so that step = dt
        // * velocity still holds. With dt 0.01, velocity 100 and a centimetre of 0.5, the step
        // drops from 1 to 0.05 and dt to 0.0005. Each step uses up one of maxRays, so short steps
        // also limit how far the beam gets.
        settings.step = std::min(settings.step, real(0.1) * shell.GetCentimeter());
        settings.dt = settings.step / velocity;
    }
    const int colors = GetSettings().GetNumColorsInRainbow();
    settings.numColors = colors >= 2 ? colors : 1;
    settings.collideSet = unsigned(m_collideSet.Get());
    settings.collideWater = m_collideWater.Get();
    settings.waterIndex = GetSettings().GetWaterRefractiveIndex();
    settings.waterColor = GetSettings().GetWaterColor();
    settings.width = width;
    // LaserTrace keeps references to this list and to the water outline, so both must outlive Run.
    const physics::GeomList attractors =
        std::isfinite(velocity) ? FindAttractors(settings.collideSet) : physics::GeomList();
    const math::Vec2List& water = shell.GetWaterSurface();

    const Vec4 color = GetColor();
    Vec3 hsv = util::RGB2HSV(color.x, color.y, color.z);
    // The boost raises the brightness that fading works on, so a boosted beam takes longer to fall
    // below the cutoff in ProcessSegment. The alpha of the pen's colour plays no part.
    hsv.z *= GetSettings().GetLaserSuperBoost();
    const Vec2 d = math::Normalized(direction);
    // Taken from the direction as passed in, so that must have unit length for the beam to be as
    // wide as asked.
    const Vec2 r = math::PerpRight(direction) * (width / 2);
    LaserInfo first;
    first.edgeA = origin + r;
    first.edgeB = origin - r;
    first.origin = origin;
    first.direction = d;
    first.hsv = hsv;
    first.refractiveIndex = IndexAt(origin, settings.collideSet, settings.collideWater);
    first.distance = 0;
    // A bend waits until the distance is more than one step ahead of this, so the beam leaves the
    // muzzle straight along the given direction.
    first.bendDistance = 0;
    LaserTrace(settings, attractors, water, sink).Run(first);
}

void LaserPenEntity::DrawLaser(const Vec2& origin, const Vec2& direction, real width, real fadeDist,
                               bool useShader)
{
    LaserStrip strip(useShader);
    TraceLaser(origin, direction, width, fadeDist, strip);
}

// ---- drawing ----

void LaserPenEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("LaserPen::Draw");
    PROFILE2_SECTION("LaserPen::Draw");
    const rendering::KeepColor keep;
    const rendering::AttribScope attributes(GL_CURRENT_BIT | GL_ENABLE_BIT);
    const rendering::MatrixScope matrix;
    const Vec2 p = GetPos();
    const real a = GetAngle(), s = m_size.Get();
    {
        // The block ends the additive blending and the shader before the body is drawn over the
        // start of the beam.
        const util::SharedPtr<rendering::Shader> shader =
            info.useShaders ? rendering::UsableShader(
                                  rendering::ShaderManager::GetInstance()->GetShader("line"))
                            : util::SharedPtr<rendering::Shader>();
        const rendering::AttribScope blending(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
        rendering::GL().Enable(GL_BLEND);
        // Additive: overlapping segments sum up, so the brightest-first order of the trace does
        // not affect the picture.
        rendering::GL().BlendFunc(GL_SRC_ALPHA, GL_ONE);
        real width = GetSettings().GetLaserWidth() * s / 2;
        if (shader)
        {
            // Half a pixel more on either side of the beam; the shader gets the same pixel size as
            // a uniform.
            width += info.pixelSize;
            shader->Bind();
            if (shader->GetProgram() != 0)
                SetNamedUniform(*shader, "PixelSize", float(info.pixelSize));
        }
        const Vec2 d(std::cos(a), std::sin(a));
        const rendering::KeepColor beamColor;
        // The muzzle is the middle of the body's front edge, half the size ahead of the pin point.
        DrawLaser(p + d * (s / 2), d, width, m_fadeDist.Get(), bool(shader));
        if (shader)
            shader->Unbind();
    }
    // GL applies the later call to the vertices first, so the body turns about its own centre and
    // is then moved to the pen's position. Rotatef takes degrees.
    rendering::GL().Translatef(p.x, p.y, 0);
    rendering::GL().Rotatef(a * 180 / math::kPi, 0, 0, 1);
    DrawBody(info);
}

// In the pen's own frame: the picture over the body, then the outline around it.
void LaserPenEntity::DrawBody(const EntityDrawInfo& info)
{
    // One texture shared by all pens, set up when a body is first drawn.
    static EntityTexture body("laserpen", kBodyTextureType);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const real s = m_size.Get();
    if (m_showLaserBody.Get())
    {
        renderer.SetColor(GetColor());
        // With no usable texture the quad is still drawn, in the pen's colour.
        const rendering::TexturePtr texture = body.Usable();
        if (texture)
        {
            rendering::GL().Enable(GL_TEXTURE_2D);
            texture->Bind();
        }
        DrawBodyQuad(s);
        // Texturing must be off again before the outline, which has no texture coordinates of its
        // own.
        rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
        rendering::GL().Disable(GL_TEXTURE_2D);
    }
    // Independent of m_showLaserBody, so a pen with a hidden body still shows when it is selected.
    if (!m_selected && !m_highlighted)
        return;
    renderer.SetColor(GetBorderColor(info, *this));
    // The margin is a tenth of the size and serves as the line width too. For size 1 the outline
    // starts at (-0.6, -0.35) and measures 1.2 by 0.7.
    const real m = s / 10;
    renderer.DrawRectOutline(-s / 2 - m, -s / 4 - m, s + 2 * m, s / 2 + 2 * m, m);
}

} // namespace app
