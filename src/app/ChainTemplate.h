#pragma once

#include "app/Group.h"
#include "physics/body/Geom.h"

namespace app
{

// The chain tool's link: a group of entities that every new link copies, and the two of its
// shapes at which the previous and the next link are hinged. It holds all three alive.
class ChainTemplate : public util::Pointee
{
public:
    ChainTemplate();
    ~ChainTemplate() override;

    GroupPtr m_group;
    // Where the previous link's hinge attaches (0) and the next one's (1); may be the same.
    physics::GeomPtr m_linkGeoms[2];
};

using ChainTemplatePtr = util::SharedPtr<ChainTemplate>;

} // namespace app
