/*
 * Ties a spring in the scene to its physics joint and draws it as a strip of coils. The attributes
 * hold the settings: their callbacks pass later changes to the present physics spring, and
 * Reconnect copies all of them into a newly built one. Picking and drawing take the ends from
 * m_worldPos, while the bounds and the containment test ask the physics spring for them. Those
 * two, the energy and Draw dereference m_spring, so Reconnect has to succeed before they are used.
 */
#include <GL/gl.h>

#include "app/entities/SpringEntity.h"

#include "app/base/Shell.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/EntityTexture.h"
#include "app/scene/Scene.h"
#include "math/Matrix3.h"
#include "math/Matrix4.h"
#include "physics/Simulation.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "util/Callback.h"
#include "util/Profiler.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// Zero counts as the negative side.
bool IsLeftOf(const Vec2& from, const Vec2& direction, const Vec2& point)
{
    // For the direction (1, 0) from the origin, the point (0, 1) gives a cross product of 1 and is
    // on the left, while (0, -1) gives -1 and is not.
    return math::Cross(direction, point - from) > 0;
}

// The perpendicular of unit length to the left of the direction; zero for none.
Vec2 UnitPerpendicular(const Vec2& direction)
{
    const real length = direction.Length();
    // The threshold avoids dividing by a vanishing length; for coinciding ends the zero result
    // leaves the coils and the bounding box without width.
    return length < real(1e-7) ? Vec2(0, 0) : math::PerpLeft(direction) / length;
}

// An axis-aligned textured square around the centre, in the current colour.
void DrawSquare(const Vec2& center, real side)
{
    rendering::Renderer::GetInstance()->DrawRect(center.x - side / 2, center.y - side / 2, side,
                                                 side);
}

void BindOrNone(const rendering::TexturePtr& texture)
{
    // Without a picture the binding is cleared, so that a texture bound by earlier drawing does
    // not show up on the spring.
    if (texture)
        texture->Bind();
    else
        rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
}

// The coil picture repeated along the span from end 0 to end 1, size wide.
void DrawCoils(const Vec2& end0, const Vec2& end1, int repeats, real size)
{
    static EntityTexture coil("spring", kTiledEntityTextureType);
    rendering::GLFunctions& gl = rendering::GL();
    const Vec2 along = end1 - end0;
    const Vec2 across = UnitPerpendicular(along) * size;
    const rendering::MatrixScope matrix;
    // The columns send x to the span, y to the width and the origin to end 0. With ends (0, 0) and
    // (4, 0) and size 1, the quad's corner (1, 0.5) lands on (4, 0.5).
    math::glMultMatrix(
        math::ToMat4(math::Mat3(along.x, across.x, end0.x, along.y, across.y, end0.y, 0, 0, 1)));
    BindOrNone(coil.Usable());
    gl.Begin(GL_QUADS);
    gl.TexCoord2f(0, 0);
    gl.Vertex2f(0, -0.5f);
    gl.TexCoord2f(0, 1);
    gl.Vertex2f(0, 0.5f);
    // Coordinates beyond 1 repeat the picture only because the texture type wraps; clamping would
    // smear its last column along the spring.
    gl.TexCoord2f(real(repeats), 1);
    gl.Vertex2f(1, 0.5f);
    gl.TexCoord2f(real(repeats), 0);
    gl.Vertex2f(1, -0.5f);
    gl.End();
    gl.BindTexture(rendering::kGLTexture2D, 0);
}

} // namespace

// NaN marks the length as not yet measured, which Reconnect recognises by its finiteness test. The
// callbacks capture this, so they must not run after the entity is gone.
SpringEntity::SpringEntity(real size)
    : JointEntity(size), m_strengthFactor(script::CreateAttrib(this, "strengthFactor", 0.25f)),
      m_dampingFactor(script::CreateAttrib(this, "dampingFactor", 0.1f)),
      m_length(script::CreateAttrib(this, "length", math::NaN()))
{
    m_length->ClearDefaultValue();
    m_strengthFactor->AddCallback(util::CallbackPtr(
        new util::Callback([this] { OnStrengthFactorChanged(m_strengthFactor.Get()); }, this)));
    m_dampingFactor->AddCallback(util::CallbackPtr(
        new util::Callback([this] { OnDampingFactorChanged(m_dampingFactor.Get()); }, this)));
    m_length->AddCallback(
        util::CallbackPtr(new util::Callback([this] { OnLengthChanged(m_length.Get()); }, this)));
    SetReflectedName("spring");
}

SpringEntity::~SpringEntity() = default;

void SpringEntity::OnStrengthFactorChanged(float value)
{
    // Before the first connection there is nothing to update; the attribute keeps the value and
    // Reconnect hands it over. The other two callbacks rely on the same.
    if (m_spring)
        m_spring->SetStrengthFactor(value);
}

