// The creators of what refers to shapes or entities read before it: joints and pens by
// geometry ID or position, groups and widgets by entity ID; and water and the filter.

#include "app/base/Shell.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "script/ReflectedSerializer.h"
#include "util/Assert.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace app
{

namespace
{

// Resolves the ends of a joint, or the one end of a pen, to a shape and a point in that shape's
// own frame, then hands the entity to ReadAttributes, which reads its other keys and adds it to
// the scene. Shapes come from the ID map that the geometry creators fill or, failing that, from a
// position in the scene, so they must be read first. Groups and widgets collect their members from
// the entity ID map and pass over unknown IDs. Water goes to the simulation and to the loaded
// group, where a later group command finds its particles by position.
const math::real kLinkSize = 0.1f;

math::Vec2 ToLocal(const physics::Geom& geom, const math::Vec2& world)
{
    return math::TransformPoint(geom.GetWorldTransformInv(), world);
}

math::Vec2 ToWorld(const physics::Geom& geom, const math::Vec2& local)
{
    return math::TransformPoint(geom.GetWorldTransform(), local);
}

// Front-most first, the world last; null when only the excluded shape lies there.
physics::GeomPtr FirstGeomAt(const math::Vec2& point, const physics::GeomPtr& excluded)
{
    // The excluded shape is the one the joint's other end already holds; a null one shuts out
    // nothing.
    for (const physics::GeomPtr& geom :
         Scene::GetInstance()->GetGeomsAt(point, math::REAL_INFINITY))
        if (geom != excluded)
            return geom;
    return physics::GeomPtr();
}

script::ObjectPtr MakeVoid()
{
    return script::ObjectPtr(new script::Void());
}

// The keys of one joint end, by its index.
struct EndKeys
{
    // Index 0 gives "geom0", "geom0pos" and "world0pos".
    explicit EndKeys(int i)
        : geom("geom" + std::to_string(i)), anchor(geom + "pos"),
          world("world" + std::to_string(i) + "pos")
    {
    }
    // Must stay declared before anchor, whose initializer reads it; members are initialized in
    // order of declaration.
    util::String geom;
    util::String anchor;
    util::String world;
};

} // namespace

// An anchor key names its point in the frame a plane's own keys placed, before its line.
math::Vec2 Serializer::FromPlaneBase(const physics::GeomPtr& geom, const math::Vec2& anchor) const
{
    // Shapes without an entry keep their anchor unchanged. A finished plane stands at keys * base,
    // so taking base out of the anchor leaves its world point where the keys alone would put it:
    // with a base shifted by (2, 0), anchor (5, 1) becomes (3, 1).
    const auto base = m_planeBases.find(geom);
    return base == m_planeBases.end() ? anchor
                                      : math::TransformPoint(math::Inverse(base->second), anchor);
}

script::ObjectPtr Serializer::AddJoint(const Record& record,
                                       const util::SharedPtr<JointEntity>& joint)
{
    // A joint that ReadJoint turns down is still returned, but it has entered neither the scene
    // nor the loaded group.
    ReadJoint(record, joint);
    return joint;
}

script::ObjectPtr Serializer::AddFixjoint(const Record& record)
{
    return AddJoint(record, util::SharedPtr<JointEntity>(new FixJointEntity(kLinkSize)));
}

script::ObjectPtr Serializer::AddHinge(const Record& record)
{
    return AddJoint(record, util::SharedPtr<JointEntity>(new HingeEntity(kLinkSize)));
}

script::ObjectPtr Serializer::AddSpring(const Record& record)
{
    return AddJoint(record, util::SharedPtr<JointEntity>(new SpringEntity(kLinkSize)));
}

// Finds a shape and an anchor for both ends before it writes anything to the joint. A joint that
// cannot be attached is logged and dropped by returning false rather than by throwing, so the rest
// of the text can still be read.
bool Serializer::ReadJoint(const Record& record, const util::SharedPtr<JointEntity>& joint)
{
    CODE_ASSERT(joint);
    physics::GeomPtr geoms[2];
    // NaN marks an anchor not known yet, which the finite tests below rely on; zero would not do,
    // being a valid point.
    math::Vec2 anchors[2] = {math::Vec2(math::NaN(), math::NaN()),
                             math::Vec2(math::NaN(), math::NaN())};
    const bool hasPos = record.Has("pos");
    for (int i = 0; i < 2; ++i)
    {
        const EndKeys keys(i);
        if (record.Has(keys.geom))
        {
            const int id = record.Get<int>(keys.geom);
            // An unknown ID is not the end: with the shape still null, the search by position
            // below takes over.
            const auto found = m_geomsByID.find(id);
            if (found != m_geomsByID.end())
                geoms[i] = found->second;
            else
                logging::Log(logging::LOG_WARNING,
                             "Couldn't find geom with ID " + std::to_string(id));
        }
        if (!geoms[i])
        {
            // The end's own world point is preferred to the shared "pos" when searching for a
            // shape.
            const util::String key = record.Has(keys.world) ? keys.world
                                     : hasPos               ? util::String("pos")
                                                            : util::String();
            if (key.empty())
            {
                logging::Log(logging::LOG_ERROR, "Constraint connected to unknown geometry");
                return false;
            }
            const math::Vec2 point = record.Get<math::Vec2>(key);
            // Where shape A lies in front of B and both ends are searched for at "pos", end 0 gets
            // A and end 1, with A excluded, gets B.
            geoms[i] = FirstGeomAt(point, geoms[1 - i]);
            if (!geoms[i])
            {
                logging::Log(logging::LOG_ERROR, "Failed to attach joint to any geometry");
                return false;
            }
            anchors[i] = ToLocal(*geoms[i], point);
        }
        // An anchor in the shape's own frame wins, then "pos", then the end's world point. A shape
        // found by ID with none of these keeps NaN and depends on the other end.
        if (record.Has(keys.anchor))
            anchors[i] = FromPlaneBase(geoms[i], record.Get<math::Vec2>(keys.anchor));
        else if (hasPos)
            anchors[i] = ToLocal(*geoms[i], record.Get<math::Vec2>("pos"));
        else if (record.Has(keys.world))
            anchors[i] = ToLocal(*geoms[i], record.Get<math::Vec2>(keys.world));
    }
    // One end's point serves both: a hinge names its place once.
    for (int i = 0; i < 2; ++i)
        if (!math::IsFinite(anchors[i]) && math::IsFinite(anchors[1 - i]))
            anchors[i] = ToLocal(*geoms[i], ToWorld(*geoms[1 - i], anchors[1 - i]));
    // Reached with a bad value when neither end had a usable point to share.
    if (!math::IsFinite(anchors[0]) || !math::IsFinite(anchors[1]))
    {
        logging::Log(logging::LOG_ERROR, "Bad joint");
        return false;
    }
    for (int i = 0; i < 2; ++i)
    {
        joint->m_geoms[i] = geoms[i];
        joint->m_localPos[i] = anchors[i];
        // Worked out from the local anchor, whichever key that came from, so the two positions
        // describe the same point.
        joint->m_worldPos[i] = ToWorld(*geoms[i], anchors[i]);
    }
    // Needs both shapes and anchors in place, and comes before ReadAttributes puts the joint into
    // the scene.
    joint->Reconnect();
    ReadAttributes(record, joint);
    return true;
}

script::ObjectPtr Serializer::AddHook(const Record& record, const util::SharedPtr<HookEntity>& hook)
{
    // Attached first, so a pen refused by an exception never reaches the scene.
    ReadHook(record, *hook);
    return ReadAttributes(record, hook);
}

script::ObjectPtr Serializer::AddPen(const Record& record)
{
    return AddHook(record, util::SharedPtr<HookEntity>(new TracerEntity(kLinkSize)));
}

script::ObjectPtr Serializer::AddLaserPen(const Record& record)
{
    return AddHook(record, util::SharedPtr<HookEntity>(new LaserPenEntity(kLinkSize)));
}

void Serializer::ReadHook(const Record& record, HookEntity& hook)
{
    physics::GeomPtr geom;
    // An unknown ID yields a null handle and is treated like a missing "geom": the pen is attached
    // by its position.
    if (record.Has("geom"))
        geom = m_geomsByID[record.Get<int>("geom")];
    if (!geom)
    {
        hook.AttachAt(record.Get<math::Vec2>("pos"));
        return;
    }
    // "relPoint" is already in the shape's frame and is taken as it stands, while "pos" is a world
    // point and has to be converted.
    const math::Vec2 point = record.Has("relPoint") ? record.Get<math::Vec2>("relPoint")
                                                    : ToLocal(*geom, record.Get<math::Vec2>("pos"));
    // A pen at no point would trace and shine from nowhere.
    if (!math::IsFinite(point))
        THROW(BadDataException, "Pen at a point that is no finite number");
    hook.SetGeom(geom, point);
}

script::ObjectPtr Serializer::AddWater(const Record& record)
{
    const math::Vec2List positions = record.Get<math::Vec2List>("vecs");
    const math::Vec2List velocities =
        record.Has("vels") ? record.Get<math::Vec2List>("vels") : math::Vec2List();
    physics::Simulation& sim = *physics::Simulation::GetInstance();
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // Velocities are matched by index and the list may be short or absent: with three
        // positions and one velocity, the second and third particles start at rest.
        const math::Vec2 velocity = i < velocities.size() ? velocities[i] : math::Vec2(0, 0);
        const physics::ParticlePtr particle(new physics::Particle(positions[i], velocity));
        sim.AddParticle(particle);
        m_loadedGroup->AddParticle(particle);
    }
    return MakeVoid();
}

