/*
 * Grows cables out of hinged bodies, visiting one body at a time. Build refills the bodies' hinge
 * and contact lists, then lets a movable body outside any cable bridge two cables, lengthen one or
 * start one, and lets an inner link join branches of two cables if that gains length. The choices
 * rest on m_cable, which Cable::Activate sets on inner links only, so the end body of a cable
 * still counts as outside. Changes go through ReplaceCables, which constructs the new cable before
 * it removes the old ones.
 */
#include "physics/constraint/CableBuilder.h"

#include "logging/Log.h"
#include "physics/body/Geom.h"
#include "physics/constraint/BinaryConstraint.h"
#include "physics/constraint/Contact.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <algorithm>
#include <vector>

namespace physics
{

namespace
{

// A hinge from the visited body into a cable, and how many of the cable's bodies lie beyond.
struct Branch
{
    Hinge* hinge;
    Cable* cable;
    // ExtendCablesAtBody enters the whole cable's body count here, because there the visited body
    // is the cable's end.
    size_t length;
    // The position of the hinge's other body in the cable. ExtendCablesAtBody leaves it 0 and
    // works out the positions later.
    size_t index;
};

// The longest candidate, and the longest one of another cable; a later one replaces only when
// strictly longer, and a replaced best becomes second when its cable differs.
template <class T>
void ChooseTwoLongest(const std::vector<T>& items, const T*& best, const T*& second)
{
    // The results point into items, so the vector must not change while they are in use.
    best = nullptr;
    second = nullptr;
    for (const T& item : items)
    {
        if (!best)
            best = &item;
        else if (item.length > best->length)
        {
            // If the longer item is of the same cable as the old best, second stays as it is,
            // since it already belongs to another cable. Lengths 4 and 6 of cable A followed by 5
            // of cable B end with 6 as best and 5 as second.
            if (best->cable != item.cable)
                second = best;
            best = &item;
        }
        else if (item.cable != best->cable && (!second || item.length > second->length))
            second = &item;
    }
}

bool Contains(const AbstractBodyList& bodies, size_t first, size_t last, const AbstractBody* body)
{
    // Both bounds are inclusive. A first above last means an empty range, and a last beyond the
    // end is cut off at the list's size.
    for (size_t i = first; i <= last && i < bodies.size(); ++i)
        if (bodies[i].Get() == body)
            return true;
    return false;
}

bool Contains(const HingeList& hinges, size_t first, size_t last, const Hinge* hinge)
{
    for (size_t i = first; i <= last && i < hinges.size(); ++i)
        if (hinges[i].Get() == hinge)
            return true;
    return false;
}

// The cable the hinge's other body belongs to, where the hinge may link the body to it.
Cable* NeighbourCable(AbstractBody* b, Hinge* hinge, math::real limit, AbstractBody*& other)
{
    if (!IsGoodCableHinge(hinge))
        return nullptr;
    other = hinge->GetOtherBody(b);
    // The body and its neighbour would become adjacent inner links, and Cable::IsGood rejects such
    // a pair when its mass ratio is over the limit.
    if (!other || !MassRatioHolds(b, other, limit))
        return nullptr;
    // Null if the neighbour is merely the end of a cable. The out parameter may be set even then,
    // so callers look at it only after getting a cable.
    return other->m_cable;
}

// The two hinges' other bodies and the cables they belong to, which must differ.
void FindCablesBehind(AbstractBody* b, Hinge** hinges, AbstractBody** bodies, Cable** cables)
{
    for (int i = 0; i < 2; ++i)
        bodies[i] = hinges[i]->GetOtherBody(b);
    CODE_ASSERT(hinges[0]->GetOtherBody(b) != hinges[1]->GetOtherBody(b));
    for (int i = 0; i < 2; ++i)
    {
        // Not null, because both hinges were picked through NeighbourCable; ChooseTwoLongest made
        // sure that the two cables differ.
        cables[i] = bodies[i]->m_cable;
        CODE_ASSERT(cables[i]);
    }
    CODE_ASSERT(cables[0] != cables[1]);
    CODE_ASSERT(bodies[0] != b);
    CODE_ASSERT(bodies[1] != b);
}

// Which way a merge follows the cable from the link at k: away from the body and the hinge
// where they lie on one side (judged again without the outermost links when on both),
// otherwise along the longer side.
bool GoesRight(const AbstractBodyList& bodiesCable, const HingeList& hingesCable, size_t k,
               const AbstractBody* b, const Hinge* hinge)
{
    const size_t lastBody = bodiesCable.size() - 1;
    const size_t lastHinge = hingesCable.size() - 1;
    // Hinge k - 1 is on the left of body k and hinge k on its right, so the left side holds hinges
    // 0 to k - 1. Without the test for k > 0, k - 1 would wrap and the search would cover the
    // whole cable.
    bool dontGoLeft =
        (k > 0 && (Contains(bodiesCable, 0, k - 1, b) || Contains(hingesCable, 0, k - 1, hinge)));
    bool dontGoRight =
        Contains(bodiesCable, k + 1, lastBody, b) || Contains(hingesCable, k, lastHinge, hinge);
    if (dontGoLeft && dontGoRight)
    {
        // Without the cable's outermost links.
        dontGoLeft =
            k > 1 && (Contains(hingesCable, 1, k - 1, hinge) || Contains(bodiesCable, 1, k - 1, b));
        // For a loop b, X, Y, b with k at X and b's first hinge, both sides hold b at first.
        // Without the outermost links neither does, and the choice by length below goes right,
        // giving X, Y, b with b only at the far end.
        dontGoRight = Contains(hingesCable, k, lastHinge - 1, hinge) ||
                      Contains(bodiesCable, k + 1, lastBody - 1, b);
    }
    if (!dontGoLeft && !dontGoRight)
        return k < bodiesCable.size() / 2;
    if (dontGoLeft)
        CODE_ASSERT(!dontGoRight);
    return dontGoLeft;
}

// The first cable's part that ends at its link at k, walked toward it.
void AppendPartEndingAt(AbstractBodyList& bodiesSum, HingeList& hingesSum,
                        const AbstractBodyList& bodiesCable, const HingeList& hingesCable, size_t k,
                        bool goRight, AbstractBody* b)
{
    using std::find;
    // Walks from the far end inward, so the link at k comes last, next to where the body will
    // follow. For five bodies and k = 2, going right appends bodies 4, 3, 2 and hinges 3, 2; going
    // left appends bodies 0, 1, 2 and hinges 0, 1.
    if (goRight)
    {
        for (size_t j = bodiesCable.size(); j-- > k;)
            bodiesSum.push_back(bodiesCable[j]);
        for (size_t j = hingesCable.size(); j-- > k;)
            hingesSum.push_back(hingesCable[j]);
    }
    else
    {
        bodiesSum.insert(bodiesSum.end(), bodiesCable.begin(), bodiesCable.begin() + k + 1);
        hingesSum.insert(hingesSum.end(), hingesCable.begin(), hingesCable.begin() + k);
    }
    // clang-format off
    CODE_ASSERT(bodiesSum.size() == hingesSum.size()+1);
    // The body may be the outer end of this part, but not a later link: it is about to become an
    // inner body, and Cable::CheckChain throws on duplicates among those.
    CODE_ASSERT(find(bodiesSum.begin()+1, bodiesSum.end(), AbstractBodyPtr(b)) == bodiesSum.end());
    // clang-format on
}

// The two hinges with the body between them.
void AppendThroughBody(AbstractBodyList& bodiesSum, HingeList& hingesSum, AbstractBody* b,
                       Hinge** hinges)
{
    hingesSum.push_back(HingePtr(hinges[0]));
    bodiesSum.push_back(AbstractBodyPtr(b));
    hingesSum.push_back(HingePtr(hinges[1]));
    // Equal counts here mean that the second hinge still waits for its far body, which
    // AppendPartStartingAt adds first.
    CODE_ASSERT(bodiesSum.size() == hingesSum.size());
}

// The second cable's part that starts at its link at k, walked away from it.
void AppendPartStartingAt(AbstractBodyList& bodiesSum, HingeList& hingesSum,
                          const AbstractBodyList& bodiesCable, const HingeList& hingesCable,
                          size_t k, bool goRight, AbstractBody* b)
{
    using std::find;
    // Marks where the second part begins, so that the final check skips the body itself, which was
    // appended just before.
    const size_t numBodiesPre1 = bodiesSum.size();
    if (goRight)
    {
        // Starts at the link and walks outward. With five bodies and k = 2, going right appends
        // bodies 2, 3, 4 and hinges 2, 3; going left appends bodies 2, 1, 0 and hinges 1, 0.
        bodiesSum.insert(bodiesSum.end(), bodiesCable.begin() + k, bodiesCable.end());
        hingesSum.insert(hingesSum.end(), hingesCable.begin() + k, hingesCable.end());
    }
    else
    {
        for (size_t j = k + 1; j-- > 0;)
            bodiesSum.push_back(bodiesCable[j]);
        for (size_t j = k; j-- > 0;)
            hingesSum.push_back(hingesCable[j]);
    }
    // clang-format off
    CODE_ASSERT(bodiesSum.size() == hingesSum.size()+1);
    // In this part the body may only be the last entry, the far end of the new chain.
    CODE_ASSERT(find(bodiesSum.begin()+numBodiesPre1, bodiesSum.end()-1, AbstractBodyPtr(b)) == bodiesSum.end()-1);
    // clang-format on
}

} // namespace

CableBuilder::CableBuilder(CableWorld& world, math::real massRatioLimit)
    : m_world(world), m_massRatioLimit(massRatioLimit)
{
}

bool CableBuilder::Build(const util::VectorPOD<AbstractBody*>& bodies, const GeomSet& geoms,
                         const std::vector<ContactPtr>& contacts)
{
    const util::ProfileScope scope("CalcCables");
    // The visits below read these lists, and so does Cable::AddTouchPoint, so they have to be
    // filled first.
    PropagateCableLists(bodies, geoms, contacts);
    bool changed = false;
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        AbstractBody* body = bodies[i];
        // A body becomes an inner link only by being visited here, so an immovable one can be no
        // more than an end.
        if (IsImmovable(body))
            continue;
        if (body->m_cable ? JoinCablesAtBody(body) : ExtendCablesAtBody(body))
            changed = true;
    }
    return changed;
}

