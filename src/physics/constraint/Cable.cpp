/*
 * Solves a chain of hinged bodies as a pull-only velocity constraint. Construction trims the
 * chain, checks its pairing and measures its rest lengths; Activate then points the inner bodies
 * back at the cable. For a step, SolveInit rebuilds the line points from the current pose and
 * derives the line's Jacobian and the distance constraints, CalcImpulse works out impulses from
 * the bodies' velocity changes, ApplyImpulse adds them, and SolveExit compares the line's tension
 * with the hinge limits. The line's accumulated impulse carries over to the next step, while
 * distance constraints start from zero. They hold pointers into m_externalBodies, so that array
 * must stay untouched once they are built.
 */
#include "physics/constraint/Cable.h"

#include "logging/Log.h"
#include "physics/body/WorldMembership.h"
#include "physics/body/WorldSettings.h"
#include "physics/constraint/BinaryConstraint.h"
#include "physics/constraint/Contact.h"
#include "util/Assert.h"
#include "util/HashMap_Closed.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// The line constraint is one inequality over the whole chain: the polyline from the first
// hinge over the links that touch other bodies to the last hinge may not be longer than the
// chain's rest length times the slack. Its Jacobian pulls every point toward both its
// neighbours, so one impulse moves all bodies the line runs over, wrapped ones included. The
// distance constraints hold line points within their rest length along the chain.

