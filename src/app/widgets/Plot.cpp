#include "app/widgets/Plot.h"

#include "app/entities/EnergyTotals.h"
#include "app/entities/FiniteGeomEntity.h"
#include "app/scene/Group.h"
#include "physics/Simulation.h"
#include "physics/body/Geom.h"
#include "physics/water/Particle.h"
#include "util/Assert.h"

#include <cmath>
#include <limits>

namespace app
{

namespace
{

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
        if (!shape || !shape->GetGeom())
            continue;
        const physics::Geom& geom = *shape->GetGeom();
        const double weight = WeightOf(geom);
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
    if (moments.inertia == 0 || !std::isfinite(moments.inertia))
        return kNaN;
    return moments.momentum / moments.inertia;
}

PlotSourceEnergy::PlotSourceEnergy(const char* name, const std::set<int>& components)
    : PlotSource(name, 3), m_components(components)
{
    for (int component : m_components)
        CODE_ASSERT(component >= 0 && component < PLOT_NUM_ENERGY_COMPONENTS);
}

PlotSourceEnergy::~PlotSourceEnergy() = default;

// Whatever the group's energy read-out yields passes on, finite or not.
double PlotSourceEnergy::GetValue(GroupPtr group) const
{
    const Group& members = *group;
    EnergyTotals energy = {};
    members.CalculateEnergy(energy);
    double sum = 0;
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
    if (total == 0 || !std::isfinite(total))
        return math::TVector2<double>(kNaN, kNaN);
    return math::TVector2<double>(x / total, y / total);
}

// A particle is a point mass: no spin and no moment of inertia of its own.
GroupAngularMomentum CalcGroupAngularMomentum(const Group& group)
{
    const math::TVector2<double> center = CalcGroupMassCenter(group);
    if (!math::IsFinite(center))
        return GroupAngularMomentum{kNaN, kNaN};
    GroupAngularMomentum sums{0, 0};
    ForEachCountedObject(group,
                         [&](const physics::AbstractBody& object, double m, bool spins)
                         {
                             const double rx = object.m_pos.x - center.x;
                             const double ry = object.m_pos.y - center.y;
                             const double vx = object.m_vel.x;
                             const double vy = object.m_vel.y;
                             const double orbit = m * (rx * vy - ry * vx);
                             const double offset = m * (rx * rx + ry * ry);
                             if (spins)
                             {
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
    std::set<int> components;
};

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
    for (const PlotSourcePtr& source : m_sourceList)
        m_sourceMap[util::String(source->GetName())] = source;
}

AllPlotSources::~AllPlotSources() = default;

PlotSourcePtr AllPlotSources::FindSource(const util::String& name) const
{
    const SourceMap::const_iterator found = m_sourceMap.find(name);
    return found == m_sourceMap.end() ? PlotSourcePtr() : found->second;
}

} // namespace app
