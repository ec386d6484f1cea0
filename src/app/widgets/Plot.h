#pragma once

#include "math/Vector2.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"

#include <set>
#include <vector>

namespace physics
{
class AbstractBody;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// The text an axis shows for a unit index: "s", "m", "m/s", "J", "Ns", "rad", "rad/s", "Js";
// empty for any other index.
const char* PlotUnitText(int unit);

// One plottable quantity of an entity group. The name key (a static language key) is the
// source's identity; sources hold no other state and compute every value afresh.
class PlotSource : public util::Pointee
{
public:
    PlotSource(const char* name, int unit);
    ~PlotSource() override;

    virtual double GetValue(GroupPtr group) const = 0;

    const char* GetName() const { return m_name; }
    int GetUnit() const { return m_unit; }

private:
    const char* const m_name;
    const int m_unit;
};

using PlotSourcePtr = util::SharedPtr<PlotSource>;
using PlotSourceList = std::vector<PlotSourcePtr>;

// The simulated time in seconds; the group is not looked at, so it may be null.
class PlotSourceTime : public PlotSource
{
public:
    explicit PlotSourceTime(const char* name);
    double GetValue(GroupPtr group) const override;
};

// The mean of a per-object quantity over the group's objects, weighted by their masses; NaN
// when no mass counts.
class PlotSourceMassWeighted : public PlotSource
{
public:
    PlotSourceMassWeighted(const char* name, int unit);
    double GetValue(GroupPtr group) const override;
    virtual double GetBodyValue(const physics::AbstractBody& object) const = 0;
};

class PlotSourcePositionX : public PlotSourceMassWeighted
{
public:
    explicit PlotSourcePositionX(const char* name);
    double GetBodyValue(const physics::AbstractBody& object) const override;
};

class PlotSourcePositionY : public PlotSourceMassWeighted
{
public:
    explicit PlotSourcePositionY(const char* name);
    double GetBodyValue(const physics::AbstractBody& object) const override;
};

class PlotSourceVelocityX : public PlotSourceMassWeighted
{
public:
    explicit PlotSourceVelocityX(const char* name);
    double GetBodyValue(const physics::AbstractBody& object) const override;
};

class PlotSourceVelocityY : public PlotSourceMassWeighted
{
public:
    explicit PlotSourceVelocityY(const char* name);
    double GetBodyValue(const physics::AbstractBody& object) const override;
};

// The mean of the objects' speeds, not the length of the mean velocity.
class PlotSourceSpeed : public PlotSourceMassWeighted
{
public:
    explicit PlotSourceSpeed(const char* name);
    double GetBodyValue(const physics::AbstractBody& object) const override;
};

// About the group's mass centre; NaN without one.
class PlotSourceAngularMomentum : public PlotSource
{
public:
    explicit PlotSourceAngularMomentum(const char* name);
    double GetValue(GroupPtr group) const override;
};

// The angular momentum over the moment of inertia about the mass centre; NaN when the moment
// is zero or not finite (a lone water particle has none).
class PlotSourceAngularVelocity : public PlotSource
{
public:
    explicit PlotSourceAngularVelocity(const char* name);
    double GetValue(GroupPtr group) const override;
};

// The indices of the energy sums a group fills.
enum PlotEnergyComponent
{
    PLOT_ENERGY_LINEAR = 0,
    PLOT_ENERGY_ROTATIONAL = 1,
    PLOT_ENERGY_GRAVITY = 2,
    PLOT_ENERGY_ATTRACTION = 3,
    PLOT_ENERGY_SPRING = 4,
    PLOT_NUM_ENERGY_COMPONENTS = 5,
};

// The sum of some of the group's energy components, added in ascending index order.
class PlotSourceEnergy : public PlotSource
{
public:
    // Every component is one of the indices above.
    PlotSourceEnergy(const char* name, const std::set<int>& components);
    ~PlotSourceEnergy() override;
    double GetValue(GroupPtr group) const override;

    const std::set<int>& GetComponents() const { return m_components; }

private:
    const std::set<int> m_components;
};

// The group's centre of mass; (NaN, NaN) when the counted masses add up to zero or to no
// finite number. Static objects and those of no finite mass do not count.
math::TVector2<double> CalcGroupMassCenter(const Group& group);

struct GroupAngularMomentum
{
    double momentum;
    double inertia;
};

// The angular momentum and the moment of inertia about the mass centre; both NaN when the
// centre is not finite.
GroupAngularMomentum CalcGroupAngularMomentum(const Group& group);

// Every plot source, one instance each, in a fixed order and by name without regard to case.
class AllPlotSources : public util::Pointee, public util::Singleton<AllPlotSources>
{
public:
    using SourceMap = util::HashMap_Closed<util::String, PlotSourcePtr, util::CaseInsensitiveHasher,
                                           util::CaseInsensitiveEquals>;

    AllPlotSources();
    ~AllPlotSources() override;

    // The simulated time first, the total energy last.
    const PlotSourceList& GetSourceList() const { return m_sourceList; }
    // Null when no source has that name.
    PlotSourcePtr FindSource(const util::String& name) const;

private:
    PlotSourceList m_sourceList;
    SourceMap m_sourceMap;
};

} // namespace app