// Every body lists the hinges of its shapes and the contacts touching it.
void CableBuilder::PropagateCableLists(const util::VectorPOD<AbstractBody*>& bodies,
                                       const GeomSet& geoms,
                                       const std::vector<ContactPtr>& contacts) const
{
    const util::ProfileScope scope("Propagate constraints");
    {
        const util::ProfileScope clear("Clear");
        // All lists are emptied before any is filled, because a body collects hinges from each of
        // its shapes.
        for (AbstractBody* body : bodies)
        {
            body->m_attachedHinges.clear();
            body->m_touchingContacts.clear();
        }
    }
    {
        const util::ProfileScope shapes("Geom->Body");
        for (const GeomPtr& geom : geoms)
            if (AbstractBody* body = geom->GetBodyPtr())
                for (Hinge* hinge : geom->m_attachedHinges)
                    body->m_attachedHinges.push_back(hinge);
    }
    // Every shape but a particle is a Geom: the type spares a dynamic_cast per contact side.
    const util::ProfileScope touching("Contacts");
    // A contact between two bodies is entered for both; AddTouchPoint then works out which side is
    // the link.
    for (const ContactPtr& contact : contacts)
        for (AbstractGeom* side : {contact->m_geomA, contact->m_geomB})
            if (side && side->GetType() != AbstractGeom::TYPE_PARTICLE)
                if (AbstractBody* body = static_cast<Geom*>(side)->GetBodyPtr())
                    body->m_touchingContacts.push_back(contact.Get());
}

