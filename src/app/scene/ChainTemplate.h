#pragma once

#include "app/scene/Group.h"
#include "physics/body/Geom.h"

namespace app
{

class HingeEntity;
using HingeEntityPtr = util::SharedPtr<HingeEntity>;

// The chain tool's link: a group of entities that every new link copies, and the two of its
// shapes at which the previous and the next link are hinged. It holds all three alive.
class ChainTemplate : public util::Pointee
{
public:
    // One circle of radius 1 at the origin with the chain density, hinged at (-1, 0) and
    // (1, 0); its entities are never in the scene.
    ChainTemplate();
    ~ChainTemplate() override;

    // A copy of the link joins the scene from prev's second world anchor to the point, prev
    // is hinged to its start and the new end hinge, pinned to what lies under the point, is
    // returned. The second argument is not used.
    HingeEntityPtr AddLink(HingeEntityPtr prev, math::Vec2 from, math::Vec2 to);
    // A copy that never joins the scene holds its bodies, and they hold its shapes: the
    // shapes leave them so that both can die.
    static void ReleaseBodies(const Group& group);

    GroupPtr m_group;
    // Where the previous link's hinge attaches (0) and the next one's (1); may be the same.
    physics::GeomPtr m_linkGeoms[2];
    // The two attachment points in their shapes' own frames.
    math::Vec2 m_localAnchors[2];
    // The same points where the template's entities stand.
    math::Vec2 m_worldAnchors[2];
    // The hinge size at the template's own scale.
    math::real m_hingeSize;
};

using ChainTemplatePtr = util::SharedPtr<ChainTemplate>;

} // namespace app
