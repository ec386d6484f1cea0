/*
 * Lays a chain of hinged links along a left-button drag and, in UseAsChain, turns a group of
 * entities into a template for such links. OnDrag, the release of Shift and OnDragEnd all feed
 * ExtendTo, which lays as many whole links as fit between m_lastPoint and the target, as circles
 * or through m_template. m_lastPoint advances with each link, and m_lastHinge is the open end to
 * which the next link is attached. OnDragEnd fastens that end through SettleEnd; Cancel, which is
 * also the normal finish, then records the undo step and drops the stroke's references.
 */
#include "app/tools/ChainTool.h"

#include "app/base/Defaults.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/DrawLine.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Chain.h"
#include "app/scene/ChainTemplate.h"
#include "app/scene/Grid.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Circle.h"
#include "physics/body/WorldGeom.h"

#include <cmath>

namespace app
{

namespace
{

const int kEscape = 27;
// The generic shift key code, which follows the release of either side.
const int kGenericShiftKey = 325;
// Lengths below this count as zero, which keeps divisions by a distance away from tiny values.
const math::real kZeroLength = math::real(1e-7);

// The tool's lengths follow the screen centimetre of the moment a run of links is laid.
struct LinkSizes
{
    math::real spacing;
    math::real radius;
    math::real hinge;
};

// The radius is half the spacing, so neighbouring circles just touch. With a screen centimetre of
// 0.1 the spacing is 0.08, the radius 0.04 and the hinge size 0.03.
LinkSizes ReadLinkSizes()
{
    const math::real spacing = math::real(0.8) * GetShell().GetCentimeter();
    return LinkSizes{spacing, spacing / 2, spacing * math::real(0.5 * 0.75)};
}

math::Vec2 Direction(const math::Vec2& from, const math::Vec2& to)
{
    const math::Vec2 d = to - from;
    const math::real length = d.Length();
    return length < kZeroLength ? math::Vec2(0, 0) : d / length;
}

math::real AngleOf(const math::Vec2& v)
{
    return v.x == 0 && v.y == 0 ? 0 : std::atan2(v.y, v.x);
}

physics::GeomPtr GeomAt(const math::Vec2& point)
{
    return Scene::GetInstance()->GetGeomAt(point, math::REAL_INFINITY);
}

bool IsWorld(const physics::GeomPtr& geom)
{
    return geom.Get() == physics::Simulation::GetInstance()->GetWorldGeom().Get();
}

// Needed after a hinge's ends are changed: the world position is refreshed from the ends before
// the hinge is connected again.
void Reattach(HingeEntity& hinge)
{
    hinge.UpdateWorldPos();
    hinge.Reconnect();
}

// The geometries of every geometry entity of the group, and its hinges that hold exactly one
// of them: the hinges to the outside.
struct LinkTest
{
    // Two passes, because the set of geometries must be complete before a hinge can be judged. A
    // hinge between two shapes of the group has both ends held and does not count as outer; one
    // from a shape to the background does.
    explicit LinkTest(const Group& group)
    {
        for (const EntityPtr& entity : group.m_entities)
            if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
                geoms.insert(shape->GetGeom());
        for (const EntityPtr& entity : group.m_entities)
            if (HingeEntity* hinge = dynamic_cast<HingeEntity*>(entity.Get()))
                if (Holds(hinge->m_geoms[0]) != Holds(hinge->m_geoms[1]))
                    outer.push_back(HingeEntityPtr(hinge));
    }
    bool Holds(const physics::GeomPtr& geom) const { return geoms.find(geom) != geoms.end(); }
    // The end of an outer hinge on the group's own shape.
    int InnerEnd(const HingeEntity& hinge) const { return Holds(hinge.m_geoms[0]) ? 0 : 1; }
    math::Vec2 InnerAnchor(const HingeEntity& hinge) const
    {
        const int end = InnerEnd(hinge);
        return math::TransformPoint(hinge.m_geoms[end]->GetWorldTransform(), hinge.m_localPos[end]);
    }
    // Two outer hinges whose inner anchors lie apart: the template divides by their distance.
    bool Passes() const
    {
        // The size is tested first, since the distance reads both elements.
        return outer.size() == 2 &&
               (InnerAnchor(*outer[1]) - InnerAnchor(*outer[0])).Length() >= kZeroLength;
    }

