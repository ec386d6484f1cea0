/*
 * Assigns a shape and a local anchor to each end of a joint or hook. The public functions pack
 * their arguments into lists, one entry per end, and run an EndSearch, which visits the ends in
 * two passes. For an open end it tries the preferred shape, then the scene's shapes under the
 * world point. Whatever an end takes is recorded as held, which is how the choice for one end
 * limits the next, so earlier ends choose first.
 */
#include "app/entities/JointEndpointFinder.h"

#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "util/Assert.h"

#include <vector>

namespace app
{

namespace
{

// How far outside a shape an end point may lie and still be on it.
const math::real kOnGeomDistance = 0.001f;
// A recomputed local point this close to the stored one leaves it as it was, so that
// re-attaching a joint that did not move does not shift its anchor by rounding.
const math::real kKeepLocalDistance = 1e-07f;

// One call's state: what the ends hold so far and the shapes under each end.
class EndSearch
{
public:
    EndSearch(physics::GeomList& geoms, math::Vec2List& localPos, const math::Vec2List& worldPos,
              const physics::GeomList& preferred, math::real maxZDepth,
              const physics::GeomSet& excluded, JointEndpointFinder::Flags flags);

    // Pass 0 gives every end a body of its own; pass 1 lets the ends left over share one.
    void Run();

private:
    void Visit(size_t end, int pass);
    physics::GeomPtr AcceptPreferred(size_t end, int pass) const;
    physics::GeomPtr HigherThan(const physics::GeomPtr& preferred, size_t end) const;
    physics::GeomPtr FromCandidates(size_t end, int pass);
    void Take(size_t end, const physics::GeomPtr& geom);
    void Hold(const physics::GeomPtr& geom);
    bool IsHeld(const physics::GeomPtr& geom) const;
    bool IsBodyHeld(const physics::GeomPtr& geom) const;
    bool IsExcluded(const physics::GeomPtr& geom) const;
    math::Vec2 LocalPoint(size_t end, const physics::GeomPtr& geom) const;

