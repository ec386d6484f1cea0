/*
 * Records chosen quantities of a group of objects while the simulation runs, to be shown as curves
 * of one quantity against another. A registry holds one shared object per quantity, and a plot
 * wraps those it uses in entries with samples of their own. A listener registered with the
 * simulation leads to UpdatePlot, which asks the source of each entry for a value and stores a
 * step's values together or not at all. Changes to the axes end in RebuildVisibles, which renews
 * the map of shown curves and then runs the change callbacks. Sources are saved by name and found
 * again through the registry.
 */
#include "app/widgets/Plot.h"

#include "app/entities/EnergyTotals.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Group.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/Geom.h"
#include "physics/water/Particle.h"
#include "script/ReflectedSerializer.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

namespace app
{

namespace
{

// Stands for a value that cannot be computed. It carries through arithmetic, and the finite checks
// below catch it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Held in place counts as infinitely heavy, which leaves the object out of every sum.
double WeightOf(const physics::AbstractBody& object)
{
    return object.m_static ? std::numeric_limits<double>::infinity() : double(object.m_mass);
}

// The group's objects with a finite weight: the geometries of its bounded shapes, each by
// itself even when glued to others, then its water particles. The visitor gets the object,
// its weight and whether it spins (a particle has no rotation of its own).
template <class Visitor> void ForEachCountedObject(const Group& group, Visitor&& visit)
{
    for (const EntityPtr& entity : group.m_entities)
    {
        const FiniteGeomEntity* shape = dynamic_cast<const FiniteGeomEntity*>(entity.Get());
        // Entities of other types and shapes without a geometry are passed over, so they add
        // neither mass nor momentum.
        if (!shape || !shape->GetGeom())
            continue;
        const physics::Geom& geom = *shape->GetGeom();
        const double weight = WeightOf(geom);
        // A mass of 0 passes this test: the object is visited but adds nothing to the total mass.
        if (std::isfinite(weight))
            visit(static_cast<const physics::AbstractBody&>(geom), weight, true);
    }
    for (const physics::ParticlePtr& particle : group.m_particles)
    {
        const physics::Particle& object = *particle;
        const double weight = WeightOf(object);
        if (std::isfinite(weight))
            visit(static_cast<const physics::AbstractBody&>(object), weight, false);
    }
}

// Any number without a case is read as spring energy, so the range has to be checked before; the
// PlotSourceEnergy constructor does that.
double EnergyComponent(const EnergyTotals& energy, int component)
{
    switch (component)
    {
    case PLOT_ENERGY_LINEAR:
        return energy.linear;
    case PLOT_ENERGY_ROTATIONAL:
        return energy.rotational;
    case PLOT_ENERGY_GRAVITY:
        return energy.potential;
    case PLOT_ENERGY_ATTRACTION:
        return energy.attraction;
    default:
        return energy.spring;
    }
}

} // namespace

const char* PlotUnitText(int unit)
{
    // A unit is an index into this table, and the source constructors pass the same numbers: 3 is
    // "J" for the energies, 6 is "rad/s" for the angular velocity. Add new texts at the end, or
    // the existing numbers would shift. A number outside 0 to 7 gives an empty text.
    static const char* const kTexts[] = {"s", "m", "m/s", "J", "Ns", "rad", "rad/s", "Js"};
    const int count = int(sizeof kTexts / sizeof kTexts[0]);
    return unit >= 0 && unit < count ? kTexts[unit] : "";
}

PlotSource::PlotSource(const char* name, int unit) : m_name(name), m_unit(unit)
{
    CODE_ASSERT(name);
}

PlotSource::~PlotSource() = default;

PlotSourceTime::PlotSourceTime(const char* name) : PlotSource(name, 0) {}

// The group is ignored, so the time has a value even when the group is empty.
double PlotSourceTime::GetValue(GroupPtr) const
{
    return physics::Simulation::GetInstance()->m_time;
}

PlotSourceMassWeighted::PlotSourceMassWeighted(const char* name, int unit) : PlotSource(name, unit)
{
}

// No test of the total: nothing counted gives 0 / 0, NaN.
double PlotSourceMassWeighted::GetValue(GroupPtr group) const
{
    // Masses 1 and 3 at x = 0 and x = 4 give a sum of 12 and a total of 4, so the position is 3.
    // Subclasses supply only the value of a single object.
    double total = 0;
    double sum = 0;
    ForEachCountedObject(*group,
                         [&](const physics::AbstractBody& object, double weight, bool)
                         {
                             total += weight;
                             sum += GetBodyValue(object) * weight;
                         });
    return sum / total;
}

PlotSourcePositionX::PlotSourcePositionX(const char* name) : PlotSourceMassWeighted(name, 1) {}

double PlotSourcePositionX::GetBodyValue(const physics::AbstractBody& object) const
{
    return object.m_pos.x;
}

PlotSourcePositionY::PlotSourcePositionY(const char* name) : PlotSourceMassWeighted(name, 1) {}

double PlotSourcePositionY::GetBodyValue(const physics::AbstractBody& object) const
{
    return object.m_pos.y;
}

PlotSourceVelocityX::PlotSourceVelocityX(const char* name) : PlotSourceMassWeighted(name, 2) {}

double PlotSourceVelocityX::GetBodyValue(const physics::AbstractBody& object) const
{
    return object.m_vel.x;
}

PlotSourceVelocityY::PlotSourceVelocityY(const char* name) : PlotSourceMassWeighted(name, 2) {}

double PlotSourceVelocityY::GetBodyValue(const physics::AbstractBody& object) const
{
    return object.m_vel.y;
}

// Averages magnitudes, not vectors: two equal masses moving at 5 in opposite directions along x
// give 5 here, but 0 from PlotSourceVelocityX.
PlotSourceSpeed::PlotSourceSpeed(const char* name) : PlotSourceMassWeighted(name, 2) {}

// In double: squares of large or tiny float speeds would overflow or vanish in float.
double PlotSourceSpeed::GetBodyValue(const physics::AbstractBody& object) const
{
    const double vx = object.m_vel.x;
    const double vy = object.m_vel.y;
    return std::sqrt(vx * vx + vy * vy);
}

PlotSourceAngularMomentum::PlotSourceAngularMomentum(const char* name) : PlotSource(name, 7) {}

double PlotSourceAngularMomentum::GetValue(GroupPtr group) const
{
    return CalcGroupAngularMomentum(*group).momentum;
}

PlotSourceAngularVelocity::PlotSourceAngularVelocity(const char* name) : PlotSource(name, 6) {}

double PlotSourceAngularVelocity::GetValue(GroupPtr group) const
{
    const GroupAngularMomentum moments = CalcGroupAngularMomentum(*group);
    // The inertia is 0 for a lone particle, which is its own mass center, and no rate of rotation
    // can be derived from it. The second test also catches the NaN of a group without a mass
    // center.
    if (moments.inertia == 0 || !std::isfinite(moments.inertia))
        return kNaN;
    return moments.momentum / moments.inertia;
}

PlotSourceEnergy::PlotSourceEnergy(const char* name, const std::set<int>& components)
    : PlotSource(name, 3), m_components(components)
{
    // Checked at construction because EnergyComponent would take an unknown number for spring
    // energy.
    for (int component : m_components)
        CODE_ASSERT(component >= 0 && component < PLOT_NUM_ENERGY_COMPONENTS);
}

PlotSourceEnergy::~PlotSourceEnergy() = default;

// Whatever the group's energy read-out yields passes on, finite or not.
double PlotSourceEnergy::GetValue(GroupPtr group) const
{
    const Group& members = *group;
    // Starts at zero, so a component that the group does not fill in counts as 0.
    EnergyTotals energy = {};
    members.CalculateEnergy(energy);
    double sum = 0;
    // The set holds a component at most once, so none is added twice. An empty set gives 0.
    for (int component : m_components)
        sum += EnergyComponent(energy, component);
    return sum;
}

math::TVector2<double> CalcGroupMassCenter(const Group& group)
{
    double total = 0;
    double x = 0;
    double y = 0;
    ForEachCountedObject(group,
                         [&](const physics::AbstractBody& object, double weight, bool)
                         {
                             total += weight;
                             y += weight * object.m_pos.y;
                             x += weight * object.m_pos.x;
                         });
    // The total is 0 when nothing was counted or all counted masses are 0. NaN then tells the
    // caller that there is no center, where (0, 0) would look like a real position.
    if (total == 0 || !std::isfinite(total))
        return math::TVector2<double>(kNaN, kNaN);
    return math::TVector2<double>(x / total, y / total);
}

// A particle is a point mass: no spin and no moment of inertia of its own.
GroupAngularMomentum CalcGroupAngularMomentum(const Group& group)
{
    // The center has to be known first, since both sums below are taken about it.
    const math::TVector2<double> center = CalcGroupMassCenter(group);
    if (!math::IsFinite(center))
        return GroupAngularMomentum{kNaN, kNaN};
    GroupAngularMomentum sums{0, 0};
    // Visits the same objects as the search for the center. That is why the center's own velocity
    // need not be subtracted: m * rx and m * ry each sum to zero about the mass center, so a
    // velocity shared by all objects cancels out.
    ForEachCountedObject(group,
                         [&](const physics::AbstractBody& object, double m, bool spins)
                         {
                             const double rx = object.m_pos.x - center.x;
                             const double ry = object.m_pos.y - center.y;
                             const double vx = object.m_vel.x;
                             const double vy = object.m_vel.y;
                             // Two particles of mass 2 at rx = -3 and 3, with vy = -4 and 4, each
                             // add 2 * 3 * 4 = 24 to the momentum and 2 * 9 = 18 to the inertia.
                             // The angular velocity is then 48 / 36, which equals 4 / 3 for either
                             // one.
                             const double orbit = m * (rx * vy - ry * vx);
                             const double offset = m * (rx * rx + ry * ry);
                             if (spins)
                             {
                                 // By the parallel axis theorem, a body's inertia about the
                                 // group's center is its own inertia plus mass times squared
                                 // distance. Its spin adds to its orbital momentum in the same
                                 // way.
                                 const double inertia = object.m_inertia;
                                 sums.momentum += inertia * double(object.m_angVel) + orbit;
                                 sums.inertia += inertia + offset;
                             }
                             else
                             {
                                 sums.momentum += orbit;
                                 sums.inertia += offset;
                             }
                         });
    return sums;
}

namespace
{

// The registry's contents, in list order.
enum class SourceKind
{
    kTime,
    kPositionX,
    kPositionY,
    kSpeed,
    kVelocityX,
    kVelocityY,
    kAngularVelocity,
    kAngularMomentum,
    kEnergy,
};

struct SourceEntry
{
    const char* name;
    SourceKind kind;
    // Read for kEnergy alone; the other kinds leave it empty.
    std::set<int> components;
};

// Both ends of the order matter: a new plot takes the first entry for its x axis and the last for
// its y axis. The names are written into saved plots, so a renamed entry is no longer found when
// an older save is loaded. The sets are built during static initialization, so the registry must
// not be created before this table is.
const SourceEntry kSourceTable[] = {
    {"Plot_SimTime", SourceKind::kTime, {}},
    {"Plot_Position_X", SourceKind::kPositionX, {}},
    {"Plot_Position_Y", SourceKind::kPositionY, {}},
    {"Plot_Speed", SourceKind::kSpeed, {}},
    {"Plot_Velocity_X", SourceKind::kVelocityX, {}},
    {"Plot_Velocity_Y", SourceKind::kVelocityY, {}},
    {"Plot_Angular_Velocity", SourceKind::kAngularVelocity, {}},
    {"Plot_Angular_Momentum", SourceKind::kAngularMomentum, {}},
    {"Plot_Energy_Kinetic_Linear", SourceKind::kEnergy, {PLOT_ENERGY_LINEAR}},
    {"Plot_Energy_Kinetic_Angular", SourceKind::kEnergy, {PLOT_ENERGY_ROTATIONAL}},
    {"Plot_Energy_Kinetic", SourceKind::kEnergy, {PLOT_ENERGY_LINEAR, PLOT_ENERGY_ROTATIONAL}},
    {"Plot_Energy_Potential_Gravity", SourceKind::kEnergy, {PLOT_ENERGY_GRAVITY}},
    {"Plot_Energy_Potential_Attraction", SourceKind::kEnergy, {PLOT_ENERGY_ATTRACTION}},
    {"Plot_Energy_Potential_Spring", SourceKind::kEnergy, {PLOT_ENERGY_SPRING}},
    {"Plot_Energy_Potential",
     SourceKind::kEnergy,
     {PLOT_ENERGY_GRAVITY, PLOT_ENERGY_ATTRACTION, PLOT_ENERGY_SPRING}},
    {"Plot_Energy",
     SourceKind::kEnergy,
     {PLOT_ENERGY_LINEAR, PLOT_ENERGY_ROTATIONAL, PLOT_ENERGY_GRAVITY, PLOT_ENERGY_ATTRACTION,
      PLOT_ENERGY_SPRING}},
};

// The caller takes ownership of the new object. There is no default label, and a kind without a
// case would come out as an energy source.
PlotSource* MakeSource(const SourceEntry& entry)
{
    switch (entry.kind)
    {
    case SourceKind::kTime:
        return new PlotSourceTime(entry.name);
    case SourceKind::kPositionX:
        return new PlotSourcePositionX(entry.name);
    case SourceKind::kPositionY:
        return new PlotSourcePositionY(entry.name);
    case SourceKind::kSpeed:
        return new PlotSourceSpeed(entry.name);
    case SourceKind::kVelocityX:
        return new PlotSourceVelocityX(entry.name);
    case SourceKind::kVelocityY:
        return new PlotSourceVelocityY(entry.name);
    case SourceKind::kAngularVelocity:
        return new PlotSourceAngularVelocity(entry.name);
    case SourceKind::kAngularMomentum:
        return new PlotSourceAngularMomentum(entry.name);
    case SourceKind::kEnergy:
        break;
    }
    return new PlotSourceEnergy(entry.name, entry.components);
}

} // namespace

AllPlotSources::AllPlotSources()
{
    for (const SourceEntry& entry : kSourceTable)
        m_sourceList.push_back(PlotSourcePtr(MakeSource(entry)));
    // Filled from the list, so both refer to the same objects: the list gives the order, the map
    // the lookup by name. If the table held a name twice, the later source would be found.
    for (const PlotSourcePtr& source : m_sourceList)
        m_sourceMap[util::String(source->GetName())] = source;
}

AllPlotSources::~AllPlotSources() = default;

// Gives null for an unknown name, which the loading code uses to skip sources that do not exist.
PlotSourcePtr AllPlotSources::FindSource(const util::String& name) const
{
    const SourceMap::const_iterator found = m_sourceMap.find(name);
    return found == m_sourceMap.end() ? PlotSourcePtr() : found->second;
}

} // namespace app