void SpringEntity::OnDampingFactorChanged(float value)
{
    if (m_spring)
        m_spring->SetDampingFactor(value);
}

void SpringEntity::OnLengthChanged(float value)
{
    if (m_spring)
        m_spring->SetLength(value);
}

void SpringEntity::SetLength(real length)
{
    if (m_length.Differs(length))
        m_length->Set(length);
}

util::SharedPtr<script::TAttrib<float>> SpringEntity::GetStrengthFactorAttrib() const
{
    return m_strengthFactor.GetPtr();
}

util::SharedPtr<script::TAttrib<float>> SpringEntity::GetDampingFactorAttrib() const
{
    return m_dampingFactor.GetPtr();
}

util::SharedPtr<script::TAttrib<float>> SpringEntity::GetLengthAttrib() const
{
    return m_length.GetPtr();
}

void SpringEntity::GetSegment(real segment[4]) const
{
    segment[0] = m_worldPos[0].x;
    segment[1] = m_worldPos[0].y;
    segment[2] = m_worldPos[1].x;
    segment[3] = m_worldPos[1].y;
}

// A missing end fails on the null shape once the spring is out of the simulation; the old
// physics spring then stays.
void SpringEntity::Reconnect()
{
    // The old joint has to leave while m_spring still refers to it; once the pointer is replaced,
    // RemoveFromSimulation can no longer reach it.
    RemoveFromSimulation();
    const physics::SpringJointPtr spring(
        new physics::SpringJoint(m_geoms[0], m_geoms[1], m_worldPos[0], m_worldPos[1]));
    // A finite length survives a reconnection: with length 2 and ends now 3 apart, the new spring
    // starts out stretched by 1. Only an unset length takes the present distance.
    if (!math::IsFinite(m_length.Get()))
        SetLength((m_worldPos[1] - m_worldPos[0]).Length());
    // The callbacks reach only the spring in m_spring, which is still the old one or null here, so
    // the new spring gets its settings directly.
    spring->SetLength(m_length.Get());
    spring->SetStrengthFactor(m_strengthFactor.Get());
    spring->SetDampingFactor(m_dampingFactor.Get());
    m_spring = spring;
    // An entity that the scene does not hold keeps its new spring out of the simulation until
    // AddToSimulation is called.
    if (Scene::GetInstance()->HasEntity(EntityPtr(this)))
        AddToSimulation();
}

bool SpringEntity::HitTest(const Vec2& point) const
{
    const Vec2 along = m_worldPos[1] - m_worldPos[0];
    // The point is projected onto the span, t being 0 at end 0 and 1 at end 1. With ends (0, 0)
    // and (4, 0), size 0.6 and point (1, 0.1), t is 0.25 and the squared distance 0.01 is below
    // 0.04, a hit.
    const real t = math::Dot(point - m_worldPos[0], along) / along.SqrLength();
    // Written as a negation so that NaN, which coinciding ends produce by 0 / 0, also counts as a
    // miss.
    if (!(t > 0 && t < 1))
        return false;
    return (point - (m_worldPos[0] + along * t)).SqrLength() < math::Sqr(m_size / 3);
}

bool SpringEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    const Vec2& a = m_worldPos[0];
    const Vec2& b = m_worldPos[1];
    const Vec2 d = b - a;
    for (const auto& segment : segments)
    {
        const Vec2& c = segment.start;
        const Vec2 e = segment.end - c;
        // Both tests are needed: the first alone would accept a segment that crosses the spring's
        // line beyond its ends. For a spring from (0, 0) to (4, 0), a segment from (5, -1) to (5,
        // 1) passes the first and fails the second.
        if (IsLeftOf(a, d, c) != IsLeftOf(a, d, segment.end) &&
            IsLeftOf(c, e, a) != IsLeftOf(c, e, b))
            return true;
    }
    return false;
}

bool SpringEntity::IsInsideShape(const physics::Geom& shape) const
{
    const physics::SpringJoint& spring = *m_spring;
    return shape.Distance(spring.GetWorldEnd(0)) < 0 && shape.Distance(spring.GetWorldEnd(1)) < 0;
}

void SpringEntity::AddToSimulation()
{
    if (m_spring)
        physics::Simulation::GetInstance()->AddJoint(m_spring);
}

void SpringEntity::EnsureInSimulation()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    // The lookup keeps a joint that is already present from being added again.
    if (m_spring && !simulation.HasJoint(m_spring))
        AddToSimulation();
}

void SpringEntity::RemoveFromSimulation()
{
    if (m_spring)
        physics::Simulation::GetInstance()->RemoveJoint(m_spring);
}

bool SpringEntity::IsAlive() const
{
    return JointEntity::IsAlive() && m_spring &&
           physics::Simulation::GetInstance()->HasJoint(m_spring);
}