GroupPtr Serializer::GroupOfEntityIDs(const Record& record)
{
    EntitySet entities;
    // An ID with no entity gives a null handle and is skipped, so a group may end up smaller than
    // its list, or empty.
    for (unsigned id : record.Get<std::vector<unsigned>>("entityIDs"))
        if (const EntityPtr entity = m_entitiesByID[id])
            entities.insert(entity);
    return GroupPtr(new Group(entities));
}

namespace
{

// The water the text has read that stands at each position; a position stands for one
// particle, so two at the same place each take one.
void AddWaterAt(Group& group, const math::Vec2List& positions, const Group& read)
{
    // Keyed by the exact coordinates, so a position matches only if it equals the particle's to
    // the last bit.
    std::map<std::pair<float, float>, std::vector<physics::ParticlePtr>> byPlace;
    for (const physics::ParticlePtr& particle : read.m_particles)
        byPlace[{particle->m_pos.x, particle->m_pos.y}].push_back(particle);
    for (const math::Vec2& position : positions)
    {
        const auto found = byPlace.find({position.x, position.y});
        // No particle was read there, or earlier entries have used them all: with two particles at
        // (1, 2) and that position listed three times, the third is skipped.
        if (found == byPlace.end() || found->second.empty())
            continue;
        group.AddParticle(found->second.back());
        found->second.pop_back();
    }
}

} // namespace