namespace app
{

namespace
{

// Told while sampling, so it lets nothing out, not even a failure to build the text.
void WarnSourceFailure(const Plot::SourcePtr& entry, const char* message) noexcept
{
    try
    {
        const char* name = entry && entry->m_source ? entry->m_source->GetName() : "NULL";
        logging::Log(logging::LOG_WARNING,
                     util::String("Plot source \"") + name + "\" failed: " + message);
    }
    catch (...)
    {
    }
}

util::StringList NamePair(const Plot::SourcePair& pair)
{
    // The x name comes first, and DeserializeVisibles reads the two by position.
    return util::StringList{pair.x->GetName(), pair.y->GetName()};
}

} // namespace

Plot::Source::Source(const PlotSourcePtr& source) : m_source(source) {}

Plot::Source::~Source() = default;

Plot::SimListener::SimListener(Plot* plot) : m_plot(plot) {}

void Plot::SimListener::OnStep(int stage, math::real stepLength)
{
    // The listener can outlive its plot, whose destructor sets m_plot to null, so the pointer is
    // tested before use.
    if (stage == 1 && m_plot)
        m_plot->UpdatePlot(stepLength);
}

Plot::Plot(const GroupPtr& group)
    : gui::Component(gui::LayoutPtr()), m_group(group),
      m_drawLegends(script::CreateAttrib(this, "drawLegends", false)),
      m_drawAxes(script::CreateAttrib(this, "drawAxes", true))
{
    SetReflectedName("Plot");
    m_simListener.Reset(new SimListener(this));
    // Makes one list per axis, which the lines below and the other methods index by axis number
    // without adding any.
    m_sources.resize(PLOT_NUM_AXES);
    const PlotSourceList& all = AllPlotSources::GetInstance()->GetSourceList();
    // The ends of the registry's list are the simulation time and the total of all energy
    // components, so a new plot starts with energy over time.
    m_sources[0].push_back(SourcePtr(new Source(all.front())));
    m_sources[1].push_back(SourcePtr(new Source(all.back())));
    RebuildVisibles();
    SetMinSize(math::Vec2(64, 64));
    SetSize(math::Vec2(512, 512));
    // Last, so that a construction that fails leaves no listener behind in the simulation.
    physics::Simulation::GetInstance()->m_postIntListeners.insert(
        physics::StepListenerPtr(m_simListener.Get()));
}

// The simulation may already be gone at the end of the process; then nobody calls.
Plot::~Plot()
{
    // Cleared before the listener is removed: if something else still holds it, a late OnStep
    // finds null instead of a destroyed plot.
    m_simListener->m_plot = nullptr;
    if (physics::Simulation* simulation = physics::Simulation::s_instance.Get())
        simulation->m_postIntListeners.erase(physics::StepListenerPtr(m_simListener.Get()));
}

void Plot::UpdatePlot(float dt)
{
    const util::ProfileScope scope("Plot::UpdatePlot");
    // A step of length zero adds no sample and leaves the recording as it is.
    if (dt == 0)
        return;
    if (!m_group)
    {
        ClearSamples();
        return;
    }
    // False means that memory ran out. After any other failure the step was taken back and the
    // earlier samples stay.
    const bool stored = SampleSources();
    // With an axis empty there is no pair to draw, so the other axis does not gather samples
    // either.
    if (!stored || m_sources[0].empty() || m_sources[1].empty())
        ClearSamples();
}

// After the first failure the others are still asked, so that each broken source is
// reported, but keep no value: the sources before it give theirs back and the counts stay
// as the curves pair them. Only storage that can grow no further clears the recording.
bool Plot::SampleSources()
{
    // Counts the values stored in this step. If the third of four sources fails, taken stays at 2,
    // the fourth is asked but not stored, and the loop at the end removes one value from each of
    // the first two.
    size_t taken = 0;
    bool failed = false;
    bool outOfMemory = false;
    for (const SourceList& axis : m_sources)
        for (const SourcePtr& entry : axis)
        {
            try
            {
                Source& source = *entry;
                const double value = source.m_source->GetValue(m_group);
                if (failed)
                    continue;
                // Counted only after the append: when push_back throws, the samples are unchanged
                // and there is nothing to take back.
                source.m_samples.push_back(value);
                ++taken;
                continue;
            }
            catch (const std::bad_alloc& e)
            {
                // This handler has to stand before the one for std::exception, the base class of
                // std::bad_alloc, or it would not run.
                outOfMemory = true;
                WarnSourceFailure(entry, e.what());
            }
            catch (const std::exception& e)
            {
                WarnSourceFailure(entry, e.what());
            }
            catch (...)
            {
                WarnSourceFailure(entry, "unknown exception");
            }
            // Reached only through a handler, since a successful pass leaves by continue.
            failed = true;
        }
    if (!failed)
        return true;
    for (const SourceList& axis : m_sources)
        for (const SourcePtr& entry : axis)
            if (taken > 0)
            {
                // Nothing is stored after the first failure, so the stored values belong to the
                // first entries in this same order, and counting down from the front removes
                // exactly those.
                entry->m_samples.pop_back();
                --taken;
            }
    return !outOfMemory;
}

void Plot::AddSource(size_t axis, const PlotSourcePtr& source)
{
    CODE_ASSERT(axis < PLOT_NUM_AXES);
    // A source already on the axis is left alone, along with the samples it has recorded.
    if (HasSource(axis, source))
        return;
    const int unit = source->GetUnit();
    SourceList& entries = m_sources[axis];
    // The new source decides the unit of the axis: adding a speed in m/s to two positions in m
    // removes both, together with their samples, while adding it to a velocity keeps that one.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [unit](const SourcePtr& entry)
                                 { return entry->m_source->GetUnit() != unit; }),
                  entries.end());
    entries.push_back(SourcePtr(new Source(source)));
    RebuildVisibles();
}

