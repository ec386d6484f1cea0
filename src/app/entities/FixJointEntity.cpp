/*
 * Welds two shapes by putting them into one rigid body, and undoes a weld by finding out which
 * shapes still hang together. Adding the joint records its two ends as glued, then creates,
 * extends or merges bodies. Removing it builds a graph from the scene's other fixed joints,
 * searches it from both glued ends and splits the body between the two islands found. The glued
 * ends are stored apart from the joint's current ends, so the old weld can still be undone after
 * the ends have changed.
 */
#include <GL/gl.h>

#include "app/entities/FixJointEntity.h"

#include "app/base/Shell.h"
#include "app/entities/JointDrawing.h"
#include "app/entities/LinesCrossCircle.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "physics/RemovalBatch.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <exception>
#include <utility>
#include <vector>

namespace app
{

namespace
{

// Null for none and for a body that is not a rigid body of shapes.
physics::BodyPtr BodyOf(const physics::GeomPtr& geom)
{
    if (!geom)
        return physics::BodyPtr();
    return physics::BodyPtr(dynamic_cast<physics::Body*>(geom->GetBody().Get()));
}

void Link(WeldGraph& graph, const physics::GeomPtr& a, const physics::GeomPtr& b)
{
    // Entered both ways, so that a search from either shape finds the other.
    graph[a].insert(b);
    graph[b].insert(a);
}

void AddNewBody(const physics::GeomSet& geoms)
{
    const physics::BodyPtr body(new physics::Body);
    // The shapes go in before the simulation gets the body, so it never receives an empty one.
    body->SetGeoms(geoms);
    physics::Simulation::GetInstance()->AddBody(body);
}

// In one rebuild: taking the shapes out one by one rebuilds the body each time, which makes
// splitting a long weld chain quadratic in its length.
void RemoveGeoms(physics::Body& body, const physics::GeomSet& geoms)
{
    if (geoms.empty())
        return;
    physics::GeomSet remaining = body.GetGeoms();
    for (const physics::GeomPtr& geom : geoms)
    {
        // Body 0 is the world body, and the world's own shape, with ID 0, must not be taken out of
        // it.
        if (body.GetBodyID() == 0)
            CODE_ASSERT(geom->GetGeomID() != 0);
        remaining.erase(geom);
    }
    body.SetGeoms(remaining);
}

bool SameSet(const physics::GeomSet& a, const physics::GeomSet& b)
{
    // With equal sizes and no duplicates it is enough to check one direction.
    if (a.size() != b.size())
        return false;
    for (const physics::GeomPtr& geom : a)
        if (b.find(geom) == b.end())
            return false;
    return true;
}

} // namespace

void CollectConnectedGeoms(const physics::GeomPtr& start, WeldGraph& graph,
                           physics::GeomSet& visited)
{
    // A stack instead of recursion: a chain of welds may be thousands long.
    std::vector<physics::GeomPtr> pending(1, start);
    // Shapes are marked when they are pushed, not when popped, so each enters the stack once and a
    // ring of welds comes to an end.
    visited.insert(start);
    while (!pending.empty())
    {
        const physics::GeomPtr geom = pending.back();
        pending.pop_back();
        // Looking up a shape without welds creates an empty entry, which is why the graph is not
        // const.
        const physics::GeomSet neighbours = graph[geom];
        for (const physics::GeomPtr& neighbour : neighbours)
            if (visited.find(neighbour) == visited.end())
            {
                visited.insert(neighbour);
                pending.push_back(neighbour);
            }
    }
}

physics::GeomSet GeomSetIntersection(const physics::GeomSet& set, const physics::GeomSet& other)
{
    physics::GeomSet result;
    for (const physics::GeomPtr& geom : set)
        if (other.find(geom) != other.end())
            result.insert(geom);
    return result;
}

FixJointEntity::FixJointEntity(math::real size) : JointEntity(size)
{
    SetReflectedName("fixjoint");
}

FixJointEntity::~FixJointEntity() = default;

void FixJointEntity::Serialize(script::ReflectedSerializer& serializer) const
{
    if (IsAlive())
        JointEntity::Serialize(serializer);
}

math::real FixJointEntity::GetRadius() const
{
    return m_size * math::real(0.5);
}

bool FixJointEntity::HitTest(const math::Vec2& point) const
{
    return DiscContains(GetCenter(), GetRadius(), point);
}

bool FixJointEntity::IntersectsLines(const physics::PolygonMesh::SegmentList& segments) const
{
    return LinesCrossCircle(GetCenter(), GetRadius(), segments);
}

bool FixJointEntity::IsInsideShape(const physics::Geom& shape) const
{
    return IsDiscInside(GetCenter(), GetRadius(), shape);
}

void FixJointEntity::AddToSimulation()
{
    if (!m_geoms[0] || !m_geoms[1])
        return;
    // Recorded before any merging: removal works from these, since m_geoms may name other shapes
    // by then.
    m_gluedGeoms[0] = m_geoms[0];
    m_gluedGeoms[1] = m_geoms[1];
    // Five cases follow: neither end has a body, only the first, only the second, two different
    // bodies, or one shared body, where there is nothing to do.
    const physics::BodyPtr body0 = BodyOf(m_geoms[0]);
    const physics::BodyPtr body1 = BodyOf(m_geoms[1]);
    if (!body0 && !body1)
    {
        physics::GeomSet pair;
        pair.insert(m_geoms[0]);
        pair.insert(m_geoms[1]);
        AddNewBody(pair);
    }
    else if (!body1)
        body0->AddGeom(m_geoms[1]);
    else if (!body0)
        body1->AddGeom(m_geoms[0]);
    else if (body0 != body1)
    {
        // The lower ID is the older body. For IDs 5 and 3 body 3 survives; the world body has ID 0
        // and so wins against every other.
        const bool keepFirst = body0->GetBodyID() < body1->GetBodyID();
        const physics::BodyPtr survivor = keepFirst ? body0 : body1;
        const physics::BodyPtr absorbed = keepFirst ? body1 : body0;
        physics::GeomSet merged = survivor->GetGeoms();
        for (const physics::GeomPtr& geom : absorbed->GetGeoms())
            merged.insert(geom);
        // The absorbed body is emptied and removed before the survivor takes its shapes, so that
        // no shape belongs to two bodies at once. The merged set was therefore collected
        // beforehand.
        absorbed->SetGeoms(physics::GeomSet());
        physics::Simulation::GetInstance()->RemoveBody(absorbed);
        survivor->SetGeoms(merged);
    }
}

void FixJointEntity::RemoveFromSimulation()
{
    if (!m_gluedGeoms[0] || !m_gluedGeoms[1])
        return;
    const physics::BodyPtr body0 = BodyOf(m_gluedGeoms[0]);
    const physics::BodyPtr body1 = BodyOf(m_gluedGeoms[1]);
    // Nothing to split when neither end has a body or the ends are already in different ones. If
    // just one end has a body, the split goes on with that one.
    if ((!body0 && !body1) || (body0 && body1 && body0 != body1))
        return;
    try
    {
        // The moved island leaves the broad phase in one pass instead of shape by shape.
        const physics::RemovalBatch batch(*physics::Simulation::GetInstance());
        Split();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_ERROR, util::String("Error while removing fixate: ") + e.what());
    }
    // Also done after a failed split, so that a second call returns at the first test.
    m_gluedGeoms[0] = physics::GeomPtr();
    m_gluedGeoms[1] = physics::GeomPtr();
}

