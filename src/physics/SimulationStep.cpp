#include "physics/EventManager.h"
#include "physics/IntegratePositionWork.h"
#include "physics/Simulation.h"
#include "physics/collision/BroadPhase.h"
#include "physics/water/SPH.h"
#include "threads/PhaseWork.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/SafeDelete.h"
#include "util/Time.h"

#include <cmath>
#include <cstdio>

namespace physics
{

namespace
{

// Below this |timeFactor| the simulation counts as frozen.
const math::real kFrozenFactor = 1e-7f;
// Up to this many objects the position integration stays on the main thread.
const size_t kSerialIntegrationLimit = 100;

const struct
{
    const char* word;
    SolverKind kind;
} kSolverWords[] = {
    {"priority", SOLVER_PRIORITIZED},
    {"prioritized", SOLVER_PRIORITIZED},
    {"p", SOLVER_PRIORITIZED},
    {"sweep", SOLVER_SWEEP},
    {"s", SOLVER_SWEEP},
    {"jacobi", SOLVER_JACOBI},
    {"j", SOLVER_JACOBI},
};

// Any word not in the table runs Gauss-Seidel.
SolverKind ChooseSolver(const util::String& word)
{
    const util::String lower = util::ToLower(word);
    for (const auto& entry : kSolverWords)
        if (lower == entry.word)
            return entry.kind;
    return SOLVER_GAUSS_SEIDEL;
}

} // namespace

// A debt that a full step overshoots stays negative and carries into the next frame; what the
// budget leaves undone is dropped, so a slow machine runs slower than real time instead of
// falling ever further behind.
void Simulation::Update(math::real frameTime)
{
    const util::ProfileScope scope("Simulation::Update");
    m_info.clear();
    const math::real factor = m_timeFactor.Get();
    const math::real corrected = factor > 0 && math::IsFinite(factor) ? factor : 0;
    if (!(corrected == factor))
        m_timeFactor = corrected;

    if (m_running.Get() && std::fabs(m_timeFactor.Get()) >= kFrozenFactor)
    {
        m_timeDebt += double(m_timeFactor.Get()) * double(frameTime);
        const double debt = m_timeDebt;
        const double start = util::GetTime();
        while (m_timeDebt > 0)
        {
            const double stepStart = util::GetTime();
            Step(m_running.Get());
            const double stepTime = util::GetTime() - stepStart;
            // Stop before one more step of the same length would overrun the budget.
            if ((util::GetTime() - start) + frameTime + stepTime > m_frameBudget)
                break;
        }
        if (m_timeDebt > 0)
        {
            m_realtimeRatio = math::real((debt - m_timeDebt) / debt);
            m_timeDebt = 0;
            char text[32];
            std::snprintf(text, sizeof text, "%3d%% realtime\n", int(100 * m_realtimeRatio));
            m_info += text;
        }
        else
        {
            m_realtimeRatio = 1;
            m_info += "100% realtime.\n";
        }
    }
    else
    {
        m_info += "Frozen\n";
        Step(false);
    }
    FlushBadStuff();
    GetStatistics();
}

// A step on demand owes nothing to the clock: the debt is left as it was.
void Simulation::SingleStep()
{
    const double debt = m_timeDebt;
    Step(true);
    m_timeDebt = debt;
    FlushBadStuff();
    m_info = "Step by step";
    GetStatistics();
}

StepContext Simulation::MakeStepContext() const
{
    StepContext step;
    step.timeStep = m_timeDelta.Get();
    step.gravity = m_gravitySwitch.Get() ? m_gravity : math::Vec2(0, 0);
    step.airSwitch = m_airSwitch.Get();
    step.airFrictionMultiplier = m_airFrictionMultiplier.Get();
    step.airFrictionLinear = m_airFrictionLinear.Get();
    step.airFrictionQuadratic = m_airFrictionQuadratic.Get();
    step.rotFrictionLinear = m_rotFrictionLinear.Get();
    step.airDensity = m_airDensity.Get();
    step.springForce = m_springForce.Get();
    step.solver = ChooseSolver(m_solver.Get());
    step.iterations = m_solveIter.Get();
    step.stiffIterations = m_solveStiffIter.Get();
    step.relaxationPre = m_solverSORPre.Get();
    step.relaxationMiddle = m_solverSORMiddle.Get();
    step.relaxationPost = m_solverSORPost.Get();
    step.presortConstraints = m_solvePreSortConstraints.Get();
    step.randomizeConstraints = m_solveRandomizeConstraints.Get();
    step.warmStart = m_warmStart.Get();
    step.warmStartFactor = m_warmStartFactor.Get();
    step.contacts = ContactCoefficients();
    step.joints = HingeCoefficients();
    step.cableCoefficients = SolverCoefficients();
    step.cables = m_cablesEnabled.Get();
    step.cableLineConstraint = m_cableLineConstraint.Get();
    step.cableDistanceConstraint = m_cableDistanceConstraint.Get();
    step.cableLineInternalize = m_cableLineInternalize.Get();
    step.cableLineSmartChoice = m_cableLineSmartChoice.Get();
    step.cableMaxMassRatio = m_cableMaxMassRation.Get();
    step.cableMaxSlack = m_cableMaxSlack.Get();
    step.cableAdaptiveSlack = m_cableAdaptiveSlack.Get();
    step.cableSafetyDistance = m_cableSafetyDistance.Get();
    step.cableJacobianScale = m_cableJacobianScale.Get();
    return step;
}

void Simulation::Step(bool full)
{
    const util::ProfileScope scope("Simu::Step");
    StepContext step = MakeStepContext();
    if (full)
        FlushBadStuff();
    CollectStepObjects();
    if (!full)
    {
        if (m_forceContactCalculations.Get())
            CalcContacts();
    }
    else
    {
        IntegratePosition(step.timeStep);
        for (AbstractBody* object : m_stepObjects)
        {
            object->m_appliedForces.clear();
            object->m_attractionForce = math::Vec2(0, 0);
        }
        CalcContacts();
        CalcForces(step);
        CalcCables(step);
        RunSolver(step, true);
        SPH::GetInstance()->VelocitySmoothing();
        {
            const util::ProfileScope propagate("Propagate velocities");
            for (AbstractBody* object : m_stepObjects)
                object->Refresh();
        }
        ClearForces();
    }
    {
        const util::ProfileScope listeners("Post-int listeners");
        CallStepListeners(m_postIntListeners, 1, full);
    }
    if (full)
    {
        const math::real timeDelta = m_timeDelta.Get();
        m_timeDebt -= timeDelta;
        m_time += timeDelta;
    }
}

// The mass ratio is read only when cables are on: the switch alone is the common case.
bool Simulation::CalcCables()
{
    return m_cablesEnabled.Get() && BuildCables(m_cableMaxMassRation.Get());
}

bool Simulation::CalcCables(const StepContext& step)
{
    return step.cables && BuildCables(step.cableMaxMassRatio);
}

// The builder lists every body's hinges and touching contacts, which only cables read: a world
// without hinges and cables skips it, so circles and boxes alone pay nothing for it.
bool Simulation::BuildCables(math::real massRatioLimit)
{
    if (m_hingeCount == 0 && m_cables.empty())
    {
        EmptyCableLists();
        return false;
    }
    m_cableListsFilled = true;
    return CableBuilder(*this, massRatioLimit).Build(m_stepObjects, m_geomSet, m_contacts);
}

// Once, after the last hinge went: the lists would otherwise keep pointers to it.
void Simulation::EmptyCableLists()
{
    if (!m_cableListsFilled)
        return;
    for (AbstractBody* body : m_stepObjects)
    {
        body->m_attachedHinges.clear();
        body->m_touchingContacts.clear();
    }
    m_cableListsFilled = false;
}

void Simulation::CollectStepObjects()
{
    m_stepObjects.clear();
    for (const BodyPtr& body : m_solidBodies)
        m_stepObjects.push_back(body.Get());
    for (const ParticlePtr& particle : m_particles)
        m_stepObjects.push_back(particle.Get());
}

void Simulation::ClearForces()
{
    const util::ProfileScope scope("Clear forces");
    for (AbstractBody* object : m_stepObjects)
    {
        object->m_prevForce = object->m_force;
        object->m_prevTorque = object->m_torque;
        object->m_force = math::Vec2(0, 0);
        object->m_torque = 0;
    }
}

// The chunks run on the idle pooled threads while this thread waits; with no idle thread
// the whole job runs here.
void Simulation::IntegratePosition(math::real dt)
{
    const util::ProfileScope scope("IntegratePosition");
    AbstractBody* const* objects = m_stepObjects.data();
    const size_t count = m_stepObjects.size();
    threads::ThreadPool& pool = *threads::ThreadPool::GetInstance();
    if (pool.GetNumThreads() < 2 || count <= kSerialIntegrationLimit)
    {
        IntegratePositions(objects, count, dt);
        return;
    }
    threads::RunParallel(
        pool, count,
        [objects, dt](size_t first, size_t chunk)
        { return threads::PhaseWorkPtr(new IntegratePositionWork(objects + first, chunk, dt)); });
}

void Simulation::CalcContacts()
{
    const util::ProfileScope scope("Sim::CalcContacts");
    SPH::GetInstance()->PreCollision(GetParticles());
    FastContactList& list = m_newContacts;
    list.clear();
    try
    {
        list.reserve(m_contacts.capacity());
        {
            const util::ProfileScope broad("Broad-phase");
            m_broadPhase->Update();
        }
        if (threads::ThreadPool::GetInstance()->GetNumThreads() < 2)
        {
            const util::ProfileScope narrow("Narrow-phase");
            NarrowPhase::Collide(m_broadPhase->GetPairs(), list);
        }
        else
        {
            const util::ProfileScope narrow("Narrow-phase (par)");
            NarrowPhase::CollideParallelized(m_broadPhase->GetPairs(), list, nullptr,
                                             &m_narrowChunks);
        }
        {
            const util::ProfileScope planes("Narrow-planes");
            CollidePlanes(m_broadPhase->GetPlanes(), m_broadPhase->GetSweptGeoms(), list);
        }
        KillerSearch(list);
        // Last step's contacts live on in the cache; this hold lets them go in order.
        m_lastContacts.clear();
        m_lastContacts.swap(m_contacts);
        m_contacts.reserve(list.size());
    }
    catch (...)
    {
        DeleteContacts(list);
        throw;
    }
    for (Contact* contact : list)
    {
        contact->Start(m_time, m_contactRegularization);
        m_contacts.push_back(ContactPtr(contact));
    }
    list.clear();
    try
    {
        MatchCache();
    }
    catch (...)
    {
        // The cache names last step's contacts, which go now: it starts afresh.
        m_contactCache.clear();
        m_nextContactCache.clear();
        ReleaseLastContacts();
        throw;
    }
    UpdateCache();
    ReleaseLastContacts();
}

// Last first: the freed blocks are handed out again last in, first out, so the next step's
// contacts take them in list order and its passes over the list walk memory forwards.
void Simulation::ReleaseLastContacts()
{
    while (!m_lastContacts.empty())
        m_lastContacts.pop_back();
}

// A shape that touches a killer and is not immortal goes bad, and its contact goes; the next
// flush takes the shape out.
void Simulation::KillerSearch(FastContactList& list)
{
    const util::ProfileScope scope("Killer search");
    size_t i = 0;
    while (i < list.size())
    {
        Contact* contact = list[i];
        AbstractGeom* a = contact->m_geomA;
        AbstractGeom* b = contact->m_geomB;
        bool killed = false;
        // A contact of a shape without a body names no shapes.
        if (a && b)
        {
            if (a->IsKiller() && !b->IsImmortal())
                b->m_bad = killed = true;
            if (b->IsKiller() && !a->IsImmortal())
                a->m_bad = killed = true;
        }
        if (!killed)
        {
            ++i;
            continue;
        }
        util::SafeDelete(contact);
        list[i] = list.back();
        list.pop_back();
    }
}

// A contact whose key last step had is warm-started from it; any other is new and raises a
// collision event. The next cache fills in the same pass; of two contacts with one key the
// later stays.
void Simulation::MatchCache()
{
    const util::ProfileScope scope("Matching cache");
    m_numCachedContacts = 0;
    m_nextContactCache.clear();
    const ContactCache& last = m_contactCache;
    for (const ContactPtr& held : m_contacts)
    {
        Contact* contact = held.Get();
        const ContactCache::const_iterator old = last.find(contact->m_key);
        if (old != last.end())
        {
            Contact::CopyCache(contact, old->second);
            ++m_numCachedContacts;
        }
        else if (contact->m_geomA && contact->m_geomB)
            EventManager::GetInstance()->AddEvent(contact->m_geomA, contact->m_geomB, contact);
        m_nextContactCache.insert(contact->m_key, contact);
    }
}

// The cache filled while matching takes over; last step's entries go.
void Simulation::UpdateCache()
{
    const util::ProfileScope scope("Update cache");
    m_contactCache.swap(m_nextContactCache);
    m_nextContactCache.clear();
}

// Over a copy of the set: a listener may register or remove listeners while it is told.
void Simulation::CallStepListeners(StepListenerSet& listeners, int stage, bool full)
{
    if (listeners.empty())
        return;
    const math::real stepLength = full ? m_timeDelta.Get() : 0;
    std::vector<StepListenerPtr> called;
    called.reserve(listeners.size());
    for (const StepListenerPtr& listener : listeners)
        called.push_back(listener);
    std::vector<StepListenerPtr> failed;
    const util::String message = "Post-int OnStep threw an exception: ";
    for (const StepListenerPtr& listener : called)
    {
        try
        {
            listener->OnStep(stage, stepLength);
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, message + e.what());
            failed.push_back(listener);
        }
        catch (...)
        {
            logging::Log(logging::LOG_ERROR, message + "unknown exception");
            failed.push_back(listener);
        }
    }
    for (const StepListenerPtr& listener : failed)
        listeners.erase(listener);
}

} // namespace physics