void Plot::RemoveSource(size_t axis, const PlotSourcePtr& source)
{
    CODE_ASSERT(axis < PLOT_NUM_AXES);
    const char* name = source->GetName();
    SourceList& entries = m_sources[axis];
    const SourceList::iterator found =
        std::find_if(entries.begin(), entries.end(),
                     [name](const SourcePtr& entry) { return entry->m_source->GetName() == name; });
    if (found == entries.end())
        return;
    // Removes a single entry, even where a loaded plot has the same source on the axis twice. The
    // axis may become empty, which UpdatePlot handles.
    entries.erase(found);
    RebuildVisibles();
}

bool Plot::HasSource(size_t axis, const PlotSourcePtr& source) const
{
    CODE_ASSERT(axis < PLOT_NUM_AXES);
    // Compares the name pointers, not the letters. Sources taken from the registry match, because
    // a name there belongs to one shared object.
    const char* name = source->GetName();
    for (const SourcePtr& entry : m_sources[axis])
        if (entry->m_source->GetName() == name)
            return true;
    return false;
}

PlotSourceList Plot::GetPlotSourceList(size_t axis) const
{
    CODE_ASSERT(axis < PLOT_NUM_AXES);
    // A list of its own, without the samples, so the caller can go through it while changing the
    // axis.
    PlotSourceList list;
    for (const SourcePtr& entry : m_sources[axis])
        list.push_back(entry->m_source);
    return list;
}

