/*
 * Builds the column of geometry actions for a group and carries them out on the physics bodies and
 * scene entities behind it. MakeFiniteGeomActions decides once which buttons to show, while each
 * action walks the group again when clicked. The gluing, loosening, hinge and tracer actions take
 * a Snapshot before they change the scene and push it to the Undoer afterwards; SendIntoOrbit only
 * writes velocities and records nothing. Loosen runs a chain of steps and stops at the first that
 * reports a change, so the steps' return values and their order matter. The steps here that move
 * shapes between bodies call Scene::RestoreJoints once the shapes are in place.
 */
#include "app/widgets/FiniteGeomActions.h"

#include "app/base/Shell.h"
#include "app/entities/BodyMass.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SplitIntoIslands.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "app/widgets/ContextMenuActions.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/ShapeConversions.h"
#include "gui/Component.h"
#include "gui/Layout.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"

#include <cmath>
#include <vector>

namespace app
{

namespace
{

// A tracer's picture spans this part of the side of a square of its shape's area.
const math::real kTracerSizeFactor = 0.75f;
// New hinges and tracers lie just in front of their shape.
const math::real kDepthAbove = 0.1f;

physics::Simulation& Sim()
{
    return *physics::Simulation::GetInstance();
}

const physics::Body* WorldBody()
{
    return Sim().GetWorldBody().Get();
}

// Null when the shape has no body or one of another kind than physics::Body, so callers test the
// result.
physics::BodyPtr BodyOf(const physics::Geom& geom)
{
    return util::SharedPtrDynamicCast<physics::Body>(geom.GetBody());
}

// The shapes in one new body of the simulation.
void AddBodyOf(const physics::GeomSet& geoms)
{
    const physics::BodyPtr body(new physics::Body());
    body->SetGeoms(geoms);
    Sim().AddBody(body);
}

// An infinite or NaN area counts as unbounded; the loosening steps that ask this leave such a
// shape where it is.
bool IsBounded(const physics::Geom& geom)
{
    return std::isfinite(geom.Area());
}

// A null shape is never held, so a joint end without a geometry matches nothing.
bool Holds(const physics::GeomSet& geoms, const physics::GeomPtr& geom)
{
    return geom && geoms.find(geom) != geoms.end();
}

// Throws for a null member.
FiniteGeomEntity* AsFiniteGeom(const EntityPtr& entity)
{
    return dynamic_cast<FiniteGeomEntity*>(&*entity);
}

// Also accepts the unbounded kinds that AsFiniteGeom turns down; a null member throws here too.
GeomEntity* AsGeom(const EntityPtr& entity)
{
    return dynamic_cast<GeomEntity*>(&*entity);
}

// The shapes of every geometry entity of the group, planes included.
physics::GeomSet GeomsOf(const Group& group)
{
    physics::GeomSet geoms;
    for (const EntityPtr& entity : group.m_entities)
        if (const GeomEntity* shape = AsGeom(entity))
            geoms.insert(shape->GetGeom());
    return geoms;
}

// The kinds the rows of the menu ask for.
struct GroupKinds
{
    bool finite = false;
    bool box = false;
    bool circle = false;
    bool polygon = false;
};

// The flags only ever turn from false to true, so a mixed group sets several of them and the order
// of its members does not matter.
GroupKinds KindsOf(const Group& group)
{
    GroupKinds kinds;
    for (const EntityPtr& entity : group.m_entities)
    {
        const Entity* member = &*entity;
        kinds.finite = kinds.finite || dynamic_cast<const FiniteGeomEntity*>(member);
        kinds.box = kinds.box || dynamic_cast<const BoxEntity*>(member);
        kinds.circle = kinds.circle || dynamic_cast<const CircleEntity*>(member);
        kinds.polygon = kinds.polygon || dynamic_cast<const PolyEntity*>(member);
    }
    return kinds;
}

// Looks at the whole simulation and not at the group, because the attracting shape need not be
// selected. A negative attraction counts as well.
bool AnythingAttracts()
{
    for (const physics::GeomPtr& geom : Sim().GetGeoms())
        if (geom->GetAttraction() != 0)
            return true;
    return false;
}

// The step recorded from the snapshot, the menus closed, when the change happened.
void RecordIf(bool changed, const SnapshotPtr& before, const char* undoKey)
{
    // The snapshot has to exist before the change is tried, so callers make one in any case; when
    // nothing changed it is simply dropped and the menus stay open.
    if (!changed)
        return;
    GetShell().CloseMenus();
    Undoer::GetInstance()->PushSnapshot(before, undoKey);
}

// The new hinges or tracers join the scene and the selection.
void AddSelected(const EntityList& entities)
{
    // Callers gather all new entities in a list first. The group they walk may be this very
    // selection, and adding to it inside that loop would alter the container being walked.
    Scene& scene = *Scene::GetInstance();
    for (const EntityPtr& entity : entities)
    {
        scene.AddEntity(entity);
        scene.m_selection->Add(entity);
    }
}

// The hinge of a shape's centre to what lies behind it there.
EntityPtr MakeCenterHinge(const FiniteGeomEntity& shape, math::real size)
{
    const physics::GeomPtr& geom = shape.GetGeom();
    const math::Vec2 p = geom->m_pos;
    const math::real z = shape.GetZDepth();
    // Searched from the shape's own depth and not from the hinge's, which lies 0.1 higher: for a
    // shape at depth 3 the hinge gets 3.1 and the search starts at 3.
    const physics::GeomPtr below = Scene::GetInstance()->GetGeomAt(p, z);
    const util::SharedPtr<HingeEntity> hinge(new HingeEntity(size));
    hinge->SetZDepth(z + kDepthAbove);
    hinge->SetEnd(0, geom, p);
    hinge->SetEnd(1, below, p);
    // Both ends meet at the shape's position, so both world positions are the same point. They and
    // the ends are set before Reconnect, which comes last.
    hinge->m_worldPos[0] = hinge->m_worldPos[1] = p;
    hinge->Reconnect();
    math::Vec4 color = shape.GetColor();
    hinge->SetColor(color);
    return hinge;
}

EntityPtr MakeTracer(const FiniteGeomEntity& shape, math::real size)
{
    const physics::GeomPtr& geom = shape.GetGeom();
    const util::SharedPtr<TracerEntity> tracer(new TracerEntity(size));
    // Replaces the size given to the constructor: an area of 4 is a square of side 2, so the
    // tracer becomes 0.75 * 2 = 1.5.
    tracer->m_size->Set(kTracerSizeFactor * std::sqrt(geom->Area()));
    tracer->SetZDepth(shape.GetZDepth() + kDepthAbove);
    tracer->SetGeom(geom, math::Vec2(0, 0));
    math::Vec4 color = shape.GetColor();
    tracer->SetColor(color);
    return tracer;
}

// The world body is never split: its planes and the world geometry stay in it.
bool SplitOwnBodies(const physics::GeomSet& geoms)
{
    physics::GeomSet movable;
    // Shapes without a body are passed over too, as there is nothing to split.
    for (const physics::GeomPtr& geom : geoms)
        if (geom->GetBodyPtr() && geom->GetBodyPtr() != WorldBody())
            movable.insert(geom);
    return SplitBodies(movable);
}

// What pulls the shape's body towards the other shape: the shape in the other's field less
// the other in the shape's, each term only when its field exists.
math::Vec2 PairForce(const physics::Geom& geom, const physics::Geom& other)
{
    math::Vec2 force(0, 0);
    // Masses can be infinite, and an infinite mass times a zero field would be NaN, so the term is
    // skipped rather than computed.
    if (other.GetAttraction() != 0)
        force += MassOf(geom) * other.AttractionForce(geom.m_pos);
    // Subtracted because this is the pull on the other shape; the reaction on the first one points
    // the opposite way.
    if (geom.GetAttraction() != 0)
        force -= MassOf(other) * geom.AttractionForce(other.m_pos);
    return force;
}

// The strongest pull offered so far. The force starts at zero, so geom stays null until a
// candidate with a real pull arrives, and null therefore means no partner. On equal pulls the
// earlier candidate stays. The pointer does not own the shape.
struct Partner
{
    const physics::Geom* geom = nullptr;
    math::Vec2 force = math::Vec2(0, 0);