script::ObjectPtr Serializer::AddGroup(const Record& record)
{
    const GroupPtr group = GroupOfEntityIDs(record);
    // Only particles already in the loaded group can match, so the water has to come before the
    // group in the text.
    if (record.Has("water"))
        AddWaterAt(*group, record.Get<math::Vec2List>("water"), *m_loadedGroup);
    group->ReadName(record);
    Scene::GetInstance()->AddGroup(group);
    return MakeVoid();
}

script::ObjectPtr Serializer::AddWidget(const Record& record)
{
    const util::String widgetID = record.Get<util::String>("widgetID");
    const util::String groupName =
        record.Has("groupID") ? record.Get<util::String>("groupID") : util::String();
    // Stays null without "entityIDs", and the widget is then created with no group.
    GroupPtr group;
    if (record.Has("entityIDs"))
        group = GroupOfEntityIDs(record);
    // Without "entityIDs" there is no group to name: the null handle refuses.
    if (!groupName.empty())
        group->m_name = groupName;
    const util::String title =
        record.Has("title") ? record.Get<util::String>("title") : util::String();
    const WidgetPtr widget = Widget::Create(title, widgetID, group);
    // The remaining keys are applied before the shell receives the window.
    widget->Deserialize(record);
    GetShell().AddWindow(widget);
    return MakeVoid();
}

// Stored as it is: the filter has no listeners to tell.
script::ObjectPtr Serializer::SetFilter(const Record& record)
{
    // A missing key takes its default rather than the filter's present value, so an empty block
    // sets mask 127 and rest true.
    const int mask = record.Has("mask") ? record.Get<int>("mask") : 127;
    const bool rest = record.Has("rest") ? record.Get<bool>("rest") : true;
    LayerFilter& filter = Scene::GetInstance()->m_filter;
    filter.mask = mask;
    filter.rest = rest;
    return MakeVoid();
}

} // namespace app