// At a body outside every cable: join the cables ending here, extend the one that does, or
// start a new one.
bool CableBuilder::ExtendCablesAtBody(AbstractBody* b)
{
    const math::real limit = m_massRatioLimit;
    std::vector<Branch> ends;
    for (Hinge* hinge : b->m_attachedHinges)
    {
        AbstractBody* other = nullptr;
        Cable* cable = NeighbourCable(b, hinge, limit, other);
        if (!cable)
            continue;
        // The neighbour is an inner link here, so only the cable's first or last hinge shows that
        // the cable ends at this body. A hinge that leads to the middle of a cable is no way to
        // lengthen it.
        if (hinge != cable->m_hinges.front().Get() && hinge != cable->m_hinges.back().Get())
            continue;
        ends.push_back(Branch{hinge, cable, cable->m_bodies.size(), 0});
    }
    // No cable ends at this body, so the only thing left is a new one.
    if (ends.empty())
        return StartCable(b);
    const Branch* best = nullptr;
    const Branch* second = nullptr;
    ChooseTwoLongest(ends, best, second);
    CODE_ASSERT(best);
    // There is no second if a single cable ends here, even if it does so with both of its ends;
    // that cable is lengthened instead of merged.
    if (!second)
        return ExtendCable(b, best->hinge);
    Hinge* hinges[2] = {best->hinge, second->hinge};
    AbstractBody* bodies[2];
    size_t indices[2];
    // clang-format off
    CODE_ASSERT(hinges[0] && hinges[1]);
    // clang-format on
    for (int j = 0; j < 2; ++j)
    {
        // The body is the end of each cable, so its neighbour is the link next to an end, at index
        // 1 or size - 2. In a cable of three both are the same link.
        bodies[j] = hinges[j]->GetOtherBody(b);
        const AbstractBodyList& cableBodies = bodies[j]->m_cable->m_bodies;
        // clang-format off
        CODE_ASSERT(bodies[j] == cableBodies[1] || bodies[j] == cableBodies[cableBodies.size()-2]);
        // clang-format on
        indices[j] = bodies[j] == cableBodies[1].Get() ? 1 : cableBodies.size() - 2;
    }
    CODE_ASSERT(hinges[0]->GetOtherBody(bodies[0]) == b);
    CODE_ASSERT(hinges[1]->GetOtherBody(bodies[1]) == b);
    return MergeBodies(b, hinges, indices);
}