    physics::GeomSet geoms;
    std::vector<HingeEntityPtr> outer;
};

} // namespace

ChainTool::ChainTool() : m_startFixed(false), m_lastPoint(0, 0) {}

ChainTool::~ChainTool() = default;

void ChainTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event))
        return;
    SetDrag(true);
    m_lastPoint = GetShell().GetGrid().Snap(WorldPoint(event.position));
    m_startGeom = GeomAt(m_lastPoint);
    // A start on the background is settled at once; on a body it stays open until SettleStart
    // finds where the drag leaves that body.
    m_startFixed = IsWorld(m_startGeom);
    m_firstHinge = HingeEntityPtr();
    m_firstLinkGeom = physics::GeomPtr();
    m_linkColor = GetShell().GetNewColor();
    m_hingeColor = GetShell().GetNewColor();
    m_chain = util::SharedPtr<Chain>(new Chain());
    m_lastHinge = HingeEntityPtr();
    event.SetHandled(true);
}

// Shift holds the chain still; its release lays the straight run (OnKey).
void ChainTool::OnDrag(const input::DragEvent& event)
{
    if (event.key != input::Key::MOUSE_LEFT || !IsDragging() || event.shift)
        return;
    ExtendTo(WorldPoint(event.position));
    event.SetHandled(true);
}

void ChainTool::ExtendTo(math::Vec2 target)
{
    target = GetShell().GetGrid().Snap(target);
    if (!m_template)
    {
        AddDefaultLinks(target);
        return;
    }
    if (SettleStart(target))
        AddTemplateLinks(target);
}

// Returns true once the chain has a fixed starting point; until then no link may be laid.
bool ChainTool::SettleStart(const math::Vec2& target)
{
    if (m_startFixed)
        return true;
    // t is the fraction of the way to the target at which the body's outline is crossed. Dragging
    // from the centre of a circle of radius 1 to a point 4 away gives 0.25, so the chain starts on
    // the rim. Without a crossing the start simply follows the pointer.
    const math::real t = m_startGeom->IntersectSegment(m_lastPoint, target);
    if (!std::isfinite(t))
    {
        m_lastPoint = target;
        return false;
    }
    m_lastPoint = m_lastPoint + (target - m_lastPoint) * t;
    m_startFixed = true;
    return true;
}

void ChainTool::AddDefaultLinks(math::Vec2 target)
{
    if (!SettleStart(target))
        return;
    const LinkSizes sizes = ReadLinkSizes();
    const math::real density = physics::Simulation::GetInstance()->m_defaultBodyDensity.Get() *
                               GetSettings().GetChainDensityFactor();
    Scene& scene = *Scene::GetInstance();
    // Only whole links are laid and the rest waits for the next call: with a spacing of 0.8 and a
    // target 2 away, two links are laid and 0.4 remains.
    while ((target - m_lastPoint).Length() >= sizes.spacing)
    {
        // Taken just before the stroke first changes the scene, so a drag too short for a link
        // leaves no undo step.
        if (!m_snapshot)
            m_snapshot = SnapshotPtr(new Snapshot);
        const math::Vec2 dir = Direction(m_lastPoint, target);
        // The centre lies one radius ahead, so the circle's rear point falls on m_lastPoint and
        // its front point where the next link begins.
        const util::SharedPtr<physics::Circle> circle(
            new physics::Circle(sizes.radius, m_lastPoint + dir * sizes.radius));
        circle->SetDensity(density);
        // Turning the circle along the run makes the local point (-radius, 0) its rear, which the
        // hinge anchor below relies on.
        circle->SetAngle(AngleOf(target - m_lastPoint));
        if (Defaults::GetInstance()->GetGlueToWorld())
            physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(circle);
        const math::Vec2 back(-sizes.radius, 0);
        // The first link gets a hinge of its own to the start geometry. Later links take over the
        // far end of the previous link's end hinge, so neighbours share one hinge.
        if (!m_lastHinge)
        {
            const HingeEntityPtr first(new HingeEntity(sizes.hinge));
            first->SetEnd(0, m_startGeom, m_lastPoint);
            first->m_geoms[1] = circle;
            first->m_localPos[1] = back;
            Reattach(*first);
            AddChainHinge(first);
            m_firstLinkGeom = circle;
            m_firstHinge = first;
        }
        else
        {
            m_lastHinge->m_geoms[1] = circle;
            m_lastHinge->m_localPos[1] = back;
            Reattach(*m_lastHinge);
        }
        const util::SharedPtr<CircleEntity> link(new CircleEntity(circle));
        link->SetDrawCake(false);
        link->SetColor(m_linkColor);
        // Adding at the current size appends, so the record alternates hinge, link, hinge and ends
        // with the open hinge.
        m_chain->AddEntity(m_chain->GetSize(), link);
        scene.AddEntity(link);
        const physics::GeomPtr under = GeomAt(target);
        m_lastPoint = m_lastPoint + dir * sizes.spacing;
        // Joins the link's front to whatever lies under the target for now; the next link or
        // SettleEnd moves end 1 elsewhere.
        const HingeEntityPtr end(new HingeEntity(sizes.hinge));
        end->SetEnd(0, circle, m_lastPoint);
        end->SetEnd(1, under, m_lastPoint);
        Reattach(*end);
        AddChainHinge(end);
        m_lastHinge = end;
    }
}

