/*
 * Gives bounded shapes their mass settings, a controller force on every simulation step, and a way
 * to turn into water. Changed attributes run callbacks that write straight to the physics shape,
 * the one its body also holds. Adding the entity to the simulation registers a step listener that
 * calls back into the entity to push the shape, and removal or destruction takes that listener
 * out. Turning into water samples points inside the shape first, then removes the entity and adds
 * one particle per point with the shape's velocity.
 */
#include "app/entities/FiniteGeomEntity.h"

#include "app/base/Shell.h"
#include "app/entities/BodyMass.h"
#include "app/entities/EnergyTotals.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/DirInput.h"
#include "math/Math.h"
#include "physics/BodyEnergy.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "physics/water/WaterSettings.h"
#include "script/ReflectedSerializer.h"
#include "util/Callback.h"

#include <cmath>

namespace app
{

namespace
{

// Serialize and Deserialize share these keys, so renaming one makes scenes saved earlier lose that
// value.
const char* const kForceControllerKey = "forceController";
const char* const kVelKey = "vel";
const char* const kAngVelKey = "angvel";
const float kDefaultDensity = 2;
const float kDefaultAirFrictionMult = 1;
// An acceleration, not a force: the push is multiplied by the shape's mass, so light and heavy
// shapes speed up alike.
const float kDefaultControllerAcc = 11;

// NaN differs from everything, itself included.
bool Differs(const math::Vec2& a, const math::Vec2& b)
{
    return !(a.x == b.x && a.y == b.y);
}

// A point closer than r to the surface moves inward along the normal to depth r; near a
// corner the move from one side can leave it too close to the next, so it moves again.
math::Vec2 PushedInward(const physics::Geom& geom, math::Vec2 p, math::real r)
{
    // In a part of the shape narrower than 2r no point is deep enough and the moves could swing
    // between the sides for ever; after four the point is taken where it stands.
    const int kMaxMoves = 4;
    for (int move = 0; move < kMaxMoves; ++move)
    {
        const math::real distance = geom.Distance(p);
        // Distances are negative inside. With r = 0.1 a distance of -0.03 goes on to the move,
        // while -0.1 (deep enough) and 0.02 (outside) stop.
        if (!(-r < distance && distance < 0))
            break;
        // For r = 0.1 and distance -0.03 the step is 0.07, against the outward normal.
        p -= geom.Normal(p) * (std::fabs(r) - std::fabs(distance));
    }
    return p;
}

} // namespace

FiniteGeomEntity::ControllerForceAdder::ControllerForceAdder(FiniteGeomEntity* entity)
    : m_entity(entity)
{
}

FiniteGeomEntity::ControllerForceAdder::~ControllerForceAdder() = default;

void FiniteGeomEntity::ControllerForceAdder::OnStep(int, math::real stepLength)
{
    // The reference is weak, so a listener called after its entity is gone does nothing.
    if (FiniteGeomEntity* entity = m_entity.Get())
        entity->ApplyControllerForce(stepLength);
}

FiniteGeomEntity::FiniteGeomEntity(const physics::GeomPtr& geom)
    : GeomEntity(geom), m_density(script::CreateAttrib(this, "density", float(geom->GetDensity()))),
      m_airFrictionMult(
          script::CreateAttrib(this, "airFrictionMult", float(geom->GetAirFrictionMultiplier()))),
      m_controllerAcc(script::CreateAttrib(this, "controllerAcc", kDefaultControllerAcc)),
      m_controllerReverseXY(script::CreateAttrib(this, "controllerReverseXY", false)),
      m_controllerInvertX(script::CreateAttrib(this, "controllerInvertX", false)),
      m_controllerInvertY(script::CreateAttrib(this, "controllerInvertY", false))
{
    SetReflectedName("finiteGeom");
    // The default is separate from the current value: a shape that arrives with density 3 starts
    // at 3 while the attribute's default is 2.
    m_density->SetDefaultValue(kDefaultDensity);
    m_airFrictionMult->SetDefaultValue(kDefaultAirFrictionMult);
    // The callbacks keep this raw pointer, which relies on the base class holding the shape in
    // m_geom for the entity's whole life.
    physics::Geom* shape = geom.Get();
    m_density->AddCallback(util::CallbackPtr(
        new util::Callback([this, shape] { shape->SetDensity(m_density.Get()); }, this)));
    m_airFrictionMult->AddCallback(util::CallbackPtr(new util::Callback(
        [this, shape] { shape->SetAirFrictionMultiplier(m_airFrictionMult.Get()); }, this)));
    // The counted pointer is made when the command runs. Captured in the lambda it would make the
    // entity hold itself; made here it keeps the entity alive while the scene lets go of it.
    AddVoidCmd("Liquify", [this] { LiquifyEntity(FiniteGeomEntityPtr(this)); });
}

// The listener must not stay in the simulation's set past the entity.
FiniteGeomEntity::~FiniteGeomEntity()
{
    TakeStepListenerOut();
}

// Pushes the shape at its centre with acceleration "controllerAcc" along the direction,
// swapped first, then inverted.
void FiniteGeomEntity::ApplyControllerForce(math::real stepLength)
{
    // Written as a negated comparison so that a NaN step length returns too, not only zero and
    // negative ones.
    if (!m_forceController || !(stepLength > 0))
        return;
    // Read afresh on each step, because welding and unwelding move the shape to another body.
    const physics::BodyPtr& body = RefreshBody();
    if (!body)
        return;
    math::Vec2 d = m_forceController->GetDirection();
    // The order matters: with swap and invert X both on, (1, 0) becomes (0, 1) and stays so, while
    // inverting first would give (0, -1).
    if (m_controllerReverseXY.Get())
        d = math::Vec2(d.y, d.x);
    if (m_controllerInvertX.Get())
        d.x = -d.x;
    if (m_controllerInvertY.Get())
        d.y = -d.y;
    const physics::Geom& geom = *GetGeom();
    // The mass of this shape alone, not of the body. With mass 2, acceleration 11 and direction
    // (1, 0) the force is (22, 0); if the shape is welded into a body of mass 4, that body gains
    // only 5.5.
    const math::real m = MassOf(geom);
    // A static shape's record would carry inf * 0 = NaN into every force sum.
    if (!std::isfinite(m))
        return;
    const math::real a = m_controllerAcc.Get();
    const math::Vec2 force(m * (a * d.x), m * (d.y * a));
    // A body that cannot be moved takes no force or torque, yet the force is still recorded in its
    // list below.
    if (!body->m_static && body->m_massInv != 0)
    {
        // The lever arm from the body's centre to the shape, so a welded shape off the centre also
        // turns the body. An arm of (0, 1) and a force of (22, 0) give a torque of 0 * 0 - 1 * 22
        // = -22.
        const math::Vec2 r = geom.m_pos - body->m_pos;
        body->m_force += force;
        body->m_torque += r.x * force.y - r.y * force.x;
    }
    body->m_appliedForces.push_back(
        physics::AppliedForce{math::Vec2(0, 0), force, physics::FORCE_MOVEMENT});
}

void FiniteGeomEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    GeomEntity::Serialize(serializer);
    if (m_forceController)
        serializer.Set(kForceControllerKey, m_forceController->ToString());
    serializer.Set(kVelKey, GetGeom()->m_vel);
    serializer.SetObject(kAngVelKey, script::ToObject(GetGeom()->m_angVel));
}