namespace physics
{

namespace
{

// The threshold under which a segment length, the size of a Jacobian entry or a stored impulse
// counts as zero.
const math::real kShort = 1e-7f;

// A zero vector for a segment too short to point anywhere.
math::Vec2 Unit(const math::Vec2& d)
{
    const math::real length = d.Length();
    // A NaN length fails the comparison and goes through the division, so the NaN stays visible in
    // the result instead of turning into a zero vector.
    return std::fabs(length) < kShort ? math::Vec2(0, 0) : d / length;
}

// The exact comparison is enough because points without a contact get a literal zero normal, not a
// computed one.
bool IsZero(const math::Vec2& v)
{
    return v.x == 0 && v.y == 0;
}

// Leaves three vectors at zero for later stages: InitLine fills the offset, Jacobians the line
// direction, and AddTouchPoint the normal if the point comes from a contact.
Cable::ExternalBodyInfo MakePoint(AbstractBody* body, size_t linkIndex, const math::Vec2& position,
                                  math::real arcLength)
{
    Cable::ExternalBodyInfo point;
    point.body = body;
    point.linkIndex = linkIndex;
    point.position = position;
    point.offset = math::Vec2(0, 0);
    point.lineDirection = math::Vec2(0, 0);
    point.normal = math::Vec2(0, 0);
    point.arcLength = arcLength;
    return point;
}

} // namespace

math::Vec2 GetHingeAnchor(const Hinge* hinge, const AbstractBody* body)
{
    const int i = body == hinge->m_geoms[0]->GetBodyPtr() ? 0 : 1;
    return hinge->GetWorldAnchor(i);
}

bool IsGoodCableHinge(const Hinge* hinge)
{
    if (!hinge->m_allowCable)
        return false;
    const AbstractBody* body0 = hinge->m_geoms[0]->GetBodyPtr();
    const AbstractBody* body1 = hinge->m_geoms[1]->GetBodyPtr();
    return body0 && body1 && body0 != body1;
}

bool MassRatioHolds(const AbstractBody* y, const AbstractBody* x, math::real limit)
{
    // With mass 2 for x and 10 for y, r is 2 * 0.1 = 0.2, which is flipped to 5 before the
    // comparison, so it does not matter which of the two is heavier. Two infinite masses give
    // infinity times zero, a NaN that fails the final test.
    math::real r = CableMass(x) * InverseMass(y);
    if (r < 1)
        r = 1 / r;
    return r <= limit;
}

// Shorten has to come first, because m_arcLengths and m_bodyAnchors are filled in parallel with
// the final m_hinges and m_bodies. The bodies are not told about the cable here; that is left to
// Activate, so a constructor that throws leaves their m_cable as it was.
Cable::Cable(const AbstractBodyList& bodies, const HingeList& hinges)
    : m_isGood(true), m_bodies(bodies), m_hinges(hinges), m_lineActive(false), m_lineTarget(0),
      m_lineMass(0), m_lineImpulse(0), m_lineAccImpulse(0), m_lineRegularization(0)
{
    // clang-format off
    CODE_ASSERT(m_bodies.size() >= 3);
    CODE_ASSERT(m_hinges.size() >= 2);
    CODE_ASSERT(m_hinges.size()+1 == m_bodies.size());
    // clang-format on
    Shorten();
    CheckChain();
    MeasureChain();
}

Cable::~Cable()
{
    // Without this, inner bodies would keep an m_cable that points at a destroyed cable.
    Detach();
}

// A chain that starts or ends by going over one hinge and back loses that detour.
void Cable::Shorten()
{
    // Bodies A, B, A, C over hinges h, h, g become B, A, C over h, g. One body and one hinge go
    // together, which keeps the body count one above the hinge count.
    if (m_hinges[0] == m_hinges[1])
    {
        m_bodies.erase(m_bodies.begin());
        m_hinges.erase(m_hinges.begin());
    }
    // clang-format off
    CODE_ASSERT(m_hinges.size()>1);
    // clang-format on
    if (m_hinges[m_hinges.size() - 2] == m_hinges.back())
    {
        m_bodies.pop_back();
        m_hinges.pop_back();
    }
    // Both ends can be trimmed in one call: bodies A, B, A, B over h, h, h shrink to two bodies
    // and a single hinge, which has no inner link left to constrain.
    if (m_bodies.size() < 3)
    {
        logging::Log(logging::LOG_WARNING, "Shortened cable too much");
        THROW(std::runtime_error, "Shortened cable too much");
    }
    // clang-format off
    CODE_ASSERT(m_hinges.size() >= 2);
    CODE_ASSERT(m_hinges[0] != m_hinges[1]);
    CODE_ASSERT(m_hinges[m_hinges.size()-2] != m_hinges[m_hinges.size()-1]);
    // clang-format on
}

void Cable::CheckChain()
{
    for (size_t k = 0; k < m_hinges.size(); ++k)
    {
        const Hinge& hinge = *m_hinges[k];
        // The hinge must lead from body k to body k + 1 and back, since the anchor look-ups and
        // rest lengths rely on this pairing of indices.
        if (hinge.GetOtherBody(m_bodies[k].Get()) != m_bodies[k + 1].Get() ||
            hinge.GetOtherBody(m_bodies[k + 1].Get()) != m_bodies[k].Get())
            THROW(BadCoderException, "Bad hinge in cable");
    }
    // Only inner bodies have to be distinct. The two ends may be the same body, which makes a
    // loop, or may be one of the inner links, which CloseLine deals with.
    for (size_t i = 1; i + 1 < m_bodies.size(); ++i)
    {
        AbstractBody* body = m_bodies[i].Get();
        if (m_innerBodySet.find(body) != m_innerBodySet.end())
            THROW(BadCoderException, "Duplicate bodies in cable");
        m_innerBodySet.insert(body);
    }
}

// The rest lengths along the chain and each body's hinge points in its own frame, as they are
// at construction.
void Cable::MeasureChain()
{
    // Entry k is the distance along the chain from hinge 0 to hinge k: links of length 2 and 3
    // give 0, 2, 5. Both anchors of a length are taken on the same link, so a gap that has opened
    // inside a hinge does not count, and the end bodies add nothing.
    m_arcLengths.push_back(0);
    for (size_t k = 1; k < m_hinges.size(); ++k)
    {
        const AbstractBodyPtr& link = m_bodies[k];
        const math::real length =
            (GetHingeAnchor(m_hinges[k - 1], link) - GetHingeAnchor(m_hinges[k], link)).Length();
        m_arcLengths.push_back(m_arcLengths.back() + length);
    }
    // The first body has no previous hinge and the last no next one. Those anchors stay NaN, so
    // that using one by mistake spreads NaN instead of passing for a real position.
    const math::Vec2 none(math::NaN(), math::NaN());
    for (size_t i = 0; i < m_bodies.size(); ++i)
        m_bodyAnchors.push_back(BodyAnchors{none, none});
    for (size_t k = 0; k < m_hinges.size(); ++k)
    {
        const AbstractBody& before = *m_bodies[k];
        const AbstractBody& after = *m_bodies[k + 1];
        m_bodyAnchors[k].next = math::TransformPoint(before.m_inverseTransform,
                                                     GetHingeAnchor(m_hinges[k].Get(), &before));
        m_bodyAnchors[k + 1].previous = math::TransformPoint(
            after.m_inverseTransform, GetHingeAnchor(m_hinges[k].Get(), &after));
    }
}

void Cable::Activate()
{
    CODE_ASSERT(m_bodies.size() >= 3);
    // The ends are left out: a body has room for one cable only as an inner link, but may be the
    // end of several.
    for (size_t i = 1; i + 1 < m_bodies.size(); ++i)
        m_bodies[i]->m_cable = this;
}

bool Cable::IsGood() const
{
    const util::ProfileScope scope("Cable::IsGood()");
    const WorldMembership* world = WorldMembership::Get();
    // With no current world, the first body already fails the test.
    for (const AbstractBodyPtr& body : m_bodies)
        if (!world || !world->HasBody(body))
            return false;
    for (size_t k = 0; k < m_hinges.size(); ++k)
    {
        const HingePtr& hinge = m_hinges[k];
        if (!world || !world->HasConstraint(hinge) || !hinge->m_allowCable)
            return false;
        // A hinge that is still in the world must also still join this very pair of bodies; which
        // shape comes first does not matter.
        const AbstractBody* body0 = hinge->m_geoms[0]->GetBodyPtr();
        const AbstractBody* body1 = hinge->m_geoms[1]->GetBodyPtr();
        const AbstractBody* a = m_bodies[k].Get();
        const AbstractBody* b = m_bodies[k + 1].Get();
        if (!((body0 == a && body1 == b) || (body0 == b && body1 == a)))
            return false;
    }
    const math::real limit = g_worldSettings.cableMaxMassRatio;
    // Starting at 2 compares inner bodies with each other only: five bodies give the pairs 1-2 and
    // 2-3. The ends are exempt, so a cable may hang from a static or much heavier body.
    for (size_t i = 2; i + 1 < m_bodies.size(); ++i)
        if (!MassRatioHolds(m_bodies[i].Get(), m_bodies[i - 1].Get(), limit))
            return false;
    return m_isGood;
}

void Cable::GetBodies(util::VectorPOD<AbstractBody*>& bodies) const
{
    // A body that carries several points is listed once for each of them.
    for (const ExternalBodyInfo& point : m_externalBodies)
        bodies.push_back(point.body);
}

void Cable::CalcPosition()
{
    // A detached cable has no hinges; returning keeps its last position and avoids dividing by
    // zero.
    if (m_hinges.empty())
        return;
    math::Vec2 sum(0, 0);
    for (const HingePtr& hinge : m_hinges)
        sum += math::Lerp(hinge->GetWorldAnchor(0), hinge->GetWorldAnchor(1), 0.5f);
    m_position = sum / math::real(m_hinges.size());
}

// A cable that never joined, or was refused, leaves the links of other cables alone.
void Cable::Detach()
{
    // Has to run before m_bodies is cleared. On a second call the list is empty and the loop does
    // nothing, so the destructor may follow an explicit Detach.
    for (size_t i = 1; i + 1 < m_bodies.size(); ++i)
        if (m_bodies[i]->m_cable == this)
            m_bodies[i]->m_cable = nullptr;
    m_isGood = false;
    m_bodies.clear();
    m_innerBodySet.clear();
    m_hinges.clear();
    m_lineActive = false;
    m_arcLengths.clear();
    m_bodyAnchors.clear();
    m_externalBodies.clear();
    m_constraintBodies.clear();
    m_distConstraints.clear();
}

bool Cable::SolveInit(const StepContext& step)
{
    if (!IsGood())
    {
        logging::Log(logging::LOG_WARNING, "SolveInit called on a bad cable");
        return false;
    }
    // CalcConstraintBodies only appends, so entries from the previous step have to go here.
    m_constraintBodies.clear();
    m_externalBodies.clear();
    if (!step.cables || (!step.cableDistanceConstraint && !step.cableLineConstraint))
        return false;
    const util::ProfileScope scope("Cable::SolveInit");
    // Stored because CalcImpulse is not handed the step context.
    m_lineRegularization = step.cableCoefficients.regularization;
    AddExternalBodies(step);
    // Must precede the length sum below, as it can remove points from the line.
    Jacobians();

    // With a slack of 0.01 and adaptive slack on, five hinges give 0.05 and s = 1.05, so a chain
    // of rest length 10 may reach 10.5 before the line acts.
    math::real slack = step.cableMaxSlack;
    if (step.cableAdaptiveSlack)
        slack *= math::real(m_hinges.size());
    const math::real s = 1 + slack;
    math::real rest = m_arcLengths.back();
    // A loop is at least as long as the gap between its two end hinges.
    if (m_bodies.front() == m_bodies.back())
        rest = std::max(rest, (GetHingeAnchor(m_hinges.back(), m_bodies.back()) -
                               GetHingeAnchor(m_hinges.front(), m_bodies.front()))
                                  .Length());
    const math::real allowed = rest * s;
    math::real length = 0;
    for (size_t k = 0; k + 1 < m_externalBodies.size(); ++k)
        length += (m_externalBodies[k + 1].position - m_externalBodies[k].position).Length();
    // A NaN length makes this false, which leaves the line out of the step.
    m_lineActive = allowed < length;

    bool closed = false;
    // Comes after the length sum, which still needs both end points that this call may remove.
    CloseLine(closed);
    // Whenever the line sits out here, its accumulated impulse is cleared too. Otherwise the next
    // taut step would warm start from stale tension, and SolveExit would hold that tension against
    // the hinge limits.
    if (!step.cableLineConstraint)
        DropLine();
    else if (!m_lineActive)
        m_lineAccImpulse = 0;
    else
        InitLine(step, length, allowed, closed);
    // Goes last, because the constraints store pointers to the points, and CloseLine may have
    // shifted them by erasing the first.
    InitDistanceConstraints(step, s);
    return m_lineActive || !m_distConstraints.empty();
}

// An end that lies on one of the chain's own inner links closes the line.
void Cable::CloseLine(bool& closed)
{
    // The dropped end is made up for by CalcConstraintBodies, which joins the last remaining point
    // to the first with an extra segment once closed is set.
    if (!m_externalBodies.empty() &&
        m_innerBodySet.find(m_externalBodies[0].body) != m_innerBodySet.end())
    {
        m_externalBodies.erase(m_externalBodies.begin());
        closed = true;
    }
    if (!m_externalBodies.empty() &&
        m_innerBodySet.find(m_externalBodies.back().body) != m_innerBodySet.end())
    {
        m_externalBodies.pop_back();
        closed = true;
    }
}

void Cable::DropLine()
{
    m_lineActive = false;
    m_lineAccImpulse = 0;
}

void Cable::InitLine(const StepContext& step, math::real length, math::real allowed, bool closed)
{
    for (ExternalBodyInfo& point : m_externalBodies)
        point.offset = point.position - point.body->m_pos;
    CalcConstraintBodies(step, closed);
    // Happens when each body on the line is immovable or its pulls cancel out; no impulse could
    // shorten the line then.
    if (m_constraintBodies.empty())
    {
        DropLine();
        return;
    }
    math::real k = 0;
    math::real velocity = 0;
    math::real acceleration = 0;
    for (const ConstraintBodyInfo& entry : m_constraintBodies)
    {
        const AbstractBody& body = *entry.body;
        const math::real im = InverseMass(&body);
        const math::real ii = InverseInertia(&body);
        // k is the inverse mass that a unit line impulse meets. Two bodies of mass 2 pulled
        // straight at each other, without a lever arm, give 0.5 + 0.5 = 1, so the line mass is 1.
        k += im * entry.linear.SqrLength() + ii * entry.angular * entry.angular;
        velocity += math::Dot(entry.linear, body.m_vel) + entry.angular * body.m_angVel;
        acceleration +=
            im * math::Dot(entry.linear, body.m_force) + ii * entry.angular * body.m_torque;
    }
    // Guards the division below against an enormous or infinite line mass.
    if (std::fabs(k) < 1e-11f)
    {
        DropLine();
        return;
    }
    const SolverCoefficients& c = step.cableCoefficients;
    m_lineMass = 1 / k;
    // The entries point toward the neighbours, so a positive velocity means the line is already
    // shortening and lowers the target. An excess of 0.3 with c.distance 10 asks for 3; shortening
    // at 1 with c.velocity 1 and no acceleration leaves 2.
    m_lineTarget =
        c.distance * (length - allowed) - c.velocity * velocity - c.acceleration * acceleration;
    // Scales last step's impulse and applies it before the first iteration. The scaled value stays
    // in m_lineAccImpulse, so the clamp in CalcImpulse works on what the bodies really received. A
    // non-finite or negligible impulse is discarded.
    if (step.warmStart && math::IsFinite(m_lineAccImpulse) && std::fabs(m_lineAccImpulse) >= kShort)
    {
        m_lineAccImpulse *= step.warmStartFactor;
        ApplyLineImpulse(m_lineAccImpulse);
    }
    else
        m_lineAccImpulse = 0;
}

// From the first hinge over the links that touch something outside the chain (and every
// "cableSafetyDistance"-th free link) to the last hinge.
void Cable::AddExternalBodies(const StepContext& step)
{
    const util::ProfileScope scope("Cable::AddExternalBodies");
    m_externalBodies.clear();
    const size_t n = m_bodies.size();
    // Both ends join the line whatever they touch. Points are added in chain order, so linkIndex
    // and arcLength do not decrease along the array.
    m_externalBodies.push_back(
        MakePoint(m_bodies[0].Get(), 0, GetHingeAnchor(m_hinges[0], m_bodies[0]), 0));
    for (size_t i = 1; i + 1 < n; ++i)
        AddTouchPoint(step, i);
    m_externalBodies.push_back(MakePoint(m_bodies[n - 1].Get(), n - 1,
                                         GetHingeAnchor(m_hinges.back(), m_bodies[n - 1]),
                                         m_arcLengths.back()));
}

// The point of inner link i: where the heaviest body outside the chain touches it, projected
// onto the link's hinge line.
void Cable::AddTouchPoint(const StepContext& step, size_t i)
{
    AbstractBody* link = m_bodies[i].Get();
    // Two attached hinges are the chain's own, so only a third hinge or a contact can connect the
    // link to something outside.
    if (link->m_attachedHinges.size() < 3 && link->m_touchingContacts.empty())
    {
        const int every = step.cableSafetyDistance;
        // A spacing of 4 takes free links 4, 8 and so on; zero or a negative spacing takes none.
        if (every <= 0 || i % size_t(every) != 0)
            return;
        // The point lies midway between the link's two hinges, and its arc length midway between
        // theirs: hinges at 2 and 5 put it at 3.5.
        const BodyAnchors& anchors = m_bodyAnchors[i];
        const math::Vec2 local = math::Lerp(anchors.previous, anchors.next, 0.5f);
        m_externalBodies.push_back(
            MakePoint(link, i, math::TransformPoint(link->m_transform, local),
                      math::Lerp(m_arcLengths[i - 1], m_arcLengths[i], 0.5f)));
        return;
    }
    AbstractBody* touching = nullptr;
    math::Vec2 contactPoint(0, 0);
    math::Vec2 normal(0, 0);
    const auto heavierOutside = [&](AbstractBody* other)
    {
        // The strict comparison keeps the first of equally heavy bodies. Hinges are scanned before
        // contacts, so a hinge wins a tie, and the first static body found cannot be displaced.
        return other && m_innerBodySet.find(other) == m_innerBodySet.end() &&
               (!touching || CableMass(other) > CableMass(touching));
    };
    for (Hinge* hinge : link->m_attachedHinges)
    {
        if (hinge == m_hinges[i - 1].Get() || hinge == m_hinges[i].Get())
            continue;
        AbstractBody* other = hinge->GetOtherBody(link);
        if (!heavierOutside(other))
            continue;
        touching = other;
        contactPoint = GetHingeAnchor(hinge, link);
        // A hinge has no side to press on. With a zero normal, Jacobians keeps the point whatever
        // way the line pulls, and InitDistanceConstraints may use it.
        normal = math::Vec2(0, 0);
    }
    for (Contact* contact : link->m_touchingContacts)
    {
        const bool first = contact->m_bodyA != link;
        AbstractBody* other = first ? contact->m_bodyA : contact->m_bodyB;
        if (!heavierOutside(other))
            continue;
        touching = other;
        contactPoint = contact->m_point;
        // Flipped when the link is body B, so that in both cases the normal runs from the link to
        // the touching body, as the test in Jacobians expects.
        normal = first ? -contact->m_normal : contact->m_normal;
    }
    if (!touching)
        return;

    const math::Vec2 p0 = GetHingeAnchor(m_hinges[i - 1].Get(), link);
    const math::Vec2 p1 = GetHingeAnchor(m_hinges[i].Get(), link);
    const math::Vec2 along = p1 - p0;
    // For anchors (0,0) and (4,0) and a contact at (1,1), t is 4 / 16 = 0.25; with arc lengths 2
    // and 6 at the hinges, the point gets 0.75 * 2 + 0.25 * 6 = 3.
    math::real t = math::Dot(contactPoint - p0, along) / along.SqrLength();
    // Clamping keeps a contact beyond a hinge on the link. Coinciding anchors make t NaN, and the
    // point then falls on p0.
    t = t == t ? std::min(std::max(t, math::real(0)), math::real(1)) : 0;
    AbstractBody* carrier;
    // The carrier is the body that will feel the line's pull at this point: the heavier of the
    // two, with a tie going to the touching body, or a fixed side chosen by the step setting.
    if (step.cableLineSmartChoice)
        carrier = CableMass(link) <= CableMass(touching) ? touching : link;
    else
        carrier = step.cableLineInternalize ? link : touching;
    ExternalBodyInfo point =
        MakePoint(carrier, i, p0 + t * along, (1 - t) * m_arcLengths[i - 1] + t * m_arcLengths[i]);
    point.normal = normal;
    m_externalBodies.push_back(point);
}

// Sums the unit vectors toward each point's neighbours, then drops the contact points the
// line pulls away from, as if they had never been there.
void Cable::Jacobians()
{
    const util::ProfileScope scope("Jacobians");
    util::VectorPOD<ExternalBodyInfo>& p = m_externalBodies;
    for (ExternalBodyInfo& point : p)
        point.lineDirection = math::Vec2(0, 0);
    for (size_t k = 0; k + 1 < p.size(); ++k)
    {
        const math::Vec2 u = Unit(p[k + 1].position - p[k].position);
        // On a straight stretch the two unit vectors at a point cancel; at a bend their sum points
        // to the inside of the bend.
        p[k].lineDirection += u;
        p[k + 1].lineDirection -= u;
    }
    size_t k = 1;
    while (k + 1 < p.size())
    {
        // For points (0,0), (1,1), (2,0) the middle direction is about (0,-1.41). A body below,
        // with normal (0,-1), gives 1.41: the line wraps it and the point stays. A body above,
        // with normal (0,1), gives -1.41, and the point is dropped.
        const math::real facing = math::Dot(p[k].normal, p[k].lineDirection);
        if (facing >= 0 || facing != facing)
        {
            ++k;
            continue;
        }
        // Takes the two old segments out of the neighbours' sums while the dropped point's
        // position is still at hand; after the erase, the segment that bridges the gap is added.
        p[k - 1].lineDirection -= Unit(p[k].position - p[k - 1].position);
        p[k + 1].lineDirection += Unit(p[k + 1].position - p[k].position);
        p.erase(p.begin() + k);
        const math::Vec2 u = Unit(p[k].position - p[k - 1].position);
        p[k - 1].lineDirection += u;
        p[k].lineDirection -= u;
        // The previous point's direction has just changed, so it may fail the test now and is
        // looked at again. At k = 1 the previous point is the line's end, which is not up for
        // removal.
        if (k >= 2)
            --k;
    }
}

// One Jacobian entry per distinct movable body, pulling each point toward both neighbours.
void Cable::CalcConstraintBodies(const StepContext& step, bool closed)
{
    const util::ProfileScope scope("CalcConstraintBodies");
    const util::VectorPOD<ExternalBodyInfo>& p = m_externalBodies;
    const size_t m = p.size();
    util::HashMap_Closed<AbstractBody*, size_t> entries;
    for (size_t i = 0; i < m; ++i)
    {
        AbstractBody* body = p[i].body;
        auto found = entries.find(body);
        // A body carrying several points gets a single entry that sums their pulls. The stored
        // indices hold throughout this loop, since it only appends.
        if (found == entries.end())
        {
            found = entries.insert(body, m_constraintBodies.size());
            m_constraintBodies.push_back(ConstraintBodyInfo{body, math::Vec2(0, 0), 0});
        }
        ConstraintBodyInfo& entry = m_constraintBodies[found->second];
        const math::Vec2& r = p[i].offset;
        // On a closed line the segment from the last point to the first serves as the way back for
        // the first and the way ahead for the last. On an open line it is zero, and each end is
        // pulled from one side only.
        const math::Vec2 wrap = closed ? Unit(p[0].position - p[m - 1].position) : math::Vec2(0, 0);
        const math::Vec2 back = i > 0 ? Unit(p[i].position - p[i - 1].position) : wrap;
        const math::Vec2 ahead = i + 1 < m ? Unit(p[i + 1].position - p[i].position) : wrap;
        entry.linear += ahead - back;
        entry.angular += math::Cross(r, ahead) - math::Cross(r, back);
    }
    // Scaling the entries before InitLine sums k carries the factor into the line mass: halving
    // the entries of a closed line quarters k.
    math::real scale = step.cableJacobianScale;
    if (closed)
        scale /= 2;
    if (scale != 1)
        for (ConstraintBodyInfo& entry : m_constraintBodies)
        {
            entry.linear *= scale;
            entry.angular *= scale;
        }
    size_t i = 0;
    while (i < m_constraintBodies.size())
    {
        const ConstraintBodyInfo& entry = m_constraintBodies[i];
        const math::real size = std::sqrt(entry.linear.SqrLength() + entry.angular * entry.angular);
        // Pulls that cancel, as on a straight stretch, leave nothing to solve for, and an
        // immovable body cannot respond. The last entry fills the hole and is tested next, which
        // is why i stays put; the order of entries has no meaning.
        if (size < kShort || IsImmovable(entry.body))
        {
            m_constraintBodies[i] = m_constraintBodies.back();
            m_constraintBodies.pop_back();
        }
        else
            ++i;
    }
}

// Between line points that are not contact points, skipping neighbouring links of the chain,
// which their hinge already holds together.
void Cable::InitDistanceConstraints(const StepContext& step, math::real slack)
{
    m_distConstraints.clear();
    if (m_externalBodies.size() <= 2 || !step.cableDistanceConstraint)
        return;
    const util::ProfileScope scope("DistConstraints");
    ExternalBodyInfo* first = &m_externalBodies[0];
    ExternalBodyInfo* last = &m_externalBodies.back();
    ExternalBodyInfo* anchor = first;
    for (ExternalBodyInfo* q = first + 1; q <= last; ++q)
    {
        if (!IsZero(q->normal))
            continue;
        // If no point in between qualified, a constraint from end to end would merely span the
        // whole line again.
        if (q == last && anchor == first)
            continue;
        const bool ownLinks = anchor->body == m_bodies[anchor->linkIndex].Get() &&
                              q->body == m_bodies[q->linkIndex].Get();
        // The larger index comes first because size_t would wrap below zero.
        const size_t gap = q->linkIndex > anchor->linkIndex ? q->linkIndex - anchor->linkIndex
                                                            : anchor->linkIndex - q->linkIndex;
        // The anchor stays where it is: with own points on links 0, 1 and 3 of a longer line, 0-1
        // is skipped and 0-3 is tried next.
        if (ownLinks && gap == 1)
            continue;
        AddDistanceConstraint(step.cableCoefficients, anchor, q, slack);
        // Moves on even if AddDistanceConstraint turned the pair down, so spans do not overlap.
        anchor = q;
    }
}

// Only for a pair that has reached its limit: the constraint only ever pulls.
void Cable::AddDistanceConstraint(const SolverCoefficients& c, ExternalBodyInfo* p,
                                  ExternalBodyInfo* q, math::real slack)
{
    // One impulse and its opposite on the same body along the same line would cancel.
    if (p->body == q->body)
        return;
    const util::ProfileScope scope("AddDistanceConstraint");
    const AbstractBody& a = *p->body;
    const AbstractBody& b = *q->body;
    const math::Vec2 rA = p->position - a.m_pos;
    const math::Vec2 rB = q->position - b.m_pos;
    const math::Vec2 d = q->position - p->position;
    math::real length = d.Length();
    math::Vec2 direction(0, 0);
    if (std::fabs(length) < kShort)
        length = 0;
    else
        direction = d / length;
    const math::real arc = q->arcLength - p->arcLength;
    if (arc < 0.001f)
        return;
    // The slack argument is the factor 1 + slack, not the slack itself. An arc of 4 with 1.05
    // gives a limit of 4.2: points 4.1 apart get no constraint, points 4.5 apart get one with an
    // excess of 0.3.
    const math::real limit = arc * slack;
    if (limit > length)
        return;
    const math::real imA = InverseMass(&a);
    const math::real imB = InverseMass(&b);
    const math::real iiA = InverseInertia(&a);
    const math::real iiB = InverseInertia(&b);
    const math::real mass = EffectiveMass(&a, &b, rA, rB, direction);
    // A non-finite mass would carry over into the target and from there into both bodies'
    // velocities.
    if (!math::IsFinite(mass))
        return;
    const math::Vec2 velocity =
        PointVelocity(b.m_vel, b.m_angVel, rB) - PointVelocity(a.m_vel, a.m_angVel, rA);
    const math::Vec2 acceleration = PointVelocity(imB * b.m_force, iiB * b.m_torque, rB) -
                                    PointVelocity(imA * a.m_force, iiA * a.m_torque, rA);
    // Unlike m_lineTarget, this is already an impulse, since the softened mass is multiplied in.
    // An excess of 0.3 with c.distance 10 and a softened mass of 2, at rest, gives -6; negative
    // pulls the second body toward the first.
    const math::real target =
        (-c.distance * (length - limit) - c.velocity * math::Dot(direction, velocity) -
         c.acceleration * math::Dot(direction, acceleration)) *
        Softened(mass, c.regularization);
    DistConstraint constraint;
    constraint.pointA = p;
    constraint.pointB = q;
    constraint.bodyA = p->body;
    constraint.bodyB = q->body;
    constraint.offsetA = rA;
    constraint.offsetB = rB;
    constraint.worldA = p->position;
    constraint.worldB = q->position;
    constraint.direction = direction;
    constraint.mass = mass;
    constraint.target = target;
    constraint.impulse = 0;
    constraint.accImpulse = 0;
    m_distConstraints.push_back(constraint);
}

void Cable::CalcImpulse(int, int)
{
    // The reset keeps ApplyImpulse from applying an old impulse while the line is inactive.
    m_lineImpulse = 0;
    if (m_lineActive)
    {
        math::real x = m_lineTarget - m_lineRegularization * m_lineAccImpulse;
        for (const ConstraintBodyInfo& entry : m_constraintBodies)
        {
            const AbstractBody& body = *entry.body;
            if (!IsImmovable(&body))
                x -=
                    math::Dot(entry.linear, body.m_velChange) + entry.angular * body.m_angVelChange;
        }
        const math::real total = m_lineAccImpulse + x * m_lineMass;
        // Clamping the total instead of the single impulse lets an iteration take back earlier
        // pull: with 5 accumulated and a correction of -7, the total becomes 0 and the impulse -5.
        m_lineImpulse = (total > 0 ? total : 0) - m_lineAccImpulse;
    }
    m_error = m_lineImpulse * m_lineImpulse;
    // Nothing is applied until ApplyImpulse, so the line and these constraints all see the same
    // velocity changes and their order here does not matter.
    for (DistConstraint& constraint : m_distConstraints)
    {
        constraint.CalcImpulse();
        m_error += constraint.impulse * constraint.impulse;
    }
}

void Cable::DistConstraint::CalcImpulse()
{
    const math::real w =
        math::Dot(direction, PointVelocity(bodyB->m_velChange, bodyB->m_angVelChange, offsetB) -
                                 PointVelocity(bodyA->m_velChange, bodyA->m_angVelChange, offsetA));
    // With target -6 and mass 2, an accumulated -4 and w = -1 give a total of -8 and an impulse of
    // -4. Once w reaches -3 the target is met and the impulse is 0. The upper bound of zero keeps
    // the constraint from pushing.
    const math::real total = std::min(accImpulse + target - mass * w, math::real(0));
    impulse = total - accImpulse;
}

void Cable::ApplyImpulse()
{
    // A NaN counts as an impulse.
    if (m_lineImpulse != 0)
    {
        // Relaxed before it is applied and accumulated, so that the accumulated value matches what
        // the bodies received.
        m_lineImpulse *= m_relaxation;
        ApplyLineImpulse(m_lineImpulse);
        m_lineAccImpulse += m_lineImpulse;
    }
    for (DistConstraint& constraint : m_distConstraints)
        constraint.ApplyImpulse(m_relaxation);
}

void Cable::DistConstraint::ApplyImpulse(math::real relaxation)
{
    impulse *= relaxation;
    const math::Vec2 p = impulse * direction;
    // The bodies get opposite impulses. A negative one draws them together; a positive one only
    // gives back part of an earlier pull.
    bodyA->m_velChange -= InverseMass(bodyA) * p;
    bodyA->m_angVelChange -= InverseInertia(bodyA) * math::Cross(offsetA, p);
    bodyB->m_velChange += InverseMass(bodyB) * p;
    bodyB->m_angVelChange += InverseInertia(bodyB) * math::Cross(offsetB, p);
    accImpulse += impulse;
}

void Cable::ApplyLineImpulse(math::real impulse)
{
    // Serves the warm start and the iterations alike. The impulse acts as the tension of the whole
    // line, and each entry turns it into that body's share of linear and angular change.
    for (const ConstraintBodyInfo& entry : m_constraintBodies)
    {
        AbstractBody& body = *entry.body;
        body.m_velChange += InverseMass(&body) * impulse * entry.linear;
        body.m_angVelChange += InverseInertia(&body) * impulse * entry.angular;
    }
}

// A hinge that broke inside a distance constraint's span ends the cable; otherwise the line's
// tension breaks the hinges whose limit it passed.
void Cable::SolveExit()
{
    const util::ProfileScope scope("Cable::SolveExit()");
    bool broken = false;
    for (const DistConstraint& constraint : m_distConstraints)
        for (size_t k = constraint.pointA->linkIndex; k < constraint.pointB->linkIndex; ++k)
            if (m_hinges[k]->m_broken)
            {
                broken = true;
                break;
            }
    if (broken)
    {
        m_isGood = false;
        return;
    }
    for (const HingePtr& hinge : m_hinges)
    {
        // The same tension is tested against the hinges in chain order, and the first broken one
        // ends the loop, so a call breaks at most one. A tension of 6 against limits 8, 5, 5
        // breaks the second hinge only.
        if (m_lineAccImpulse > hinge->m_impulseLimit)
            hinge->m_broken = true;
        if (hinge->m_broken)
        {
            m_isGood = false;
            return;
        }
    }
}

} // namespace physics