void ChainTool::AddChainHinge(const HingeEntityPtr& hinge)
{
    hinge->SetColor(m_hingeColor);
    m_chain->AddEntity(m_chain->GetSize(), hinge);
    Scene::GetInstance()->AddEntity(hinge);
}

// The first hinge keeps a new hinge's look and stays out of the chain record; AddLink hands
// its properties on to every later hinge.
void ChainTool::AddTemplateLinks(const math::Vec2& target)
{
    const LinkSizes sizes = ReadLinkSizes();
    while ((target - m_lastPoint).Length() >= sizes.spacing)
    {
        if (!m_snapshot)
            m_snapshot = SnapshotPtr(new Snapshot);
        const math::Vec2 dir = Direction(m_lastPoint, target);
        physics::GeomPtr under;
        if (!m_lastHinge)
        {
            // Both ends start on the geometry under the starting point; AddLink then receives this
            // hinge as the one to hang the first link on.
            m_lastHinge = m_firstHinge = HingeEntityPtr(new HingeEntity(sizes.hinge));
            under = GeomAt(m_lastPoint);
            m_lastHinge->SetEnd(0, under, m_lastPoint);
            m_lastHinge->SetEnd(1, under, m_lastPoint);
            Reattach(*m_lastHinge);
            Scene::GetInstance()->AddEntity(m_lastHinge);
        }
        const math::Vec2 next = m_lastPoint + dir * sizes.spacing;
        m_lastHinge = m_template->AddLink(m_lastHinge, m_lastPoint, next);
        m_lastPoint = next;
        // The end that no longer holds the geometry found under the start is the one on the new
        // link. This relies on running in the same pass that set that geometry.
        if (!m_firstLinkGeom)
            m_firstLinkGeom = m_firstHinge->m_geoms[0] == under ? m_firstHinge->m_geoms[1]
                                                                : m_firstHinge->m_geoms[0];
    }
}

void ChainTool::OnKey(const input::KeyEvent& event)
{
    input::InputListener::OnKey(event);
    if (!IsDragging())
        return;
    if (event.pressed && !event.handled && event.key == kEscape)
    {
        // Escape keeps the links laid so far as an undo step, but skips SettleEnd, so the open
        // hinge stays as it is.
        Cancel();
        event.SetHandled(true);
    }
    else if (!event.pressed && event.key == kGenericShiftKey)
        ExtendTo(GetShell().GetMousePos());
}

void ChainTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || !IsDragging())
        return;
    const math::Vec2 end = GetShell().GetGrid().Snap(WorldPoint(event.position));
    // The order matters: the last stretch is laid first, then its end is fastened, and Cancel
    // comes last because it clears the hinges and geometries that SettleEnd reads.
    ExtendTo(end);
    if (m_lastHinge)
        SettleEnd(end);
    Cancel();
    event.SetHandled(true);
}