void FiniteGeomEntity::Deserialize(const script::ReflectedSerializer& serializer)
{
    // The base goes first, so that the mass below is worked out from the settings and the place it
    // has read.
    GeomEntity::Deserialize(serializer);
    // A missing key clears a controller the entity already had: loading replaces it and does not
    // merge.
    m_forceController =
        serializer.Has(kForceControllerKey)
            ? input::DirInput::Create(serializer.Get<util::String>(kForceControllerKey))
            : util::SharedPtr<input::DirInput>();
    physics::Geom& geom = *GetGeom();
    geom.CalcOwnMass();
    // Without the key the shape keeps the velocity it has.
    if (serializer.Has(kVelKey))
    {
        const math::Vec2 vel = serializer.Get<math::Vec2>(kVelKey);
        if (Differs(vel, geom.m_vel))
        {
            geom.m_vel = vel;
            geom.Refresh();
        }
    }
    if (serializer.Has(kAngVelKey))
    {
        const math::real angVel = serializer.Get<float>(kAngVelKey);
        if (!(angVel == geom.m_angVel))
        {
            geom.m_angVel = angVel;
            geom.Refresh();
        }
    }
}

void FiniteGeomEntity::AddToSimulation()
{
    GeomEntity::AddToSimulation();
    // One adder is reused, so a second call inserts the same pointer into the set; a new one each
    // time would push the shape several times per step.
    if (!m_controllerForceAdder)
        m_controllerForceAdder.Reset(new ControllerForceAdder(this));
    physics::Simulation::GetInstance()->m_postIntListeners.insert(
        physics::StepListenerPtr(m_controllerForceAdder.Get()));
}

void FiniteGeomEntity::RemoveFromSimulation()
{
    GeomEntity::RemoveFromSimulation();
    TakeStepListenerOut();
}

void FiniteGeomEntity::TakeStepListenerOut()
{
    // Lets the destructor run this again after RemoveFromSimulation has already done the work.
    if (!m_controllerForceAdder)
        return;
    // Must come before the reset, since the entry is found by the pointer that the reset gives up.
    physics::Simulation::GetInstance()->m_postIntListeners.erase(
        physics::StepListenerPtr(m_controllerForceAdder.Get()));
    m_controllerForceAdder.Reset(nullptr);
}

