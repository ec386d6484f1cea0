/*
 * Builds a default link and stamps copies of it along a path, one per AddLink call. Each call
 * copies the template's group into the scene, fits the copy between the previous hinge's second
 * world anchor and the new point, then rewires that hinge to the copy and makes the next one.
 * Passing the returned hinge as prev continues the chain, since its second end is set at the new
 * point.
 */
#include "app/scene/ChainTemplate.h"

#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Scene.h"
#include "math/Matrix3.h"
#include "physics/body/Body.h"
#include "util/Assert.h"

#include <cmath>

namespace app
{

namespace
{

const char* const kAddLinkSignature = "app::HingeEntityPtr app::ChainTemplate::AddLink("
                                      "app::HingeEntityPtr, math::Vec2, math::Vec2)";

math::real AngleOf(const math::Vec2& v)
{
    return v.x == 0 && v.y == 0 ? 0 : std::atan2(v.y, v.x);
}

// Null for a shape the map does not name.
physics::GeomPtr Mapped(const GeomMap& geomMap, const physics::GeomPtr& geom)
{
    const GeomMap::const_iterator found = geomMap.find(geom);
    return found == geomMap.end() ? physics::GeomPtr() : found->second;
}

} // namespace

ChainTemplate::ChainTemplate() : m_hingeSize(math::real(0.1))
{
    const util::SharedPtr<physics::Circle> circle(new physics::Circle(1, math::Vec2(0, 0)));
    circle->SetDensity(circle->GetDensity() * GetSettings().GetChainDensityFactor());
    m_group = GroupPtr(new Group(util::String()));
    m_group->Add(EntityPtr(new CircleEntity(circle)));
    for (int i = 0; i < 2; ++i)
    {
        m_linkGeoms[i] = circle;
        // The circle sits unturned at the origin, so its own frame and the world's give the same
        // anchor points.
        m_localAnchors[i] = m_worldAnchors[i] = math::Vec2(i == 0 ? -1 : 1, 0);
    }
}

// The link shapes go first, the second before the first, then the group.
ChainTemplate::~ChainTemplate()
{
    ReleaseBodies(*m_group);
}

void ChainTemplate::ReleaseBodies(const Group& group)
{
    for (const EntityPtr& entity : group.m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (physics::Body* body = dynamic_cast<physics::Body*>(shape->GetGeom()->GetBodyPtr()))
                body->RemoveGeom(shape->GetGeom());
}

HingeEntityPtr ChainTemplate::AddLink(HingeEntityPtr prev, math::Vec2, math::Vec2 to)
{
    Scene& scene = *Scene::GetInstance();
    const math::Vec2 start = prev->m_worldPos[1];
    // Looked up before the copy joins the scene, so that the new link cannot be found under its
    // own end point.
    const physics::GeomPtr gEnd = scene.GetGeomAt(to, math::REAL_INFINITY);
    EntityMap entityMap;
    GeomMap geomMap;
    GroupPtr link = scene.CreateClone(m_group, true, entityMap, geomMap);
    physics::GeomPtr linkGeoms[2] = {Mapped(geomMap, m_linkGeoms[0]),
                                     Mapped(geomMap, m_linkGeoms[1])};
    CODE_ASSERT_AS(kAddLinkSignature, linkGeoms[0] && linkGeoms[1]);

    // Anchor 0 to the origin, turned onto the path, scaled to its length, moved to the start.
    const math::Vec2 span = m_worldAnchors[1] - m_worldAnchors[0];
    // With the default anchors (-1, 0) and (1, 0), start (2, 0) and to (2, 4), the turn is pi/2
    // and the translation (0, 1): the turn takes anchor 0 to (0, -1), the translation brings it to
    // the origin. Then k = 4 / 2 = 2.
    const math::real turn = AngleOf(to - start) - AngleOf(span);
    const math::real c = std::cos(turn), s = std::sin(turn);
    const math::Vec2 a0 = m_worldAnchors[0];
    scene.TransformGroup(
        link, math::TMat2D<float>(c, s, -(c * a0.x - s * a0.y), -(s * a0.x + c * a0.y)), false);
    const math::real k = (to - start).Length() / span.Length();
    // Emptied so that the maps afterwards name only what the scaling replaced; the pairs from the
    // copying are already used up.
    entityMap.clear();
    geomMap.clear();
    scene.ScaleTransform(link, math::Mat3(k, 0, 0, 0, k, 0, 0, 0, 1), entityMap, geomMap);
    scene.TransformGroup(link, math::TMat2D<float>(1, 0, start.x, start.y), false);
    // The exact identity replaces nothing and names nothing: the shapes stay.
    if (!geomMap.empty())
        for (physics::GeomPtr& geom : linkGeoms)
            geom = Mapped(geomMap, geom);
    CODE_ASSERT_AS(kAddLinkSignature, linkGeoms[0] && linkGeoms[1]);

    prev->SetEnd(1, linkGeoms[0], start);
    prev->UpdateWorldPos();
    prev->Reconnect();
    const HingeEntityPtr next(new HingeEntity(GetShell().GetCentimeter()));
    next->CopyProperties(prev.Get());
    next->m_size = prev->m_size = k * m_hingeSize;
    next->SetEnd(0, linkGeoms[1], to);
    // Until another link is added, this end holds what was under the point; the next AddLink moves
    // it to its own copy.
    next->SetEnd(1, gEnd, to);
    next->UpdateWorldPos();
    next->Reconnect();
    scene.AddEntity(next);

    // The hinges are drawn over the links.
    scene.BringToFront(link);
    scene.BringToFront(GroupPtr(new Group(EntityPtr(prev.Get()))));
    scene.BringToFront(GroupPtr(new Group(EntityPtr(next.Get()))));
    return next;
}

} // namespace app
