/*
 * Records the path of a pen while the simulation runs and draws it as a fading ribbon. One step
 * listener, shared by all tracers and registered by AddToSimulation, has each live tracer add a
 * point to its m_trail, with the oldest in front. A point with a NaN position is a gap, at which
 * both the normals and the drawn strip start afresh. Drawing goes from the newest point backwards
 * and takes each point's age from m_lastStepTime, so the fading follows simulation time, not the
 * clock.
 */
#include <GL/gl.h>

#include "app/entities/TracerEntity.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityShaders.h"
#include "app/entities/EntityTexture.h"
#include "app/entities/LinesCrossCircle.h"
#include "logging/Log.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

const uint32_t kRGBA = GL_RGBA;
// Mipmapped and linear everywhere, clamped at its edges.
const rendering::Texture::ImageType kPenTextureType{kRGBA, true,
                                                    rendering::Texture::Sampling{1, 1, 1, 1, 1}};

// Of unit length, to the left of the way from u to v; zero where they coincide.
Vec2 Perpendicular(const Vec2& u, const Vec2& v)
{
    const Vec2 along = v - u;
    // From (0, 0) to (0, 2) the result is (-1, 0). A NaN length fails the comparison below and
    // gives zero too.
    const real length = along.Length();
    return length > 0 ? math::PerpLeft(along) / length : Vec2(0, 0);
}

// An axis-aligned square around the centre with the whole picture on it.
void DrawPicture(const rendering::TexturePtr& texture, const Vec2& center, real side)
{
    if (texture)
        texture->Bind();
    rendering::Renderer::GetInstance()->DrawRect(center.x - side / 2, center.y - side / 2, side,
                                                 side);
    rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
}

} // namespace

util::SharedPtr<TracerEntity::MyStepListener> TracerEntity::s_stepListener;

// A tracer that fails is reported; the listener stays for the others.
void TracerEntity::MyStepListener::OnStep(int, real)
{
    // The class tracker supplies the tracers, so that one listener serves them all and none has to
    // be registered separately.
    for (util::ClassTracker<TracerEntity>* entry : util::ClassTracker<TracerEntity>::s_instances)
    {
        try
        {
            static_cast<TracerEntity*>(entry)->RecordTrailPoint();
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, util::String("Recording a trail failed: ") + e.what());
        }
    }
}

TracerEntity::TracerEntity(real size)
    : HookEntity(size), m_fadeTime(script::CreateAttrib(this, "fadeTime", 1.5f)),
      m_lastStepTime(physics::Simulation::GetInstance()->m_time)
{
    SetReflectedName("pen");
}

TracerEntity::~TracerEntity()
{
    m_trail.clear();
}

bool TracerEntity::HitTest(const Vec2& point) const
{
    return DiscContains(GetPos(), m_size.Get() / 2, point);
}

bool TracerEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    return LinesCrossCircle(GetPos(), m_size.Get() / 2, segments);
}

bool TracerEntity::IsInsideShape(const physics::Geom& shape) const
{
    return IsDiscInside(GetPos(), m_size.Get() / 2, shape);
}

void TracerEntity::AddToSimulation()
{
    // The listener is created by the first tracer that is added; later calls hand in the same
    // object.
    if (!s_stepListener)
        s_stepListener.Reset(new MyStepListener);
    physics::Simulation::GetInstance()->m_postIntListeners.insert(
        physics::StepListenerPtr(s_stepListener.Get()));
}

// Nothing is taken out here, because the shared listener still serves the other tracers.
void TracerEntity::RemoveFromSimulation() {}

bool TracerEntity::IsAlive() const
{
    // A pen hooked to the world geom does not count as alive.
    return HookEntity::IsAlive() &&
           m_hookedGeom.Get() != physics::Simulation::GetInstance()->GetWorldGeom().Get();
}

math::BoundingBox2 TracerEntity::CalcAABB() const
{
    return SquareAround(GetPos(), m_size.Get() / 2);
}

bool TracerEntity::IntersectsBox(const math::BoundingBox2&) const
{
    // CalcAABB covers only the pen's own square, while its trail may lie far away; a real test
    // against that square would drop trails that are still in view.
    return true;
}

unsigned TracerEntity::Similarity(const Entity* other) const
{
    const unsigned score = HookEntity::Similarity(other);
    const TracerEntity* tracer = dynamic_cast<const TracerEntity*>(other);
    if (!tracer)
        return score + 10000;
    // Exact comparison, so that NaN on either side differs.
    return m_fadeTime.Get() == tracer->m_fadeTime.Get() ? score : score + 1;
}