// The islands of the two glued ends among the live shapes, through the other fixed joints
// and the planes' hold on the world; the island of end 1 leaves an ordinary body, the one
// away from the world leaves the world body.
void FixJointEntity::Split()
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    const Scene& scene = *Scene::GetInstance();
    const physics::BodyPtr merged =
        BodyOf(m_gluedGeoms[0]) ? BodyOf(m_gluedGeoms[0]) : BodyOf(m_gluedGeoms[1]);
    const physics::GeomPtr world(simulation.GetWorldGeom().Get());

    // The shapes still in the scene. A glued end whose entity has been deleted may be missing
    // here, and then it must not be put into a new body.
    physics::GeomSet candidates = scene.GetWorldGeoms();
    WeldGraph graph;
    // Built from the joints' current ends, leaving out this joint, whose weld is the one being
    // undone.
    for (const EntityPtr& entity : scene.m_entityList)
        if (const FixJointEntity* joint = dynamic_cast<const FixJointEntity*>(entity.Get()))
            if (joint != this && joint->m_geoms[0] && joint->m_geoms[1])
                Link(graph, joint->m_geoms[0], joint->m_geoms[1]);
    // The glued ends are added even when they are no longer live, so that a plane just being
    // deleted still counts as tied to the world.
    physics::GeomSet planeCandidates = candidates;
    planeCandidates.insert(m_gluedGeoms[0]);
    planeCandidates.insert(m_gluedGeoms[1]);
    // Planes belong to the world without any joint, so the graph needs these links to show it.
    for (const physics::GeomPtr& geom : planeCandidates)
        if (dynamic_cast<const physics::Plane*>(geom.Get()))
            Link(graph, geom, world);

    physics::GeomSet reachedA, reachedB;
    CollectConnectedGeoms(m_gluedGeoms[0], graph, reachedA);
    CollectConnectedGeoms(m_gluedGeoms[1], graph, reachedB);
    // Dropped after the search, not before: in a chain A-B-C whose middle shape is gone, A still
    // reaches C and the two stay together.
    physics::GeomSet islandA = GeomSetIntersection(reachedA, candidates);
    physics::GeomSet islandB = GeomSetIntersection(reachedB, candidates);

    const bool isWorldBody = merged->GetBodyID() == 0;
    // Both ends are gone with all that hung on them, so an ordinary body is dropped. The world
    // body must stay, hence the early return.
    if (islandA.empty() && islandB.empty())
    {
        if (isWorldBody)
        {
            LogWarning("FixJointEntity::RemoveFromSimulation lost WorldGeom");
            return;
        }
        merged->SetGeoms(physics::GeomSet());
        simulation.RemoveBody(merged);
        return;
    }
    // Another path still joins the ends. In a triangle A, B, C that loses the weld A-B, both
    // searches find all three shapes through C.
    if (SameSet(islandA, islandB))
        return;
    const auto holdsWorld = [&](const physics::GeomSet& island)
    { return island.find(world) != island.end(); };
    if (isWorldBody)
    {
        // After the swap island A is the one holding the world, so island B is the one that
        // leaves.
        if (holdsWorld(islandB))
            std::swap(islandA, islandB);
        if (!holdsWorld(islandA))
            return;
        // Taken out of the old body before a new one gets them, so that no shape is in two bodies.
        RemoveGeoms(*merged, islandB);
        if (!islandB.empty())
            AddNewBody(islandB);
        return;
    }
    // The other way round from the world body's case: here the island holding the world has to
    // leave the ordinary body, so it becomes B.
    if (holdsWorld(islandA))
        std::swap(islandA, islandB);
    RemoveGeoms(*merged, islandB);
    if (islandB.empty())
        return;
    // The world body keeps its other glued shapes: making its set exactly the island would
    // drop them.
    if (holdsWorld(islandB))
        simulation.GetWorldBody()->AddGeoms(islandB);
    else
        AddNewBody(islandB);
}