// Lengthens the cable ending at the body over its hinge to the heaviest further neighbour.
bool CableBuilder::ExtendCable(AbstractBody* b, Hinge* neighCableHinge)
{
    const AbstractBodyPtr neighCableBody(neighCableHinge->GetOtherBody(b));
    Cable* cable = neighCableBody->m_cable;
    const HingeList& oldCableHinges = cable->m_hinges;
    CODE_ASSERT(neighCableHinge == oldCableHinges.front() ||
                neighCableHinge == oldCableHinges.back());
    Hinge* newEndHinge = nullptr;
    AbstractBodyPtr newEndBody;
    // The new neighbour becomes an end, which is not subject to the mass ratio, so the heaviest is
    // welcome and no ratio is tested. Among equal masses the first stays.
    for (Hinge* hinge : b->m_attachedHinges)
    {
        if (hinge == neighCableHinge || !IsGoodCableHinge(hinge))
            continue;
        AbstractBody* other = hinge->GetOtherBody(b);
        if (!other || (newEndBody && !(CableMass(other) > CableMass(newEndBody.Get()))))
            continue;
        newEndHinge = hinge;
        newEndBody = AbstractBodyPtr(other);
    }
    // The body is a dead end: it has no other hinge fit for a cable, and the cable stays as it is.
    if (!newEndHinge)
        return false;
    CODE_ASSERT(newEndHinge->GetOtherBody(b) == newEndBody);
    CODE_ASSERT(newEndHinge->GetOtherBody(newEndBody.Get()) == b);
    CODE_ASSERT(neighCableHinge->GetOtherBody(b) == neighCableBody);
    CODE_ASSERT(neighCableHinge->GetOtherBody(neighCableBody.Get()) == b);
    // Works on copies, since the old cable must stay intact in case the new one cannot be built.
    AbstractBodyList bodies = cable->m_bodies;
    HingeList hinges = cable->m_hinges;
    // The body already stands at this end, so only the new end body and its hinge are really
    // added: A, B, b becomes A, B, b, N. The other branch does the same at the front.
    if (neighCableHinge != hinges.front())
    {
        bodies.back() = AbstractBodyPtr(b);
        bodies.push_back(newEndBody);
        hinges.back() = HingePtr(neighCableHinge);
        hinges.push_back(HingePtr(newEndHinge));
    }
    else
    {
        bodies.front() = AbstractBodyPtr(b);
        bodies.insert(bodies.begin(), newEndBody);
        hinges.front() = HingePtr(neighCableHinge);
        hinges.insert(hinges.begin(), HingePtr(newEndHinge));
    }
    return ReplaceCables(bodies, hinges, {cable});
}

// A cable of three from the body's first two cable hinges to different neighbours.
bool CableBuilder::StartCable(AbstractBody* b)
{
    // Both neighbours become ends, and a single inner link has no inner neighbour to compare
    // masses with, so only the hinges are tested. Further hinges to the first neighbour are passed
    // over, since the chain would go straight back.
    Hinge* first = nullptr;
    AbstractBody* firstBody = nullptr;
    for (Hinge* hinge : b->m_attachedHinges)
    {
        if (!IsGoodCableHinge(hinge))
            continue;
        AbstractBody* other = hinge->GetOtherBody(b);
        if (!first)
        {
            first = hinge;
            firstBody = other;
        }
        else if (other != firstBody)
            return ReplaceCables(
                {AbstractBodyPtr(firstBody), AbstractBodyPtr(b), AbstractBodyPtr(other)},
                {HingePtr(first), HingePtr(hinge)}, {});
    }
    return false;
}