math::BoundingBox2 SpringEntity::CalcAABB() const
{
    const physics::SpringJoint& spring = *m_spring;
    const Vec2 ends[2] = {spring.GetWorldEnd(0), spring.GetWorldEnd(1)};
    // Half the size goes to either side of the span: ends (0, 0) and (4, 0) with size 1 give a box
    // from (0, -0.5) to (4, 0.5).
    const Vec2 side = UnitPerpendicular(ends[1] - ends[0]) * (m_size / 2);
    math::BoundingBox2 box;
    for (const Vec2& end : ends)
    {
        box.Add(end + side);
        box.Add(end - side);
    }
    return box;
}

void SpringEntity::AddEnergy(EnergyTotals& energy) const
{
    energy.spring += (*m_spring).CalcEnergy();
}

unsigned SpringEntity::Similarity(const Entity* other) const
{
    unsigned score = JointEntity::Similarity(other);
    const SpringEntity* spring = dynamic_cast<const SpringEntity*>(other);
    if (!spring)
        return score + 10000;
    // Exact comparison, so that NaN on either side differs.
    for (const auto member :
         {&SpringEntity::m_strengthFactor, &SpringEntity::m_dampingFactor, &SpringEntity::m_length})
        if (!((this->*member).Get() == (spring->*member).Get()))
            ++score;
    return score;
}

EntityPtr SpringEntity::Clone() const
{
    const SpringEntityPtr copy(new SpringEntity(GetShell().GetCentimeter2()));
    copy->CopyProperties(this);
    return copy;
}

void SpringEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const util::ProfileScope scope("SpringEntity::Draw");
    const real restLength = (*m_spring).GetLength();
    // DrawSpring turns the rest length into an integer count, and converting NaN or infinity to
    // int is undefined.
    if (!math::IsFinite(restLength))
        return;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor keep;
    const rendering::AttribScope attributes(GL_ENABLE_BIT | GL_CURRENT_BIT);
    const math::Vec4 color = GetColor();
    if (color.w > 0)
    {
        renderer.SetColor(color);
        DrawSpring(m_worldPos[0], m_worldPos[1], restLength, m_size);
    }
    if (!m_selected && !m_highlighted)
        return;
    math::Vec4 border = GetBorderColor(info, *this);
    border.w /= 2;
    if (!(border.w > 0))
        return;
    const Vec2 d = m_worldPos[1] - m_worldPos[0];
    const real angle = d.x == 0 && d.y == 0 ? 0 : std::atan2(d.y, d.x);
    const real w = real(1.15) * m_size;
    const real lineWidth = std::min(real(0.15) * w, real(0.3) * GetShell().GetCentimeter());
    const Vec2 m = (m_worldPos[0] + m_worldPos[1]) * real(0.5);
    const real length = d.Length();
    const real c = std::cos(angle);
    const real s = std::sin(angle);
    const rendering::MatrixScope matrix;
    // Rotates about the midpoint m, the translation being m minus the rotated m, so that the
    // outline below can be given as an axis-aligned rectangle centred there. For m = (2, 0) and a
    // quarter turn the translation is (2, -2), which leaves m in place.
    math::glMultMatrix(math::ToMat4(
        math::ToMat3(math::TMat2D<float>(c, s, m.x - c * m.x + s * m.y, m.y - s * m.x - c * m.y))));
    renderer.SetColor(border);
    // The frame reaches w / 2 past each end: a spring of length 4 and size 1 gets one of 5.15 by
    // 1.15.
    renderer.DrawRectOutline(m.x - (length + w) / 2, m.y - w / 2, length + w, w, lineWidth);
}

void DrawSpring(const Vec2& end0, const Vec2& end1, real restLength, real size)
{
    static EntityTexture attachment("spring_attachment", kTiledEntityTextureType);
    const rendering::KeepColor keep;
    const rendering::AttribScope enable(GL_ENABLE_BIT);
    rendering::GL().Enable(GL_TEXTURE_2D);
    // Rounds to the nearest count: rest length 3.4 at size 1 gives 3 coils, 3.5 gives 4. As the
    // present distance plays no part, stretching the spring widens its coils instead of adding
    // more.
    int repeats = int(std::floor(restLength / size + real(0.5)));
    // Very short rest lengths round to zero, which would stretch a single column of the picture
    // over the span, so one coil is the least.
    if (repeats < 2)
        repeats = 1;
    DrawCoils(end0, end1, repeats, size);
    BindOrNone(attachment.Usable());
    const real side = real(0.35) * size;
    DrawSquare(end0, side);
    DrawSquare(end1, side);
    rendering::GL().BindTexture(rendering::kGLTexture2D, 0);
}

} // namespace app
