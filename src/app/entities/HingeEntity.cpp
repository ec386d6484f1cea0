/*
 * Runs a hinge that pins two shapes together and can drive or brake their spin. The settings live
 * in script attributes and in three key chords; the physics constraint m_hinge holds only a
 * working copy. Reconnect builds that constraint once both shapes are there, and Update then
 * writes the settings into it, so a value set straight on the constraint's motor or limits lasts
 * only until the next Update. Hit tests, bounds and the containment test all work from the centre
 * and GetRadius, which grows when the hinge has a motor.
 */
#include <GL/gl.h>

#include "app/entities/HingeEntity.h"

#include "app/base/Shell.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/JointDrawing.h"
#include "app/entities/LinesCrossCircle.h"
#include "physics/Simulation.h"
#include "rendering/Renderer.h"
#include "script/ReflectedSerializer.h"
#include "util/Profiler.h"

#include <cmath>
#include <limits>
#include <utility>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// The default for both the impulse and the distance limit: no finite value exceeds infinity.
const real kNoLimit = std::numeric_limits<real>::infinity();
const char* const kControllerKey = "controller";
const char* const kButtonBreakKey = "buttonBreak";
// The arrow keys of older files' "controller".
const int kKeyRight = 275;
const int kKeyLeft = 276;
const int kKeyDown = 274;

// A hinge draws its detail only when larger than this many pixels.
const real kDetailPixels = 4;
// Below this the motor counts as braking.
const real kStillSpeed = 1e-7f;

void DrawSquare(HingeImage image, real side)
{
    DrawJointSquare(HingeTexture(image), side);
}

// Zero counts as the negative side.
bool IsLeftOf(const Vec2& from, const Vec2& to, const Vec2& point)
{
    // The sign of the cross product gives the side. From (0,0) to (2,0), the point (1,1) gives 2 *
    // 1 - 0 * 1 = 2, so it lies left; (1,-1) gives -2 and does not.
    return math::Cross(to - from, point - from) > 0;
}

} // namespace

HingeEntity::HingeEntity(real size)
    : JointEntity(size), m_motor(script::CreateAttrib(this, "motor", false)),
      m_ccw(script::CreateAttrib(this, "ccw", false)),
      m_motorSpeed(script::CreateAttrib(this, "motorSpeed", real(1.5707964))),
      m_motorTorque(script::CreateAttrib(this, "motorTorque", real(100))),
      m_autoBrake(script::CreateAttrib(this, "autoBrake", false)),
      m_impulseLimit(script::CreateAttrib(this, "impulseLimit", kNoLimit)),
      m_distanceLimit(script::CreateAttrib(this, "distanceLimit", kNoLimit)),
      m_buttonForward(input::ButtonInput::s_onlyWhileRunning),
      m_buttonBack(input::ButtonInput::s_onlyWhileRunning),
      m_buttonBrake(input::ButtonInput::s_onlyWhileRunning)
{
    SetReflectedName("hinge");
}

// Delegates first so that the attributes are created for this entity, then takes over the other's
// properties.
HingeEntity::HingeEntity(const HingeEntity& other) : HingeEntity(other.m_size)
{
    CopyProperties(&other);
}

HingeEntity::~HingeEntity() = default;

namespace
{

// Pairs a serialized key with a pointer to the chord member it fills. Saving, loading and copying
// all loop over one table of these, so a chord added there takes part in all three.
struct ChordKey
{
    const char* key;
    input::ButtonInput HingeEntity::*chord;
};

// In the order they are written.
const ChordKey kChordKeys[] = {{"buttonForward", &HingeEntity::m_buttonForward},
                               {"buttonBack", &HingeEntity::m_buttonBack},
                               {"buttonBrake", &HingeEntity::m_buttonBrake}};

} // namespace

void HingeEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    JointEntity::Serialize(serializer);
    // A chord without keys writes nothing, and Deserialize leaves a chord alone when its key is
    // absent.
    for (const ChordKey& row : kChordKeys)
        if ((this->*row.chord).HasKeys())
            serializer.Set(row.key, (this->*row.chord).ToString());
}

void HingeEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    JointEntity::Deserialize(serializer);
    // The old setting is applied before the chord keys are read, so a file holding both ends up
    // with its explicit chords. It also switches the plain motor off, leaving the hinge to turn
    // only while a key is held.
    if (serializer.Has(kControllerKey) &&
        serializer.Get<util::String>(kControllerKey) == "arrowkeys")
    {
        m_motor = false;
        m_buttonForward.SetKey(kKeyRight);
        m_buttonBack.SetKey(kKeyLeft);
        m_buttonBrake.SetKey(kKeyDown);
    }
    for (const ChordKey& row : kChordKeys)
        if (serializer.Has(row.key))
            (this->*row.chord).FromString(serializer.Get<util::String>(row.key));
    // Read last, so the misspelt key wins when both spellings are present.
    if (serializer.Has(kButtonBreakKey))
        m_buttonBrake.FromString(serializer.Get<util::String>(kButtonBreakKey));
}

void HingeEntity::Update(real timeStep)
{
    JointEntity::Update(timeStep);
    // There is no constraint to feed until Reconnect has made one.
    if (!m_hinge)
        return;
    util::ProfileScope scope("HingeEntity::Update");
    UpdateConstraint();
}

// The first rule that applies: brake, forward, back, autoBrake, the plain motor.
void HingeEntity::UpdateConstraint()
{
    physics::Hinge& hinge = *m_hinge;
    hinge.m_impulseLimit = m_impulseLimit.Get();
    hinge.m_distanceLimit = m_distanceLimit.Get();
    real speed = m_motorSpeed.Get();
    bool reverse = m_ccw.Get();
    // Folds the sign of the speed into the direction. A speed of -2 with ccw set becomes 2 with
    // reverse cleared, so signedSpeed is 2; without ccw it is -2.
    if (speed < 0)
    {
        speed = -speed;
        reverse = !reverse;
    }
    const real signedSpeed = reverse ? -speed : speed;
    hinge.m_motorTorque = m_motorTorque.Get();
    if (m_buttonBrake.IsOn())
    {
        // Holding the brake normally runs the motor at speed zero, which resists spin up to the
        // motor torque. With autoBrake the chord does the opposite: the motor goes off while it is
        // held.
        hinge.m_motorSpeed = 0;
        hinge.m_motor = !m_autoBrake.Get();
    }
    else if (m_buttonForward.IsOn())
    {
        hinge.m_motorSpeed = signedSpeed;
        hinge.m_motor = true;
    }
    else if (m_buttonBack.IsOn())
    {
        hinge.m_motorSpeed = -signedSpeed;
        hinge.m_motor = true;
    }
    else if (m_autoBrake.Get())
    {
        // Reached only with no chord held. It comes before the plain motor, so "motor" has no
        // effect on the constraint while autoBrake is set.
        hinge.m_motorSpeed = 0;
        hinge.m_motor = true;
    }
    else
    {
        hinge.m_motorSpeed = signedSpeed;
        hinge.m_motor = m_motor.Get();
    }
}

void HingeEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const math::Vec4 c = GetColor();
    const math::Vec4 b = RingColor(info, *this);
    // The pictures and the ring fade separately, so drawing stops only when both are fully
    // transparent.
    if (c.w <= 0 && b.w <= 0)
        return;
    util::ProfileScope scope("HingeEntity::Draw");
    const rendering::KeepColor keepColor;
    const rendering::AttribScope keepState(GL_CURRENT_BIT | GL_ENABLE_BIT);
    rendering::GL().Disable(GL_DEPTH_TEST);
    for (int image = 0; image < kHingeImageCount; ++image)
        HingeTexture(HingeImage(image));
    real side = m_size;
    // With a pixelSize of 0.01 the size must exceed 0.04. Otherwise, or with a shape missing, side
    // stays at the plain size for the ring below.
    if (m_size > kDetailPixels * info.pixelSize && c.w > 0 && m_geoms[0] && m_geoms[1])
        side = DrawPictures(c);
    if (b.w > 0)
    {
        rendering::Renderer::GetInstance()->SetColor(b);
        const rendering::MatrixScope keepMatrix;
        const Vec2 center = GetCenter();
        rendering::GL().Translatef(center.x, center.y, 0);
        // The ring follows what was drawn: for size 1 its side is 1.4, or 2.4 when the motor
        // picture doubled the square.
        DrawJointSquare(RingTexture(), real(0.4) * m_size + side);
    }
}

