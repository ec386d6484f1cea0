#pragma once

#include "physics/body/Geom.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/Contact.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace physics
{

// Where the cable builder puts its cables: the world, which activates a good cable when it
// joins and detaches one when it leaves.
class CableWorld
{
public:
    virtual void AddCable(CablePtr cable) = 0;
    virtual void RemoveCable(CablePtr cable) = 0;

protected:
    ~CableWorld() = default;
};

// Grows cables from chains of cable hinges, one body at a time: a free body with two hinges
// starts a cable of three, a body at a cable's end extends it or joins two cables ending
// there, and an inner body with further hinges re-routes two cables so that the longest
// chains run through it. Every change builds a new cable from the old ones' lists.
class CableBuilder
{
public:
    // massRatioLimit: "cableMaxMassRation", which neighbouring links must keep to.
    CableBuilder(CableWorld& world, math::real massRatioLimit);

    // At the movable bodies in turn, once every body has listed the hinges of its shapes and
    // the contacts touching it. True when a cable was made or replaced.
    bool Build(const util::VectorPOD<AbstractBody*>& bodies, const GeomSet& geoms,
               const std::vector<ContactPtr>& contacts);
    // At an inner body with further hinges: joins the two longest branches of different
    // cables through it, when that makes a longer chain.
    bool JoinCablesAtBody(AbstractBody* body);
    // Replaces the cables behind the two hinges' other bodies, at the given indices in their
    // cables, by one cable through the body.
    bool MergeBodies(AbstractBody* body, Hinge** hinges, size_t* bodyIndexInCable);

private:
    void PropagateCableLists(const util::VectorPOD<AbstractBody*>& bodies, const GeomSet& geoms,
                             const std::vector<ContactPtr>& contacts) const;
    bool ExtendCablesAtBody(AbstractBody* body);
    bool ExtendCable(AbstractBody* body, Hinge* hinge);
    bool StartCable(AbstractBody* body);
    // Builds the new cable before the old ones go: one that cannot be built is reported and
    // changes nothing.
    bool ReplaceCables(const AbstractBodyList& bodies, const HingeList& hinges,
                       std::initializer_list<Cable*> old);

    CableWorld& m_world;
    const math::real m_massRatioLimit;
};

} // namespace physics