// Background to background hangs free; back on the first link closes a loop; anything else
// holds the end at its surface.
void ChainTool::SettleEnd(const math::Vec2& end)
{
    Scene& scene = *Scene::GetInstance();
    const physics::GeomPtr gEnd = GeomAt(end);
    if (gEnd == m_startGeom && IsWorld(m_startGeom))
    {
        // Without its end hinge the chain is held at its start only.
        scene.RemoveEntity(m_lastHinge);
        return;
    }
    if (gEnd == m_firstLinkGeom)
    {
        // The last hinge takes over the spot where the first one held the first link. The first
        // hinge can then go, which closes the loop and frees it from the start geometry.
        m_lastHinge->m_geoms[1] = m_firstLinkGeom;
        m_lastHinge->m_localPos[1] = m_firstHinge->m_localPos[1];
        Reattach(*m_lastHinge);
        scene.RemoveEntity(m_firstHinge);
        return;
    }
    m_lastHinge->SetEnd(1, gEnd, gEnd->ClosestSurfacePoint(end));
    Reattach(*m_lastHinge);
}

void ChainTool::Cancel()
{
    SetDrag(false);
    if (m_snapshot)
    {
        // The member is cleared before the push, so a nested call of Cancel would find no snapshot
        // and could not record the step twice.
        const SnapshotPtr before = m_snapshot;
        m_snapshot = SnapshotPtr();
        Undoer::GetInstance()->PushSnapshot(before, "UndoChain");
    }
    m_chain = util::SharedPtr<Chain>();
    m_startGeom = physics::GeomPtr();
    m_firstHinge = HingeEntityPtr();
    m_firstLinkGeom = physics::GeomPtr();
    m_lastHinge = HingeEntityPtr();
}

void ChainTool::Draw(const DrawInfo&)
{
    if (!IsDragging())
        return;
    math::Vec2List points;
    points.push_back(m_lastPoint);
    const math::Vec2 pointer = GetShell().GetSnappedMousePos();
    if (pointer != m_lastPoint)
        points.push_back(pointer);
    DrawOpenLine(points);
}

// Works on a clone, so the template keeps its own entities and the given group is left as it was.
// Returns null when the group does not have exactly two outer hinges with separate anchors.
util::SharedPtr<ChainTemplate> ChainTool::UseAsChain(GroupPtr group)
{
    EntityMap entityMap;
    GeomMap geomMap;
    const GroupPtr clone = Scene::GetInstance()->CreateClone(group, false, entityMap, geomMap);
    const LinkTest test(*clone);
    if (!test.Passes())
    {
        // The rejected clone is not kept, so its bodies are released here.
        ChainTemplate::ReleaseBodies(*clone);
        return util::SharedPtr<ChainTemplate>();
    }
    const util::SharedPtr<ChainTemplate> link(new ChainTemplate());
    link->m_group = GroupPtr(new Group(util::String()));
    // The two outer hinges stay out of the template; only their anchors, the shapes they sit on
    // and their size are kept.
    for (const EntityPtr& entity : clone->m_entities)
        if (entity != test.outer[0] && entity != test.outer[1])
            link->m_group->Add(entity);
    for (int i = 0; i < 2; ++i)
    {
        const HingeEntity& hinge = *test.outer[i];
        const int end = test.InnerEnd(hinge);
        link->m_linkGeoms[i] = hinge.m_geoms[end];
        link->m_localAnchors[i] = hinge.m_localPos[end];
        link->m_worldAnchors[i] = test.InnerAnchor(hinge);
    }
    // One size serves every joint, so the two are averaged: 0.2 and 0.4 give 0.3.
    link->m_hingeSize = (test.outer[0]->m_size + test.outer[1]->m_size) / 2;
    return link;
}

// Applies the test of UseAsChain to the group itself, without cloning; the group must not be null.
bool ChainTool::CanUseAsChain(GroupPtr group)
{
    return LinkTest(*group).Passes();
}

void ChainTool::ResetTemplate()
{
    // With no template set, ExtendTo goes back to laying circles.
    m_template = util::SharedPtr<ChainTemplate>();
}

} // namespace app