    // The lists belong to the caller and must outlive the search; m_geoms and m_localPos are
    // written in place.
    physics::GeomList& m_geoms;
    math::Vec2List& m_localPos;
    const math::Vec2List& m_worldPos;
    const physics::GeomList& m_preferred;
    const math::real m_maxZDepth;
    const physics::GeomSet& m_excluded;
    const JointEndpointFinder::Flags m_flags;
    // Shapes and bodies taken so far. A held shape is barred to other ends in both passes, a held
    // body only in pass 0, except that HigherThan avoids held bodies in both.
    physics::GeomSet m_heldGeoms;
    util::HashSet_Closed<const physics::AbstractBody*> m_heldBodies;
    // One list per end, filled by FromCandidates.
    std::vector<physics::GeomList> m_candidates;
};

EndSearch::EndSearch(physics::GeomList& geoms, math::Vec2List& localPos,
                     const math::Vec2List& worldPos, const physics::GeomList& preferred,
                     math::real maxZDepth, const physics::GeomSet& excluded,
                     JointEndpointFinder::Flags flags)
    : m_geoms(geoms), m_localPos(localPos), m_worldPos(worldPos), m_preferred(preferred),
      m_maxZDepth(maxZDepth), m_excluded(excluded), m_flags(flags), m_candidates(geoms.size())
{
    // Shapes set on entry are recorded before any search, so that end 0 cannot take the one
    // already given to end 1.
    for (const physics::GeomPtr& geom : m_geoms)
        if (geom)
            Hold(geom);
}

void EndSearch::Run()
{
    // Suppose both ends lie over a1 and a2 of one body and b of another, listed in that order. In
    // pass 0 end 0 takes a1, and end 1 skips a1 and a2 and takes b. Without b, end 1 stays null in
    // pass 0 and takes a2 in pass 1. All ends must finish pass 0 first, or an end could share a
    // body while a later end still has its free choice.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t end = 0; end < m_geoms.size(); ++end)
            Visit(end, pass);
}

void EndSearch::Visit(size_t end, int pass)
{
    if (m_geoms[end])
    {
        // A finite local point is trusted as it stands, even if it does not match the world point;
        // only a missing one is derived. Ends filled in pass 0 also return here in pass 1.
        if (!math::IsFinite(m_localPos[end]))
            m_localPos[end] = LocalPoint(end, m_geoms[end]);
        return;
    }
    physics::GeomPtr found = AcceptPreferred(end, pass);
    if (found && (m_flags & JointEndpointFinder::PREFER_HIGHER))
        if (const physics::GeomPtr higher = HigherThan(found, end))
            found = higher;
    if (!found)
        found = FromCandidates(end, pass);
    if (found)
        Take(end, found);
}

// The end's previous shape, while it is free, alive and still under the end point.
physics::GeomPtr EndSearch::AcceptPreferred(size_t end, int pass) const
{
    const physics::GeomPtr& preferred = m_preferred[end];
    // The body test applies in pass 0 only, so a preferred shape refused for its body gets a
    // second chance in pass 1 if the end is still open. m_excluded is not consulted here: it
    // limits only shapes that come from the scene.
    if (!preferred || IsHeld(preferred) || (pass == 0 && IsBodyHeld(preferred)))
        return physics::GeomPtr();
    if (!physics::Simulation::GetInstance()->HasBody(preferred->GetBody()))
        return physics::GeomPtr();
    if (!JointEndpointFinder::IsOnGeom(preferred, m_worldPos[end]))
        return physics::GeomPtr();
    return preferred;
}

// A free shape drawn between the preferred one and the joint at the end point; null for none.
physics::GeomPtr EndSearch::HigherThan(const physics::GeomPtr& preferred, size_t end) const
{
    const physics::GeomList above =
        Scene::GetInstance()->FindGeomsAt(m_worldPos[end], preferred->GetZDepth(), m_maxZDepth);
    // Held bodies are refused in both passes, so moving up never makes two ends share a body; the
    // end then keeps its preferred shape.
    for (const physics::GeomPtr& geom : above)
        if (!IsHeld(geom) && !IsBodyHeld(geom) && !IsExcluded(geom))
            return geom;
    return physics::GeomPtr();
}

// The scene's list under the end point is fetched once and kept for the second pass.
physics::GeomPtr EndSearch::FromCandidates(size_t end, int pass)
{
    physics::GeomList& candidates = m_candidates[end];
    // An empty list also means "not fetched yet", so an end with nothing under it asks the scene
    // again in pass 1.
    if (candidates.empty())
        candidates = Scene::GetInstance()->GetGeomsAt(m_worldPos[end], m_maxZDepth);
    for (const physics::GeomPtr& geom : candidates)
        if (!IsExcluded(geom) && !IsHeld(geom) && !(pass == 0 && IsBodyHeld(geom)))
            return geom;
    return physics::GeomPtr();
}

void EndSearch::Take(size_t end, const physics::GeomPtr& geom)
{
    Hold(geom);
    m_geoms[end] = geom;
    const math::Vec2 local = LocalPoint(end, geom);
    const math::Vec2& stored = m_localPos[end];
    // The stored point can be compared only when the end returns to its preferred shape, since on
    // another shape it would belong to a different frame. A stored (0.5, 0) recomputed as
    // (0.50000006, 0) differs by about 6e-8 and is kept.
    if (geom == m_preferred[end] && math::IsFinite(stored) &&
        (local - stored).Length() < kKeepLocalDistance)
        return;
    m_localPos[end] = local;
}

// A shape without a body shares a body with nothing.
void EndSearch::Hold(const physics::GeomPtr& geom)
{
    m_heldGeoms.insert(geom);
    if (const physics::AbstractBody* body = geom->GetBodyPtr())
        m_heldBodies.insert(body);
}

bool EndSearch::IsHeld(const physics::GeomPtr& geom) const
{
    return m_heldGeoms.find(geom) != m_heldGeoms.end();
}

bool EndSearch::IsBodyHeld(const physics::GeomPtr& geom) const
{
    const physics::AbstractBody* body = geom->GetBodyPtr();
    return body && m_heldBodies.find(body) != m_heldBodies.end();
}

bool EndSearch::IsExcluded(const physics::GeomPtr& geom) const
{
    return m_excluded.find(geom) != m_excluded.end();
}

math::Vec2 EndSearch::LocalPoint(size_t end, const physics::GeomPtr& geom) const
{
    return math::TransformPoint(geom->GetWorldTransformInv(), m_worldPos[end]);
}

// The comma fold appends the points in argument order, so entry i of the list belongs to end i.
template <class... Points> math::Vec2List ListOf(const Points&... points)
{
    math::Vec2List list;
    (list.push_back(points), ...);
    return list;
}

} // namespace

void JointEndpointFinder::FindJointGeoms(physics::GeomList& geoms, math::Vec2List& localPos,
                                         const math::Vec2List& worldPos,
                                         const physics::GeomList& preferred, math::real maxZDepth,
                                         const physics::GeomSet& excluded, Flags flags)
{
    CODE_ASSERT(geoms.size() == worldPos.size());
    CODE_ASSERT(geoms.size() == preferred.size());
    // A short list would be written past its end.
    CODE_ASSERT(geoms.size() == localPos.size());
    EndSearch(geoms, localPos, worldPos, preferred, maxZDepth, excluded, flags).Run();
}

void JointEndpointFinder::FindGeomsForJoint(
    physics::GeomPtr& geom0, physics::GeomPtr& geom1, math::Vec2& localPos0, math::Vec2& localPos1,
    const math::Vec2& worldPos0, const math::Vec2& worldPos1, const physics::GeomPtr& preferred0,
    const physics::GeomPtr& preferred1, math::real maxZDepth, const physics::GeomSet& excluded,
    Flags flags)
{
    // A shape already set in geom0 or geom1 goes in as that end's fixed choice; pass null to have
    // the end searched. The results are copied back only after the whole search is done.
    physics::GeomList geoms = {geom0, geom1};
    math::Vec2List localPos = ListOf(localPos0, localPos1);
    FindJointGeoms(geoms, localPos, ListOf(worldPos0, worldPos1), {preferred0, preferred1},
                   maxZDepth, excluded, flags);
    geom0 = geoms[0];
    geom1 = geoms[1];
    localPos0 = localPos[0];
    localPos1 = localPos[1];
}

void JointEndpointFinder::FindHookGeom(physics::GeomPtr& geom, math::Vec2& localPos,
                                       const math::Vec2& worldPos,
                                       const physics::GeomPtr& preferred, math::real maxZDepth,
                                       const physics::GeomSet& excluded, Flags flags)
{
    // With a single end and geom null on entry nothing is held, so the body rule never bars a
    // shape and the first one that fits is taken in pass 0.
    physics::GeomList geoms = {geom};
    math::Vec2List localPoints = ListOf(localPos);
    FindJointGeoms(geoms, localPoints, ListOf(worldPos), {preferred}, maxZDepth, excluded, flags);
    geom = geoms[0];
    localPos = localPoints[0];
}

bool JointEndpointFinder::IsOnGeom(const physics::GeomPtr& geom, const math::Vec2& worldPos)
{
    const physics::Geom& shape = *geom;
    // Tested first, so the world geometry is accepted without its Distance being asked.
    if (&shape == physics::Simulation::GetInstance()->GetWorldGeom().Get())
        return true;
    return shape.Distance(worldPos) < kOnGeomDistance;
}

} // namespace app