void FixJointEntity::Draw(const EntityDrawInfo& info)
{
    if (!IsSelectable())
        return;
    const math::Vec4 c = GetColor();
    const math::Vec4 b = RingColor(info, *this);
    // The marker and the ring fade separately; drawing is skipped only when both are fully
    // transparent or an end is missing.
    if ((c.w <= 0 && b.w <= 0) || !m_geoms[0] || !m_geoms[1])
        return;
    util::ProfileScope scope("FixJointEntity::Draw");
    JointTexture(s_fixJointTexture, "fixjoint");
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    // These three are named objects so that they last to the end of the method; they must be made
    // before the matrix and the colour are changed.
    const rendering::KeepColor keepColor;
    const rendering::AttribScope keepEnabled(GL_ENABLE_BIT);
    const rendering::MatrixScope keepMatrix;
    const math::Vec2 center = GetCenter();
    rendering::GL().Translatef(center.x, center.y, 0);
    if (const physics::BodyPtr body = BodyOf(m_gluedGeoms[0]))
        RotateModelview(body->m_angle);
    if (c.w > 0)
    {
        // The lower depth lies further back. Depths 5 and 3 pick end 1; equal depths pick end 0.
        const bool back1 = m_geoms[1]->GetZDepth() < m_geoms[0]->GetZDepth();
        renderer.SetColor(ColorBeneath(*m_geoms[back1 ? 1 : 0], c.w));
        DrawJointSquare(s_fixJointTexture, m_size);
    }
    if (b.w > 0)
    {
        renderer.SetColor(b);
        // The ring's square is half as large again as the marker's: a marker of size 2 gets a ring
        // of size 3.
        DrawJointSquare(RingTexture(), math::real(1.5) * m_size);
    }
}

bool FixJointEntity::IsSelectable() const
{
    return Entity::IsSelectable() && GetShell().ShouldDrawJoints() && IsAlive();
}

math::BoundingBox2 FixJointEntity::CalcAABB() const
{
    return SquareAround(GetCenter(), GetRadius());
}

unsigned FixJointEntity::Similarity(const Entity* other) const
{
    const unsigned score = JointEntity::Similarity(other);
    return dynamic_cast<const FixJointEntity*>(other) ? score : score + 10000;
}

EntityPtr FixJointEntity::Clone() const
{
    const util::SharedPtr<FixJointEntity> copy(new FixJointEntity(GetShell().GetCentimeter2()));
    copy->CopyProperties(this);
    return copy;
}

void FixJointEntity::EnsureInSimulation()
{
    // The null test is needed as well: two ends without a body would compare equal and pass for
    // glued.
    const physics::BodyPtr body0 = BodyOf(m_geoms[0]);
    if (!body0 || body0 != BodyOf(m_geoms[1]))
        AddToSimulation();
}

void FixJointEntity::Reconnect()
{
    if (m_geoms[0] == m_gluedGeoms[0] && m_geoms[1] == m_gluedGeoms[1])
        return;
    // The old weld has to go first, because adding overwrites the glued ends that removal reads.
    RemoveFromSimulation();
    AddToSimulation();
}

} // namespace app