EntityPtr TracerEntity::Clone() const
{
    const TracerEntityPtr copy(new TracerEntity(GetShell().GetCentimeter2()));
    copy->CopyProperties(this);
    return copy;
}

// Comparisons with a NaN position are false: a pen on nothing appends a gap at every step.
void TracerEntity::RecordTrailPoint()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // While the simulation is not running m_lastStepTime also stands still, so the trail keeps its
    // present fading.
    if (!simulation.m_running.Get())
        return;
    m_lastStepTime = simulation.m_time;
    const Vec2 position = GetPos();
    Shell& shell = GetShell();
    const real pixelSize = shell.GetPixelSize();
    // A pen that has moved less than a pixel adds no point, but the time was already advanced
    // above, so the trail of a resting pen goes on fading.
    if (!m_trail.empty() &&
        (position - m_trail.back().position).SqrLength() < pixelSize * pixelSize)
        return;
    // Trimming takes the oldest points and comes before the append, so the trail may end up one
    // point longer than kMaxTrailPoints.
    while (m_trail.size() > kMaxTrailPoints)
        m_trail.pop_front();
    while (!m_trail.empty() && m_lastStepTime - m_trail.front().time > kMaxTrailAge)
        m_trail.pop_front();
    if (m_trail.size() >= 2)
    {
        // Thins the trail without letting it lag behind the pen: if the last two points are closer
        // than m, the newer gives way to the present position. With m = 1 and points at 0 and 0.6,
        // a new one at 1.2 replaces 0.6, and the next finds 0 and 1.2 far enough apart. Next to a
        // gap the distance is NaN, the test fails and the gap stays.
        const real m = std::min(real(0.1) * m_size.Get(), real(0.1) * shell.GetCentimeter());
        const Vec2 newest = m_trail.back().position;
        const Vec2 before = m_trail[m_trail.size() - 2].position;
        if ((newest - before).SqrLength() < m * m)
            m_trail.pop_back();
    }
    m_trail.push_back(TrailPoint{m_lastStepTime, position, Vec2(0, 0)});
    // Has to follow the append, as it works on the last three points. It also replaces a normal
    // that was taken from a point just dropped.
    UpdateNormals();
}

// The newest point takes the direction from the one before; that one, once it has a
// neighbour on each side, the chord across it.
void TracerEntity::UpdateNormals()
{
    const size_t n = m_trail.size();
    if (n < 2)
        return;
    TrailPoint& newest = m_trail[n - 1];
    TrailPoint& before = m_trail[n - 2];
    // Right after a gap there is no direction yet, so the newest point keeps its zero normal until
    // the next one arrives.
    if (!math::IsFinite(before.position))
        return;
    newest.normal = Perpendicular(before.position, newest.position);
    // The first point of a strip takes its successor's normal; with zero it would have no width
    // and the ribbon would begin in a spike.
    if (before.normal == Vec2(0, 0))
        before.normal = newest.normal;
    if (n == 2)
        return;
    const TrailPoint& earlier = m_trail[n - 3];
    if (!math::IsFinite(earlier.position))
        return;
    // For (0, 0), (1, 0) and (1, 1) the chord is (1, 1) and the middle normal about (-0.71, 0.71),
    // halfway between those of the two legs, which gives a mitred corner.
    before.normal = Perpendicular(earlier.position, newest.position);
}

void TracerEntity::BreakTrail()
{
    // A gap is useful only after a real point, so an empty trail gets none and two never follow
    // each other from here.
    if (m_trail.empty() || !math::IsFinite(m_trail.back().position))
        return;
    m_trail.push_back(TrailPoint{m_lastStepTime, Vec2(math::NaN(), math::NaN()), Vec2(0, 0)});
}

void TracerEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("TracerEntity::Draw");
    PROFILE2_SECTION("TracerEntity::Draw");
    static EntityTexture pen("tracer", kPenTextureType);
    static EntityTexture ring("ring", kTiledEntityTextureType);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor keep;
    const rendering::AttribScope attributes(GL_ENABLE_BIT | GL_CURRENT_BIT);
    const math::Vec4 color = GetColor();
    // A single point makes no ribbon, and a fade time of zero would be a divisor in DrawStrip. Bit
    // 2 of the mode leaves the trail out.
    if (m_trail.size() > 1 && m_fadeTime.Get() > 0 && !(info.mode & 2) && color.w > 0)
        DrawTail(info, color);
    const Vec2 position = GetPos();
    rendering::GL().Enable(GL_TEXTURE_2D);
    if (color.w > 0)
    {
        renderer.SetColor(color);
        DrawPicture(pen.Usable(), position, m_size.Get());
    }
    if (!m_selected && !m_highlighted)
        return;
    const math::Vec4 border = GetBorderColor(info, *this);
    if (!(border.w > 0))
        return;
    renderer.SetColor(border);
    DrawPicture(ring.Usable(), position, real(1.3) * m_size.Get());
}

// A preview draws the trail where it was recorded, through the preview's inverse, as wide as
// the preview scales it.
void TracerEntity::DrawTail(const EntityDrawInfo& info, const math::Vec4& color)
{
    const util::ProfileScope scope("Pen::DrawTail");
    PROFILE2_SECTION("Pen::DrawTail");
    real width = real(0.7) * m_size.Get();
    const rendering::MatrixScope matrix;
    if (info.mode & 1)
    {
        math::glMultMatrix(math::ToMat4(info.inverseTransform));
        // The geometric mean of the two diagonal scales: 2 and 2 give 2, and fabs keeps a mirrored
        // -2 and 2 from giving the root of a negative number.
        width *= std::sqrt(std::fabs(info.transform(0, 0) * info.transform(1, 1)));
    }
    const util::SharedPtr<rendering::Shader> shader =
        info.useShaders
            ? rendering::UsableShader(rendering::ShaderManager::GetInstance()->GetShader("line"))
            : util::SharedPtr<rendering::Shader>();
    if (shader)
    {
        // The shaded ribbon is drawn half a pixel wider on each side, and PixelSize tells the
        // shader how large that pixel is.
        width += info.pixelSize;
        shader->Bind();
        if (shader->GetProgram() != 0)
            SetNamedUniform(*shader, "PixelSize", float(info.pixelSize));
    }
    // The whole ribbon lies at one depth, so with OpenGL's default GL_LESS a pixel is coloured
    // only once. Where the trail crosses itself the newer part, drawn first, wins and the
    // translucent colour does not add up.
    rendering::GL().Enable(GL_DEPTH_TEST);
    {
        PROFILE2_SECTION("Pen::DrawTail");
        DrawStrip(width / 2, bool(shader), color);
    }
    rendering::GL().Disable(GL_DEPTH_TEST);
    if (shader)
        shader->Unbind();
}

// From the newest point back to the first that has faded out; a gap starts a new strip.
void TracerEntity::DrawStrip(real halfWidth, bool shaded, const math::Vec4& color)
{
    rendering::GLFunctions& gl = rendering::GL();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const real width = 2 * halfWidth;
    const double fadeTime = m_fadeTime.Get();
    gl.Begin(GL_TRIANGLE_STRIP);
    for (auto point = m_trail.rbegin(); point != m_trail.rend(); ++point)
    {
        // Gaps have NaN in both coordinates, so x is enough to tell them. Ending the strip keeps
        // the points on either side from being joined.
        if (!math::IsFinite(point->position.x))
        {
            gl.End();
            gl.Begin(GL_TRIANGLE_STRIP);
            continue;
        }
        // With a fade time of 1.5, a point 0.5 old gets 2/3 of the colour's alpha, and one 3 old
        // gets -1, which ends the walk.
        const real alpha = real(1 - (m_lastStepTime - point->time) / fadeTime);
        renderer.SetColor(math::Vec4(color.x, color.y, color.z, alpha * color.w));
        const Vec2 left = point->position - halfWidth * point->normal;
        const Vec2 right = point->position + halfWidth * point->normal;
        // The first coordinate runs from 0 to width across the ribbon; the second is the width
        // itself at both edges, so it stays constant in between.
        if (shaded)
            gl.TexCoord2f(0, width);
        gl.Vertex2f(left.x, left.y);
        if (shaded)
            gl.TexCoord2f(width, width);
        gl.Vertex2f(right.x, right.y);
        // Tested only after the point's vertices are out, so that the last piece fades to nothing
        // instead of stopping at a visible edge. All further points are older still.
        if (alpha < 0)
            break;
    }
    gl.End();
}

} // namespace app