real HingeEntity::DrawPictures(const math::Vec4& color) const
{
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    rendering::GLFunctions& gl = rendering::GL();
    const physics::Geom* beneath = m_geoms[0].Get();
    const physics::Geom* above = m_geoms[1].Get();
    // Orders the two local pointers by depth; m_geoms keeps its order, since the constraint was
    // built from it. Equal depths count as not swapped.
    const bool swapped = beneath->GetZDepth() > above->GetZDepth();
    if (swapped)
        std::swap(beneath, above);
    real side = m_size;
    {
        const rendering::MatrixScope keepMatrix;
        const Vec2 center = GetCenter();
        gl.Translatef(center.x, center.y, 0);
        renderer.SetColor(color);
        if (HasMotor())
        {
            DrawSquare(kHingeMotor, 2 * m_size);
            if (IsMotorActive())
            {
                // Without a constraint the speed counts as zero, which shows the brake picture.
                const real speed = m_hinge ? m_hinge->m_motorSpeed : 0;
                // The spin is seen relative to the lower shape, so swapping the shapes flips the
                // picture. A speed of 3 unswapped gives false == false, hence CCW; 3 swapped gives
                // CW.
                const HingeImage turning = std::fabs(speed) < kStillSpeed ? kHingeMotorBrake
                                           : (speed < 0) == swapped       ? kHingeMotorCCW
                                                                          : kHingeMotorCW;
                DrawSquare(turning, 2 * m_size);
            }
            side = 2 * m_size;
        }
        renderer.SetColor(ColorBeneath(*beneath, color.w));
        DrawSquare(kHingeInner, m_size);
        renderer.SetColor(math::Vec4(1, 1, 1, color.w));
        DrawSquare(kHingeBackground, m_size);
        renderer.SetColor(color);
        // Turns by the mean of both angles, 0.4 for 0.2 and 0.6. It comes after the other squares
        // so that only the balls rotate.
        RotateModelview((beneath->GetAngle() + above->GetAngle()) / 2);
        DrawSquare(kHingeBalls, m_size);
    }
    gl.Disable(GL_TEXTURE_2D);
    // The anchors are world positions, so the line is drawn after the matrix scope has undone the
    // move to the centre. Draw's attribute scope restores the texture switch.
    gl.Begin(GL_LINES);
    gl.Vertex2f(m_worldPos[0].x, m_worldPos[0].y);
    gl.Vertex2f(m_worldPos[1].x, m_worldPos[1].y);
    gl.End();
    return side;
}

bool HingeEntity::HitTest(const Vec2& point) const
{
    return DiscContains(GetCenter(), GetRadius(), point);
}

bool HingeEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    return LinesCrossCircle(GetCenter(), GetRadius(), segments) || CrossesAnchorLine(segments);
}

bool HingeEntity::CrossesAnchorLine(const physics::PolygonMesh::SegmentList& segments) const
{
    const Vec2& a = m_worldPos[0];
    const Vec2& b = m_worldPos[1];
    // Two segments cross when each one's ends lie on different sides of the other. If both anchors
    // coincide, the first comparison is always equal and nothing crosses.
    for (const physics::PolygonMesh::Segment& segment : segments)
        if (IsLeftOf(segment.start, segment.end, a) != IsLeftOf(segment.start, segment.end, b) &&
            IsLeftOf(a, b, segment.start) != IsLeftOf(a, b, segment.end))
            return true;
    return false;
}