// Looks for two cables whose branches, joined through this link, make a longer chain than either
// has now.
bool CableBuilder::JoinCablesAtBody(AbstractBody* b)
{
    const math::real limit = m_massRatioLimit;
    // Two hinges already serve the body's own cable; without a third there is nothing to join.
    if (!b->m_cable || b->m_attachedHinges.size() < 3)
        return false;
    std::vector<Branch> branches;
    for (Hinge* hinge : b->m_attachedHinges)
    {
        AbstractBody* other = nullptr;
        Cable* cable = NeighbourCable(b, hinge, limit, other);
        if (!cable)
            continue;
        const AbstractBodyList& bodies = cable->m_bodies;
        const size_t size = bodies.size();
        // Searches the inner links only, as a neighbour with a cable should be one of them; if it
        // is not found, the hinge is skipped.
        size_t k = 1;
        while (k + 1 < size && bodies[k].Get() != other)
            ++k;
        if (k + 1 >= size)
            continue;
        // The way left is no use if it leads straight back to the body. It counts k + 1 bodies, or
        // k if the body itself is that cable's end. For six bodies and k = 2, that is 3 to the
        // left and, by the same rule, 4 to the right.
        if (bodies[k - 1].Get() != b)
            branches.push_back(Branch{hinge, cable, bodies.front().Get() == b ? k : k + 1, k});
        if (bodies[k + 1].Get() == b)
            continue;
        branches.push_back(
            Branch{hinge, cable, bodies.back().Get() == b ? size - k - 1 : size - k, k});
    }
    const Branch* best = nullptr;
    const Branch* second = nullptr;
    ChooseTwoLongest(branches, best, second);
    // One cable alone offers nothing to join, even if several hinges lead into it.
    if (!second || second->cable == best->cable)
        return false;
    // Branches of 4 and 3 out of cables of 6 and 7 are refused, as 7 is no gain over 7; 4 and 4
    // would pass.
    if (best->length + second->length <=
        std::max(best->cable->m_bodies.size(), second->cable->m_bodies.size()))
        return false;
    Hinge* hinges[2] = {best->hinge, second->hinge};
    size_t indices[2] = {best->index, second->index};
    return MergeBodies(b, hinges, indices);
}

// The new chain runs from the far end of the first part to its link, through the body, and from
// the second link out to the other far end. Whatever lies on the side GoesRight decided against is
// not part of the new cable.
bool CableBuilder::MergeBodies(AbstractBody* b, Hinge** hinges, size_t* bodyIndexInCable)
{
    AbstractBody* bodies[2];
    Cable* cables[2];
    FindCablesBehind(b, hinges, bodies, cables);
    // The body becomes an inner body of the new cable, so it leaves its own.
    Cable* own =
        b->m_cable && b->m_cable != cables[0] && b->m_cable != cables[1] ? b->m_cable : nullptr;
    AbstractBodyList bodiesSum;
    HingeList hingesSum;
    for (int i = 0; i < 2; ++i)
    {
        const AbstractBodyList& bodiesCable = cables[i]->m_bodies;
        const HingeList& hingesCable = cables[i]->m_hinges;
        const size_t k = bodyIndexInCable[i];
        // clang-format off
        CODE_ASSERT(hingesCable.size() >= 2);
        CODE_ASSERT(bodiesCable.size() == hingesCable.size()+1);
        CODE_ASSERT(bodies[i]==bodiesCable[bodyIndexInCable[i]]);
        // clang-format on
        const bool goRight = GoesRight(bodiesCable, hingesCable, k, b, hinges[i]);
        // The first part is walked toward the body and the second away from it, so the hinges line
        // up with the bodies without reordering.
        if (i == 0)
        {
            AppendPartEndingAt(bodiesSum, hingesSum, bodiesCable, hingesCable, k, goRight, b);
            AppendThroughBody(bodiesSum, hingesSum, b, hinges);
            continue;
        }
        if (goRight)
        {
            // clang-format off
            CODE_ASSERT(bodiesSum[bodiesSum.size()-2] != bodiesCable[bodyIndexInCable[i]]);
            // clang-format on
        }
        AppendPartStartingAt(bodiesSum, hingesSum, bodiesCable, hingesCable, k, goRight, b);
    }
    // The body's own cable may be null here; ReplaceCables skips it.
    return ReplaceCables(bodiesSum, hingesSum, {own, cables[0], cables[1]});
}

bool CableBuilder::ReplaceCables(const AbstractBodyList& bodies, const HingeList& hinges,
                                 std::initializer_list<Cable*> old)
{
    CablePtr cable;
    try
    {
        // Built before anything is removed: if the constructor throws, the old cables remain, and
        // the false result tells Build that nothing changed.
        cable = CablePtr(new Cable(bodies, hinges));
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, util::String("Failed to build cable: ") + e.what());
        return false;
    }
    // The old cables go first, because the new one claims the same inner bodies and each body has
    // only one m_cable.
    for (Cable* replaced : old)
        if (replaced)
            m_world.RemoveCable(CablePtr(replaced));
    m_world.AddCable(cable);
    return true;
}

} // namespace physics