const Plot::SourceList& Plot::GetSources(size_t axis) const
{
    CODE_ASSERT(axis < PLOT_NUM_AXES);
    // The live list, not a copy: AddSource, RemoveSource and loading alter it, so iterators into
    // it must not be kept across those calls.
    return m_sources[axis];
}

bool Plot::IsVisible(const SourcePair& pair) const
{
    const VisibleMap::const_iterator found = m_visibles.find(pair);
    // A pair missing from the map counts as hidden.
    return found != m_visibles.end() && found->second;
}

void Plot::SetVisible(const SourcePair& pair, bool visible)
{
    // Also accepts a pair whose sources are not on the axes; it stays until the next
    // RebuildVisibles. The change callbacks are not run here.
    m_visibles[pair] = visible;
}

void Plot::AddChangeCallback(const util::CallbackPtr& callback)
{
    m_changeCallbacks.Add(callback);
}

void Plot::RebuildVisibles()
{
    VisibleMap old;
    // The old choices are set aside, so that only pairs still on the axes get back into the map.
    old.swap(m_visibles);
    for (const SourcePtr& x : m_sources[0])
        for (const SourcePtr& y : m_sources[1])
        {
            const SourcePair pair(x->m_source, y->m_source);
            const VisibleMap::const_iterator before = old.find(pair);
            // A pair not in the old map starts visible, a known one keeps its setting. A source
            // removed and added again therefore shows its curves even if they were hidden before.
            // Where an axis holds a source twice, insert ignores the repeated pair.
            m_visibles.insert(std::make_pair(pair, before == old.end() || before->second));
        }
    // Runs last, so that the callbacks see the finished map.
    m_changeCallbacks.CallAll();
}

