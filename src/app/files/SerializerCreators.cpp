// The reading side of scene text: the adapter between a creator command of "Scene" and its
// creator, the parts every entity creator shares and the geometry creators.

#include "app/base/FileInfo.h"
#include "app/base/Shell.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/ReflectedSerializer.h"
#include "script/Settings.h"
#include "util/Assert.h"

#include <cmath>
#include <vector>

namespace app
{

namespace
{

// Turns the argument block of a creator command into a live entity. Helper runs the block, gathers
// the variables it set into a record and passes that to one creator member of Serializer; a
// geometry creator builds a starting shape, and ReadGeom lays the record's keys over it. Control
// then ends in ReadEntity, which links the chain, registers the entity's ID and puts the entity
// into the scene and the loaded group. The ID maps filled on the way let later commands refer to
// earlier shapes and entities, while a body or chain is made at the first mention of its ID.
const char* const kBadArgument = "Bad argument to scene creator function, must be an inline "
                                 "function with zero arguments (i.e.: Scene.addFoo {...} )";
const char* const kMissingVertices =
    "Missing vertex data for polygon (specify with \"vecs\" or \"surfaces\"";

// Through the attribute's setter, so that its change callbacks run.
void SetAttribute(Entity& entity, const char* name, const script::ObjectPtr& value)
{
    // A name the entity does not know is a coding error, not bad scene data, hence an assertion.
    const script::VariablePtr variable = entity.FindVariable(name);
    CODE_ASSERT(variable);
    variable->SetValue(value);
}

// Joining a body leaves the shapes' orbital spin out of its angular velocity, as glueing
// does; a saved body was one rigid motion, which its shapes' keys hold, so every shape keeps
// the motion it was read with and the body moves as it was saved.
void AddKeepingMotion(physics::Body& body, const physics::GeomPtr& geom)
{
    struct Motion
    {
        physics::GeomPtr geom;
        math::Vec2 vel;
        math::real angVel;
    };
    std::vector<Motion> motions;
    for (const physics::GeomPtr& member : body.GetGeoms())
        motions.push_back({member, member->m_vel, member->m_angVel});
    // The new shape goes in last, so that motions.back() below is its own motion.
    motions.push_back({geom, geom->m_vel, geom->m_angVel});
    body.AddGeom(geom);
    // A first shape has no others to agree with; for an immovable body or the world body the
    // velocities stay as AddGeom left them.
    if (body.GetGeoms().size() < 2 || !body.IsMovable() ||
        &body == physics::Simulation::GetInstance()->GetWorldBody().Get())
        return;
    // The body's velocity is the shape's, carried back along the arm of the rigid motion. A shape
    // 2 to the right of the body's centre with velocity (0, 3) and spin 1 gives the body (0, 3 - 1
    // * 2) = (0, 1).
    const math::Vec2 arm = geom->m_pos - body.m_pos;
    body.m_angVel = motions.back().angVel;
    body.m_vel = math::Vec2(motions.back().vel.x + body.m_angVel * arm.y,
                            motions.back().vel.y - body.m_angVel * arm.x);
    for (const Motion& motion : motions)
    {
        // The flag is off while the shape is refreshed and then gets its former value back, not
        // simply true, so a shape that had it off keeps it off.
        const bool updateBody = motion.geom->GetUpdateBody();
        motion.geom->SetUpdateBody(false);
        motion.geom->m_vel = motion.vel;
        motion.geom->m_angVel = motion.angVel;
        motion.geom->Refresh();
        motion.geom->SetUpdateBody(updateBody);
    }
}

// A shape of no finite size or place would spread NaN through the world it collides with.
bool HasFinitePlace(const GeomEntity& entity)
{
    if (!math::IsFinite(entity.GetWorldTransform()))
        return false;
    // A plane has no bounds, so its box cannot be asked to be finite; its transform, tested above,
    // must do.
    return dynamic_cast<const PlaneEntity*>(&entity) || entity.CalcAABB().IsFinite();
}

} // namespace

script::ObjectPtr Helper(SerializerCreator creator, const script::ObjectPtr& argument,
                         const script::Settings& settings)
{
    script::ReflectedSerializer record;
    ReadRecord(argument, settings, record);
    return (Serializer::GetInstance()->*creator)(record);
}

void ReadRecord(const script::ObjectPtr& argument, const script::Settings& settings,
                script::ReflectedSerializer& record)
{
    const script::FunctionPtr function = util::SharedPtrDynamicCast<script::Function>(argument);
    // The cast gives null for anything but a function, so both kinds of wrong argument are refused
    // before any scene code runs.
    if (!function || function->GetArgCount() != 0)
        THROW(BadCoderException, kBadArgument);
    // The caller's settings carry the nesting budget into the block.
    function->Call(script::ObjectList(), settings);
    // The variables the block set live in the scope its call left behind. They must be copied into
    // the record before that scope is forgotten.
    CODE_ASSERT(function->GetCallScope());
    script::SerializeTo::SerializeAttributes(record, *function->GetCallScope());
    function->ForgetCallScope();
}

void ReadPolygonSurface(const script::ReflectedSerializer& record, geom::SurfaceList& dest)
{
    // When both keys are present "surfaces" wins. A "vecs" list becomes one surface appended to
    // dest, so callers pass an empty list.
    if (record.Has("surfaces"))
        dest = record.Get<geom::SurfaceList>("surfaces");
    else if (record.Has("vecs"))
        dest.push_back(record.Get<math::Vec2List>("vecs"));
    else
        THROW(BadDataException, kMissingVertices);
    // Stops an empty "surfaces" list; the "vecs" branch has added one surface even when that holds
    // no points.
    DATA_ASSERT(dest.size() >= 1);
}

EntityPtr Serializer::ReadGeom(const Record& record, util::SharedPtr<GeomEntity> entity)
{
    CODE_ASSERT(entity);
    // Only an explicit false acts here; a missing or true "collide" leaves collideSet alone.
    if (record.Has("collide") && !record.Get<bool>("collide"))
        SetAttribute(*entity, "collideSet", script::ToObject(0));
    // "geomID" wins over "id" when a record has both.
    const char* idKey = record.Has("geomID") ? "geomID" : record.Has("id") ? "id" : nullptr;
    if (idKey)
        m_geomsByID[int(record.Get<unsigned>(idKey))] = entity->GetGeom();
    entity->Deserialize(record);
    // Tested once the keys are in, since before that only the starting shape could be judged, and
    // before the shape reaches a body or the scene.
    if (!HasFinitePlace(*entity))
    {
        // The ID was registered before the keys were read, so it is withdrawn; otherwise a later
        // joint could attach to a shape that never entered the scene.
        if (idKey)
            m_geomsByID.erase(int(record.Get<unsigned>(idKey)));
        THROW(BadDataException, "Shape with a size or place that is no finite number");
    }
    if (!record.Has("color"))
    {
        math::Vec4 color = GetShell().GetNewColor();
        entity->SetColor(color);
    }
    if (record.Has("body"))
    {
        const unsigned id = record.Get<unsigned>("body");
        // Indexing an unknown ID gives a null handle, so the first shape to name body 5 creates it
        // and the next one naming 5 joins it.
        physics::BodyPtr body = m_bodiesByID[id];
        if (!body)
            m_bodiesByID[id] = body = physics::BodyPtr(new physics::Body());
        AddKeepingMotion(*body, entity->GetGeom());
    }
    return ReadEntity(record, entity);
}

// The last step for shapes, joints and pens alike. The entity's own keys must have been read by
// now, because here it enters the scene.
EntityPtr Serializer::ReadEntity(const Record& record, EntityPtr entity)
{
    CODE_ASSERT(entity);
    ReadChain(record, entity);
    if (record.Has("entityID"))
        m_entitiesByID[record.Get<unsigned>("entityID")] = entity;
    // Borders were drawn translucent before version 3.
    if (FileInfo::GetInstance()->m_version->Get() < 3)
        SetAttribute(*entity, "opaqueBorders", script::ToObject(false));
    Scene::GetInstance()->AddEntity(entity);
    m_loadedGroup->Add(entity);
    return entity;
}

void Serializer::ReadChain(const Record& record, const EntityPtr& entity)
{
    // Membership needs both the chain's ID and the place within it; one key alone is ignored.
    if (!record.Has("chain") || !record.Has("chainNr"))
        return;
    const unsigned id = record.Get<unsigned>("chain");
    const unsigned index = record.Get<unsigned>("chainNr");
    util::SharedPtr<Chain> chain = m_chainsByID[id];
    if (!chain)
        m_chainsByID[id] = chain = util::SharedPtr<Chain>(new Chain());
    chain->AddEntity(index, entity);
}

// The route for entities that are not shapes: no colour, body or finite-place handling, just the
// keys and then ReadEntity.
EntityPtr Serializer::ReadAttributes(const Record& record, EntityPtr entity)
{
    CODE_ASSERT(entity);
    entity->Deserialize(record);
    return ReadEntity(record, entity);
}

script::ObjectPtr Serializer::AddBox(const Record& record)
{
    const util::SharedPtr<physics::Box> box(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0)));
    return ReadGeom(record, util::SharedPtr<GeomEntity>(new BoxEntity(box)));
}

