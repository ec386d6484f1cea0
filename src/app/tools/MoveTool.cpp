/*
 * Drags the picked group with the pointer and throws it on release if the simulation runs.
 * OnDragStart stores the before-state and creates the transformer, OnDrag applies the change in
 * offset and samples the pointer, and OnDragEnd throws and then calls Cancel, which records the
 * undo step. Offsets are measured from m_start and m_center, which stay fixed during the drag, so
 * snapping errors do not add up.
 */
#include "app/tools/MoveTool.h"

#include "app/base/Shell.h"
#include "app/entities/GeomEntity.h"
#include "app/scene/Grid.h"
#include "app/scene/Group.h"
#include "app/scene/Transformer.h"
#include "app/tools/SelectionPick.h"
#include "app/tools/ToolInput.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/water/Particle.h"
#include "util/Time.h"

namespace app
{

namespace
{

const double kHistorySeconds = double(0.15f);
const char* const kUndoMove = "UndoMove";

// The group starts from rest: its bodies and water lose what motion they had.
void StopMotion(const Group& group)
{
    for (const EntityPtr& entity : group.m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (const physics::BodyPtr body = shape->GetBody())
            {
                if (body->m_vel.x != 0 || body->m_vel.y != 0)
                {
                    body->m_vel = math::Vec2(0, 0);
                    body->Refresh();
                }
                if (body->m_angVel != 0)
                {
                    body->m_angVel = 0;
                    body->Refresh();
                }
            }
    for (const physics::ParticlePtr& particle : group.m_particles)
        if (particle->m_vel.x != 0 || particle->m_vel.y != 0)
        {
            particle->m_vel = math::Vec2(0, 0);
            particle->Refresh();
        }
}

// Only what forces could move takes the velocity; angular velocities stay.
void Throw(physics::AbstractBody& body, const math::Vec2& velocity)
{
    // An unchanged velocity is skipped as well, which spares a needless Refresh.
    if (!body.IsMovable() || (body.m_vel.x == velocity.x && body.m_vel.y == velocity.y))
        return;
    body.m_vel = velocity;
    body.Refresh();
}

void Throw(const Group& group, const math::Vec2& velocity)
{
    for (const EntityPtr& entity : group.m_entities)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (const physics::BodyPtr body = shape->GetBody())
                Throw(*body, velocity);
    for (const physics::ParticlePtr& particle : group.m_particles)
        Throw(*particle, velocity);
}

} // namespace

MoveTool::MoveTool() : m_start(0, 0), m_center(0, 0), m_offset(0, 0) {}

MoveTool::~MoveTool() = default;

// A Ctrl drag belongs to the clone tool.
void MoveTool::OnDragStart(const input::DragEvent& event)
{
    if (!IsLeftDrag(event) || event.ctrl)
        return;
    // Takes the point where the button went down, not the present one, so that the group under the
    // press is picked and the first OnDrag makes up the distance since.
    const math::Vec2 p = WorldPoint(event.start);
    const GroupPtr group = PickSelectionGroup(p, event);
    if (!group)
        return;
    m_start = p;
    m_offset = math::Vec2(0, 0);
    // Taken before StopMotion, so that undoing the move also gives back the velocities the group
    // had.
    m_snapshot = util::SharedPtr<Snapshot>(new Snapshot);
    m_history.clear();
    m_history.push_back(PointerSample{util::GetTime(), p});
    m_center = group->CalcRotationCenter();
    StopMotion(*group);
    m_transformer = util::SharedPtr<Transformer>(new Transformer(group, physics::GeomSet()));
    event.SetHandled(true);
    SetDrag(true);
}

void MoveTool::OnDrag(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    const math::Vec2 q = WorldPoint(event.position);
    const double now = util::GetTime();
    m_history.push_back(PointerSample{now, q});
    TrimHistory(now);
    const math::Vec2 offset = CalcOffset(q - m_start, event.shift);
    // The group already stands at m_offset, so only the difference is applied: going from an
    // offset of 2 to one of 3 moves it by 1.
    const math::Vec2 t = offset - m_offset;
    m_offset = offset;
    m_transformer->Apply(math::TMat2D<float>(1, 0, t.x, t.y));
    event.SetHandled(true);
}

// Tries two snaps, the group's centre to the grid and the bare displacement to the grid, and takes
// the one that corrects less. On a grid of whole units with the centre at 0.3, a pull of 0.6 puts
// the centre at 0.9, off by 0.1, while the displacement is off by 0.4; the centre wins and the
// offset is 0.7. A tie goes to the displacement.
math::Vec2 MoveTool::CalcOffset(const math::Vec2& d, bool shift) const
{
    const math::Vec2 pivot = Snap(m_center + d);
    const math::Vec2 a = pivot - m_center;
    const math::Vec2 b = Snap(d);
    const math::Vec2 ea = pivot - (m_center + d);
    const math::Vec2 eb = b - d;
    return LockAxisWithShift(ea.SqrLength() < eb.SqrLength() ? a : b, shift);
}

math::Vec2 MoveTool::Snap(const math::Vec2& point) const
{
    return GetShell().GetGrid().Snap(point);
}

void MoveTool::TrimHistory(double now)
{
    while (!m_history.empty() && m_history.front().time < now - kHistorySeconds)
        m_history.pop_front();
}

// Average velocity over the kept samples: from (0, 0) to (0.5, 0) in 0.1 s gives (5, 0). With
// fewer than two samples, or no time between them, it returns false and leaves velocity unset.
bool MoveTool::CalcReleaseVelocity(math::Vec2& velocity) const
{
    if (m_history.size() < 2)
        return false;
    const PointerSample& oldest = m_history.front();
    const PointerSample& newest = m_history.back();
    if (!(newest.time > oldest.time))
        return false;
    velocity = (newest.position - oldest.position) / float(newest.time - oldest.time);
    return true;
}

void MoveTool::OnDragEnd(const input::DragEvent& event)
{
    if (!IsDragging())
        return;
    // Trimmed once more at release: a pointer held still for longer than the history leaves no
    // samples, and the group is put down without a throw.
    TrimHistory(util::GetTime());
    // Fetched before the transformer is dropped, since the throw still needs the group. The throw
    // comes before Cancel, so that the recorded step includes it.
    const GroupPtr group = m_transformer->GetGroup();
    m_transformer = util::SharedPtr<Transformer>();
    math::Vec2 velocity;
    if (physics::Simulation::GetInstance()->m_running.Get() && CalcReleaseVelocity(velocity))
        Throw(*group, velocity);
    Cancel();
    event.SetHandled(true);
}

// Recorded after the transformer let go, so that the step's after-state is the finished move.
// A drag ended by Escape or a tool switch keeps its displacement, and so it is one step too.
void MoveTool::Cancel()
{
    // Read before the base class ends the drag; without a drag nothing is recorded.
    const bool dragging = IsDragging();
    Tool::Cancel();
    m_transformer = util::SharedPtr<Transformer>();
    m_history.clear();
    const util::SharedPtr<Snapshot> before = m_snapshot;
    m_snapshot = util::SharedPtr<Snapshot>();
    if (dragging && before)
        Undoer::GetInstance()->PushSnapshot(before, kUndoMove);
}

GroupPtr MoveTool::GetActiveGroup() const
{
    return m_transformer ? m_transformer->GetGroup() : GroupPtr();
}

} // namespace app