void Plot::ClearSamples()
{
    // The entries stay on their axes and lose only what they recorded.
    for (const SourceList& axis : m_sources)
        for (const SourcePtr& entry : axis)
            entry->m_samples.clear();
}

// The visible curves in the order they are drawn, each pair once; pairs of sources no longer
// on an axis (kept after SetVisible or a load) follow by name, so two saves read the same.
void Plot::Serialize(script::ReflectedSerializer& serializer) const
{
    gui::Component::Serialize(serializer);
    std::vector<util::StringList> sources(PLOT_NUM_AXES);
    for (size_t axis = 0; axis < PLOT_NUM_AXES; ++axis)
        for (const SourcePtr& entry : m_sources[axis])
            sources[axis].push_back(entry->m_source->GetName());
    serializer.Set("sources", sources);

    std::vector<util::StringList> visible;
    // Remembers the pairs already listed, both to write a pair once when an axis holds a source
    // twice and to tell which pairs are left for the second list.
    std::set<SourcePair> written;
    for (const SourcePtr& x : m_sources[0])
        for (const SourcePtr& y : m_sources[1])
        {
            const SourcePair pair(x->m_source, y->m_source);
            if (IsVisible(pair) && written.insert(pair).second)
                visible.push_back(NamePair(pair));
        }
    std::vector<util::StringList> others;
    for (const VisibleMap::value_type& entry : m_visibles)
        if (entry.second && !written.count(entry.first))
            others.push_back(NamePair(entry.first));
    std::sort(others.begin(), others.end());
    visible.insert(visible.end(), others.begin(), others.end());
    serializer.Set("visible", visible);
}