    // Only a strictly stronger pull wins, never a NaN.
    void Offer(const physics::Geom& candidate, const math::Vec2& pull)
    {
        if (pull.SqrLength() > force.SqrLength())
        {
            geom = &candidate;
            force = pull;
        }
    }
};

// Two passes: first the attracting shapes, then, only when this shape attracts too, every other
// shape of the simulation, since it may pull on ones that do not attract. An attractor met twice
// offers the same force again and changes nothing.
Partner FindPartner(const physics::Geom& geom, const std::vector<const physics::Geom*>& attractors)
{
    Partner partner;
    for (const physics::Geom* attractor : attractors)
        if (attractor != &geom)
            partner.Offer(*attractor, PairForce(geom, *attractor));
    if (geom.GetAttraction() == 0)
        return partner;
    // Infinite masses are left out here: this shape's field acting on one would give an infinite
    // force, which would beat every real partner.
    for (const physics::GeomPtr& other : Sim().GetGeoms())
        if (other.Get() != &geom && std::isfinite(MassOf(*other)))
            partner.Offer(*other, PairForce(geom, *other));
    return partner;
}

// A shape held by an immovable body moves nothing by its own mass.
math::real InverseMassOf(const physics::Geom& geom)
{
    const physics::AbstractBody* body = geom.GetBodyPtr();
    if (geom.m_static || (body && !body->IsMovable()))
        return 0;
    return geom.m_massInv;
}

// Refuses a velocity that is not finite or equals the present one. The result then stays false, so
// an orbit that changes nothing leaves the menus open. Refresh follows the write so that the body
// takes up the new value.
bool WriteVelocity(physics::Body& body, const math::Vec2& velocity)
{
    if (!math::IsFinite(velocity) || (velocity.x == body.m_vel.x && velocity.y == body.m_vel.y))
        return false;
    body.m_vel = velocity;
    body.Refresh();
    return true;
}

// The bodies of the shape and its partner set circling each other, their common momentum
// kept; whether a velocity was written.
bool SetOrbit(const physics::Geom& geom, const Partner& partner)
{
    const physics::Geom& centre = *partner.geom;
    const math::Vec2 d = geom.m_pos - centre.m_pos;
    const math::real distance = d.Length();
    const physics::BodyPtr b = BodyOf(geom);
    const physics::BodyPtr a = BodyOf(centre);
    // Written as a negation so that a NaN distance is refused along with zero, by which the next
    // step would divide.
    if (!(distance > 0) || !b || !a)
        return false;
    // On a circle the relative acceleration, force times the sum of the inverse masses, equals
    // omega squared times the distance. With inverse masses 1 and 1/3, force 6 and distance 2,
    // omega is sqrt(4/3 * 6 / 2) = 2.
    const math::real omega = std::sqrt((InverseMassOf(geom) + InverseMassOf(centre)) *
                                       partner.force.Length() / distance);
    // The centre's velocity relative to the shape: d turned by a right angle and scaled by omega.
    // For d = (2, 0) and omega 2 it is (0, -4).
    const math::Vec2 v(omega * d.y, -omega * d.x);
    const math::real mb = MassOf(*b);
    const math::real ma = MassOf(*a);
    // With both masses finite, vb is chosen so that ma * (v + vb) + mb * vb equals the old
    // momentum. For masses ma = 3 and mb = 1 at rest and v = (0, -4), vb is (0, 3) and the centre
    // gets (0, -1), in sum zero. Beside an infinitely heavy centre the shape takes the centre's
    // velocity less v; if the shape's own body is the infinite one, vb stays zero and the centre
    // gets v.
    math::Vec2 vb(0, 0);
    if (std::isfinite(mb) && std::isfinite(ma))
        vb = (ma * a->m_vel + mb * b->m_vel - ma * v) / (ma + mb);
    else if (std::isfinite(mb))
        vb = a->m_vel - v;
    // Only bodies of finite mass are written. The call stands before "|| changed" so that it runs
    // even when the other body has already changed.
    bool changed = false;
    if (std::isfinite(mb))
        changed = WriteVelocity(*b, vb) || changed;
    if (std::isfinite(ma))
        changed = WriteVelocity(*a, v + vb) || changed;
    return changed;
}

} // namespace

// A shape without a body also counts, as null differs from the world body.
bool CanGlueToBackground(const GroupPtr& group)
{
    for (const EntityPtr& entity : group->m_entities)
        if (const FiniteGeomEntity* shape = AsFiniteGeom(entity))
            if (shape->GetGeom()->GetBodyPtr() != WorldBody())
                return true;
    return false;
}

// Comparing with the first body found is enough: if no other differs from it, there is only one.
// Bodies A, A, B answer true at the third shape; shapes without a body are skipped.
bool CanGlueTogether(const GroupPtr& group)
{
    const physics::AbstractBody* reference = nullptr;
    for (const EntityPtr& entity : group->m_entities)
    {
        const FiniteGeomEntity* shape = AsFiniteGeom(entity);
        const physics::AbstractBody* body = shape ? shape->GetGeom()->GetBodyPtr() : nullptr;
        if (!body)
            continue;
        if (!reference)
            reference = body;
        else if (body != reference)
            return true;
    }
    return false;
}

// The first loop finds shapes sharing a body, the world body included. The second walks the whole
// scene and not the group, since a joint need not be selected to hold a selected shape.
bool CanLoosen(const GroupPtr& group)
{
    const physics::GeomSet geoms = GeomsOf(*group);
    for (const physics::GeomPtr& geom : geoms)
    {
        const physics::BodyPtr body = BodyOf(*geom);
        if (body && body->GetGeoms().size() > 1)
            return true;
    }
    for (const EntityPtr& entity : Scene::GetInstance()->m_entityList)
        if (const JointEntity* joint = dynamic_cast<const JointEntity*>(entity.Get()))
            if (Holds(geoms, joint->m_geoms[0]) || Holds(geoms, joint->m_geoms[1]))
                return true;
    return false;
}

// The group comes by value, so this copy keeps it alive to the end even if closing the menus
// destroys the button that held it.
void GlueToBackground(GroupPtr group)
{
    const SnapshotPtr before(new Snapshot());
    RecordIf(group->GlueToWorld(), before, "UndoGlueToBackground");
}

void GlueTogether(GroupPtr group)
{
    const SnapshotPtr before(new Snapshot());
    physics::BodyPtr target;
    for (const EntityPtr& entity : group->m_entities)
    {
        const GeomEntity* shape = AsGeom(entity);
        const physics::BodyPtr body = shape ? BodyOf(*shape->GetGeom()) : physics::BodyPtr();
        if (!body)
            continue;
        // The first body found is the target until the world body turns up, which then stays:
        // bodies A, world, B end with the world. Unbounded shapes count in this choice too.
        if (!target || body.Get() == WorldBody())
            target = body;
    }
    if (target)
        RecordIf(group->GlueGeoms(target), before, "UndoGlueTogether");
}

bool UnglueFromBackground(const physics::GeomSet& geoms)
{
    const physics::BodyPtr& world = Sim().GetWorldBody();
    physics::GeomSet moved;
    for (const physics::GeomPtr& geom : geoms)
        if (IsBounded(*geom) && geom->GetBodyPtr() == world.Get())
            moved.insert(geom);
    if (moved.empty())
        return false;
    // A copy, so the moved shapes can be struck out before the world body is given the rest.
    physics::GeomSet remaining = world->GetGeoms();
    for (const physics::GeomPtr& geom : moved)
        remaining.erase(geom);
    // Taken out in one rebuild of the world body, not one per shape.
    world->SetGeoms(remaining);
    AddBodyOf(moved);
    Scene::GetInstance()->RestoreJoints();
    // Asked only after RestoreJoints: should every shape be back in the world body by then, the
    // step counts as no change and Loosen goes on to the fixed joints.
    for (const physics::GeomPtr& geom : moved)
        if (geom->GetBodyPtr() != world.Get())
            return true;
    return false;
}

bool DetachFromOutsideGeoms(const physics::GeomSet& geoms)
{
    // The bodies are collected before any is changed, each once however many of its shapes are in
    // the set; the vector keeps them in the order found.
    util::HashSet_Closed<physics::BodyPtr> seen;
    std::vector<physics::BodyPtr> bodies;
    for (const physics::GeomPtr& geom : geoms)
    {
        const physics::BodyPtr body = BodyOf(*geom);
        if (!IsBounded(*geom) || !body || body.Get() == WorldBody() ||
            seen.find(body) != seen.end())
            continue;
        seen.insert(body);
        bodies.push_back(body);
    }
    bool changed = false;
    for (const physics::BodyPtr& body : bodies)
    {
        // For a body of A, B and C with A and B in the set, A and B keep the old body and C moves
        // to a new one. The inside part is never empty, because the body was found through one of
        // its shapes.
        physics::GeomSet inside, outside;
        for (const physics::GeomPtr& part : body->GetGeoms())
            (Holds(geoms, part) ? inside : outside).insert(part);
        // The set covers the whole body, so there is nothing to detach.
        if (outside.empty())
            continue;
        body->SetGeoms(inside);
        AddBodyOf(outside);
        changed = true;
    }
    if (changed)
        Scene::GetInstance()->RestoreJoints();
    return changed;
}

bool SeparateGeoms(const physics::GeomSet& geoms)
{
    bool moved = false;
    for (const physics::GeomPtr& geom : geoms)
    {
        const physics::BodyPtr body = BodyOf(*geom);
        // The size is read afresh for each shape: of three selected shapes in one body, two move
        // out and the last keeps the old body.
        if (!IsBounded(*geom) || !body || body->GetGeoms().size() <= 1)
            continue;
        body->RemoveGeom(geom);
        physics::GeomSet alone;
        alone.insert(geom);
        AddBodyOf(alone);
        moved = true;
    }
    if (moved)
        Scene::GetInstance()->RestoreJoints();
    return moved;
}

template <class T> bool RemoveAttachedJoints(const physics::GeomSet& geoms)
{
    Scene& scene = *Scene::GetInstance();
    // A copy, since RemoveEntity changes the scene's list during the walk; it also keeps the
    // removed entities alive until the end.
    const EntityList entities = scene.m_entityList;
    bool removed = false;
    for (const EntityPtr& entity : entities)
    {
        const T* joint = dynamic_cast<const T*>(entity.Get());
        if (joint && (Holds(geoms, joint->m_geoms[0]) || Holds(geoms, joint->m_geoms[1])))
        {
            scene.RemoveEntity(entity);
            removed = true;
        }
    }
    return removed;
}

// The template's body is visible only in this source file, so a further joint kind needs its own
// line here or its callers will not link.
template bool RemoveAttachedJoints<FixJointEntity>(const physics::GeomSet& geoms);
template bool RemoveAttachedJoints<HingeEntity>(const physics::GeomSet& geoms);
template bool RemoveAttachedJoints<SpringEntity>(const physics::GeomSet& geoms);

void Loosen(GroupPtr group)
{
    const physics::GeomSet geoms = GeomsOf(*group);
    // Checked first so that a group without shapes does not cost a snapshot.
    if (geoms.empty())
        return;
    const SnapshotPtr before(new Snapshot());
    using Step = bool (*)(const physics::GeomSet&);
    // From the coarsest bond to the finest, one per click: a shape glued to the background and
    // hinged to another first comes off the background, and its hinge goes only at a later click.
    // Moving a step changes what each click undoes.
    const Step steps[] = {
        &UnglueFromBackground,
        &RemoveAttachedJoints<FixJointEntity>,
        &DetachFromOutsideGeoms,
        &SplitOwnBodies,
        &SeparateGeoms,
        &RemoveAttachedJoints<HingeEntity>,
        &RemoveAttachedJoints<SpringEntity>,
    };
    bool changed = false;
    // The assignment in the condition is intended: it keeps the result for RecordIf and ends the
    // chain at the first change.
    for (const Step step : steps)
        if ((changed = step(geoms)))
            break;
    RecordIf(changed, before, "UndoLoosen");
}

void CenterHinge(GroupPtr group)
{
    const math::real size = GetShell().GetCentimeter2();
    EntityList hinges;
    for (const EntityPtr& entity : group->m_entities)
        if (const FiniteGeomEntity* shape = AsFiniteGeom(entity))
            hinges.push_back(MakeCenterHinge(*shape, size));
    if (hinges.empty())
        return;
    GetShell().CloseMenus();
    // The hinges exist by now but have not joined the scene, so the snapshot still shows the scene
    // without them.
    const SnapshotPtr before(new Snapshot());
    AddSelected(hinges);
    Undoer::GetInstance()->PushSnapshot(before, "UndoCenterHinge");
}

void AttachTracers(GroupPtr group)
{
    const math::real size = GetShell().GetCentimeter2();
    EntityList tracers;
    for (const EntityPtr& entity : group->m_entities)
        if (const FiniteGeomEntity* shape = AsFiniteGeom(entity))
            tracers.push_back(MakeTracer(*shape, size));
    if (tracers.empty())
        return;
    const SnapshotPtr before(new Snapshot());
    AddSelected(tracers);
    Undoer::GetInstance()->PushSnapshot(before, "UndoAttachTracers");
    GetShell().CloseMenus();
}

void SendIntoOrbit(GroupPtr group)
{
    // Gathered once for all shapes of the group. Plain pointers suffice, because the loop below
    // only writes velocities and removes no shape.
    std::vector<const physics::Geom*> attractors;
    for (const physics::GeomPtr& geom : Sim().GetGeoms())
        if (geom->GetAttraction() != 0)
            attractors.push_back(geom.Get());
    bool changed = false;
    for (const EntityPtr& entity : group->m_entities)
    {
        const GeomEntity* shape = AsGeom(entity);
        if (!shape)
            continue;
        const physics::Geom& geom = *shape->GetGeom();
        const Partner partner = FindPartner(geom, attractors);
        // Shapes are handled in the group's order, and SetOrbit starts from the bodies' present
        // velocities, so a later orbit builds on those already written.
        if (partner.geom)
            changed = SetOrbit(geom, partner) || changed;
    }
    if (changed)
        GetShell().CloseMenus();
}

gui::ComponentPtr MakeFiniteGeomActions(const GroupPtr& group)
{
    const GroupKinds kinds = KindsOf(*group);
    if (!kinds.finite)
        return gui::ComponentPtr();
    const int level = GetShell().GetLevel();
    // The order of the rows is the order of the buttons, and every test runs here, once, as the
    // table is filled. The conversions are offered only if some member has another form: circles
    // alone get no "TurnIntoCircle". "AttachTracer" has its own test, level above 2, so it is
    // still missing at level 2, where the medium rows already show.
    const struct
    {
        const char* key;
        const char* icon;
        bool shown;
        void (*action)(GroupPtr);
        // Left out below level 2 whatever the test says.
        bool medium;
    } rows[] = {
        {"GlueToBackground", "glue", CanGlueToBackground(group), &GlueToBackground, false},
        {"GlueTogether", "glue", CanGlueTogether(group), &GlueTogether, false},
        {"Loosen", "loosen", CanLoosen(group), &Loosen, false},
        {"CenterHinge", "hinge", true, &CenterHinge, false},
        {"AttachTracer", "tracer", level > 2, &AttachTracers, false},
        {"Liquify", "liquify", true, &FiniteGeomEntity::Liquify, false},
        {"Gearify", "gearify", true, &Gearify, true},
        {"TurnIntoCircle", "2circle", kinds.polygon || kinds.box, &TransformIntoCircles, true},
        {"TurnIntoBox", "2box", kinds.polygon || kinds.circle, &TransformIntoBoxes, true},
        {"SendIntoOrbit", "blank", AnythingAttracts(), &SendIntoOrbit, true},
    };
    const gui::ComponentPtr body(
        new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
    const math::Vec4 white(1, 1, 1, 1);
    // The callback holds the group and not its members, so a click works on whatever the group
    // contains by then.
    for (const auto& row : rows)
        if (row.shown && (level >= 2 || !row.medium))
            AddIconButton(body, row.icon, row.key, MakeCallback(row.action, group), "", white);
    return body;
}

} // namespace app