bool HingeEntity::IsInsideShape(const physics::Geom& shape) const
{
    // The distance is negative inside the shape. With radius 0.3, a centre at -0.5 fits, while one
    // at -0.2 would let the disc stick out.
    return shape.Distance(GetCenter()) < -GetRadius();
}

void HingeEntity::AddToSimulation()
{
    if (m_hinge)
        physics::Simulation::GetInstance()->AddConstraint(m_hinge);
}

void HingeEntity::EnsureInSimulation()
{
    // The check keeps a constraint that is already in the simulation from being added a second
    // time.
    if (m_hinge && !physics::Simulation::GetInstance()->HasConstraint(m_hinge))
        AddToSimulation();
}

void HingeEntity::RemoveFromSimulation()
{
    if (m_hinge)
        physics::Simulation::GetInstance()->RemoveConstraint(m_hinge);
}

bool HingeEntity::IsAlive() const
{
    return physics::Simulation::GetInstance()->HasConstraint(m_hinge) && JointEntity::IsAlive();
}

bool HingeEntity::IsSelectable() const
{
    return Entity::IsSelectable() && GetShell().ShouldDrawJoints();
}

math::BoundingBox2 HingeEntity::CalcAABB() const
{
    return SquareAround(GetCenter(), GetRadius());
}

void HingeEntity::CopyProperties(const Entity* other)
{
    JointEntity::CopyProperties(other);
    // The chords are plain members, not script attributes, so they are copied here by hand;
    // another kind of entity has none to give.
    if (const HingeEntity* hinge = dynamic_cast<const HingeEntity*>(other))
        for (const ChordKey& row : kChordKeys)
            (this->*row.chord).Assign(hinge->*row.chord);
}

unsigned HingeEntity::Similarity(const Entity* other) const
{
    unsigned score = JointEntity::Similarity(other);
    const HingeEntity* hinge = dynamic_cast<const HingeEntity*>(other);
    // Another kind of entity has no motor settings to compare, so the score ends here.
    if (!hinge)
        return score + 1000;
    score += m_motor.Differs(hinge->m_motor.Get());
    score += m_ccw.Differs(hinge->m_ccw.Get());
    score += m_motorSpeed.Differs(hinge->m_motorSpeed.Get());
    score += m_motorTorque.Differs(hinge->m_motorTorque.Get());
    score += m_autoBrake.Differs(hinge->m_autoBrake.Get());
    score += m_impulseLimit.Differs(hinge->m_impulseLimit.Get());
    return score;
}

EntityPtr HingeEntity::Clone() const
{
    const HingeEntityPtr copy(new HingeEntity(GetShell().GetCentimeter2()));
    copy->CopyProperties(this);
    return copy;
}

void HingeEntity::Reconnect()
{
    // Must come before m_hinge is replaced: removal goes by that pointer, and the old constraint
    // would otherwise stay in the simulation out of this entity's reach.
    RemoveFromSimulation();
    if (!m_geoms[0] || !m_geoms[1])
        return;
    // The new constraint gets only shapes and local anchors here; limits and motor values arrive
    // with the next Update.
    m_hinge =
        physics::HingePtr(new physics::Hinge(m_geoms[0], m_geoms[1], m_localPos[0], m_localPos[1]));
    AddToSimulation();
}

bool HingeEntity::HasMotor() const
{
    // Asks whether keys are assigned, not held, so the radius does not change as keys are pressed.
    return m_motor.Get() || m_buttonForward.HasKeys() || m_buttonBack.HasKeys() ||
           m_buttonBrake.HasKeys();
}

bool HingeEntity::IsMotorActive() const
{
    return m_motor.Get() || m_buttonForward.IsOn() || m_buttonBack.IsOn() || m_buttonBrake.IsOn();
}

real HingeEntity::GetRadius() const
{
    // Size 1 gives 0.5, or 0.85 with a motor.
    const real radius = m_size * real(0.5);
    return HasMotor() ? radius * real(1.7) : radius;
}

} // namespace app