void Plot::Deserialize(const script::ReflectedSerializer& serializer)
{
    gui::Component::Deserialize(serializer);
    // The sources have to be loaded before the visible pairs: DeserializeSources ends in
    // RebuildVisibles, which marks pairs it does not know as visible, so in the other order curves
    // saved as hidden would show.
    if (serializer.Has("sources"))
        DeserializeSources(serializer);
    if (serializer.Has("visible"))
        DeserializeVisibles(serializer);
}

// Duplicates and mixed units stay as the file has them.
void Plot::DeserializeSources(const script::ReflectedSerializer& serializer)
{
    CODE_ASSERT(PLOT_NUM_AXES == m_sources.size());
    const std::vector<util::StringList> lists =
        serializer.Get<std::vector<util::StringList>>("sources");
    // Tested before anything is cleared, so a list of the wrong length leaves the axes as they
    // were.
    if (lists.size() != PLOT_NUM_AXES)
    {
        logging::Log(logging::LOG_ERROR, "Bad source list");
        return;
    }
    const AllPlotSources& registry = *AllPlotSources::GetInstance();
    for (size_t axis = 0; axis < PLOT_NUM_AXES; ++axis)
    {
        m_sources[axis].clear();
        for (const util::String& name : lists[axis])
        {
            const PlotSourcePtr source = registry.FindSource(name);
            // The entries are new, so their samples start empty. An unknown name costs only
            // itself; the rest of the axis still loads.
            if (source)
                m_sources[axis].push_back(SourcePtr(new Source(source)));
            else
                logging::Log(logging::LOG_WARNING, "Bad plot source: \"" + name + "\"");
        }
    }
    // Called once, after both axes are filled. A rebuild in between would pair new x sources with
    // old y sources and drop the settings of pairs that the finished axes still have.
    RebuildVisibles();
}

// Exactly the listed pairs become visible; a pair naming an unknown source is dropped
// silently, as its source was already reported with "sources".
void Plot::DeserializeVisibles(const script::ReflectedSerializer& serializer)
{
    const std::vector<util::StringList> lists =
        serializer.Get<std::vector<util::StringList>>("visible");
    // Emptied first, so that pairs the file does not list read as hidden in IsVisible.
    m_visibles.clear();
    const AllPlotSources& registry = *AllPlotSources::GetInstance();
    for (const util::StringList& names : lists)
    {
        // Guards the two index accesses below; a malformed entry is skipped and the remaining ones
        // are still read.
        if (names.size() != 2)
        {
            logging::Log(logging::LOG_WARNING, "Bad plot visibles");
            continue;
        }
        const PlotSourcePtr x = registry.FindSource(names[0]);
        const PlotSourcePtr y = registry.FindSource(names[1]);
        if (x && y)
            m_visibles.insert(std::make_pair(SourcePair(x, y), true));
    }
}

} // namespace app