script::ObjectPtr Serializer::AddCircle(const Record& record)
{
    const util::SharedPtr<physics::Circle> circle(new physics::Circle(1, math::Vec2(0, 0)));
    return ReadGeom(record, util::SharedPtr<GeomEntity>(new CircleEntity(circle)));
}

script::ObjectPtr Serializer::AddPolygon(const Record& record)
{
    // The mesh has to exist before the polygon can be built, so the vertices are read here, ahead
    // of the other keys.
    geom::SurfaceList surfaces;
    ReadPolygonSurface(record, surfaces);
    const physics::PolygonPtr polygon(new physics::Polygon(physics::MakePolygonMesh(surfaces, 0)));
    return ReadGeom(record, util::SharedPtr<GeomEntity>(new PolyEntity(polygon)));
}

// The line of "normal" and "dist" is the plane's base; the entity's own keys place it further.
script::ObjectPtr Serializer::AddPlane(const Record& record)
{
    const math::Vec2 normal =
        record.Has("normal") ? record.Get<math::Vec2>("normal") : math::Vec2(1, 0);
    const math::real dist = record.Has("dist") ? record.Get<float>("dist") : 0;
    const util::SharedPtr<physics::Plane> plane(
        new physics::Plane(math::Vec3(normal.x, normal.y, dist)));
    // The line's transform is set aside and the plane reset, so that ReadGeom applies the record's
    // keys to a plane at the origin. The product below applies base first and the keys second: a
    // base shifted by (2, 0) under keys that turn by 90 degrees puts the base point at (0, 2).
    const physics::Transform base = plane->GetWorldTransform();
    plane->SetTransform(physics::Transform(), 0);
    const EntityPtr entity = ReadGeom(record, util::SharedPtr<GeomEntity>(new PlaneEntity(plane)));
    const physics::Transform placed = plane->GetWorldTransform() * base;
    plane->SetTransform(placed, std::atan2(placed.sin, placed.cos));
    // ReadGeom may have joined the plane to a body before this final move, so the body's mass is
    // worked out again.
    plane->UpdateBodyMass();
    // Kept for FromPlaneBase, which converts joint anchors stated in the frame of the keys alone.
    m_planeBases[physics::GeomPtr(plane)] = base;
    return entity;
}

} // namespace app