void FiniteGeomEntity::AddEnergy(EnergyTotals& energy) const
{
    const physics::BodyPtr& body = RefreshBody();
    if (!body)
        return;
    const physics::Geom& geom = *GetGeom();
    // The body supplies the motion and the shape only its own mass and inertia, so shapes welded
    // into one body do not each count the whole of it.
    physics::AddBodyEnergy(energy, *body, geom.m_pos, MassOf(geom), InertiaOf(geom));
}

void FiniteGeomEntity::CopyProperties(const Entity* other)
{
    GeomEntity::CopyProperties(other);
    if (const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(other))
        m_forceController = shape->m_forceController;
}

unsigned FiniteGeomEntity::Similarity(const Entity* other) const
{
    const unsigned score = GeomEntity::Similarity(other);
    const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(other);
    // A higher score means less alike. This outweighs the single points that differing attributes
    // add below.
    if (!shape)
        return score + 100000;
    return score + m_density.Differs(shape->m_density.Get()) +
           m_airFrictionMult.Differs(shape->m_airFrictionMult.Get());
}

void FiniteGeomEntity::GetWorldSurfaces(geom::SurfaceList& out) const
{
    GetGeom()->GetWorldSurfaces(out);
}

// Each particle owns a hexagonal cell of the area of its disc, pi r^2.
math::Vec2List FiniteGeomEntity::MakeParticles() const
{
    const physics::Geom& geom = *GetGeom();
    const math::real r = physics::g_waterSettings.radius;
    // A hexagonal cell has area d * d * sqrt(3) / 2; setting that equal to pi r^2 gives d. For r =
    // 1, d is about 1.905 and the row height h about 1.650, and d * h is again 3.14.
    const math::real d =
        std::sqrt((r * r * math::kPi + r * r * math::kPi) / math::real(1.7320508075688772));
    const math::real h = math::real(std::sqrt(3.0)) * d * math::real(0.5);
    const math::Vec3 circle = geom.GetBoundingCircle();
    const math::Vec2 corner(circle.x - circle.z, circle.y - circle.z);
    // Rounded to the nearest count, but at least 2. A bounding radius of 5 with d = 1.905 gives 10
    // / 1.905 = 5.25, so 5 columns, and with h = 1.650 it gives 6 rows.
    const int nx = std::max(2, int(std::floor(2 * circle.z / d + math::real(0.5))));
    const int ny = std::max(2, int(std::floor(2 * circle.z / h + math::real(0.5))));
    math::Vec2List points;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
        {
            // Odd rows are shifted by half a spacing, which makes the lattice hexagonal.
            math::Vec2 p((i + math::real(0.5) * (j % 2)) * d + corner.x, j * h + corner.y);
            if (!(geom.Distance(p) < 0))
                continue;
            points.push_back(PushedInward(geom, p, r));
        }
    // A shape so small or thin that it misses every lattice point still gives one particle.
    if (points.empty())
        points.push_back(geom.m_pos);
    return points;
}

// The water takes the shape's linear velocity only; the spin is lost.
void FiniteGeomEntity::LiquifyEntity(const FiniteGeomEntityPtr& entity, const GroupPtr& group)
{
    // Points and velocity are read while the shape is still in the world. It has to be gone before
    // the first particle is added, or the water would start inside a solid shape.
    const math::Vec2List points = entity->MakeParticles();
    const math::Vec2 vel = entity->GetGeom()->m_vel;
    Scene::GetInstance()->RemoveEntity(entity);
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (const math::Vec2& point : points)
    {
        const physics::ParticlePtr particle(new physics::Particle(point, math::Vec2(0, 0)));
        if (Differs(vel, particle->m_vel))
        {
            particle->m_vel = vel;
            particle->Refresh();
        }
        simulation.AddParticle(particle);
        if (group)
        {
            group->m_particles.insert(particle);
            group->OnChange();
        }
    }
}

void FiniteGeomEntity::LiquifyEntity(const FiniteGeomEntityPtr& entity)
{
    LiquifyEntity(entity, GroupPtr());
}

void FiniteGeomEntity::Liquify(GroupPtr group)
{
    GetShell().CloseMenus();
    // Taken before anything changes and pushed only at the end: it is the state that undo goes
    // back to.
    const SnapshotPtr before(new Snapshot());
    const GroupPtr water(new Group(""));
    // A copy, because removing entities from the scene may change the group's own set during the
    // loop.
    const EntitySet entities = group->m_entities;
    for (const EntityPtr& entity : entities)
        if (FiniteGeomEntity* shape = dynamic_cast<FiniteGeomEntity*>(entity.Get()))
            LiquifyEntity(FiniteGeomEntityPtr(shape), water);
    Scene::GetInstance()->Select(water);
    Undoer::GetInstance()->PushSnapshot(before, "UndoLiquify");
}

} // namespace app
