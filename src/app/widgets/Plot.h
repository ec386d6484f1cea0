#pragma once

#include "gui/Component.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "physics/StepListener.h"
#include "script/TypedAttributes.h"
#include "util/CallbackSet.h"
#include "util/HashMap_Closed.h"
#include "util/Hashers.h"
#include "util/Pointee.h"
#include "util/Singleton.h"
#include "util/String.h"
#include "util/VectorPOD.h"

#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace math
{
template <class T> struct TMatrix3;
}

namespace physics
{
class AbstractBody;
}

namespace script
{
class ReflectedSerializer;
}

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;
struct PlotBox;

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

// Axis 0 is the horizontal (x) axis, axis 1 the vertical (y) one.
constexpr size_t PLOT_NUM_AXES = 2;

// Records quantities of one entity group at every integrating simulation step. Every pair of
// an x source and a y source is one curve; an axis holds sources of one unit when filled
// through AddSource. Nothing samples but the simulation's step notification.
class Plot : public gui::Component
{
public:
    // One plot source on an axis and its samples, the oldest first.
    class Source : public util::Pointee
    {
    public:
        explicit Source(const PlotSourcePtr& source);
        ~Source() override;

        PlotSourcePtr m_source;
        util::VectorPOD<double> m_samples;
    };
    using SourcePtr = util::SharedPtr<Source>;
    using SourceList = std::vector<SourcePtr>;

    // Samples its plot after every step that integrates. The plot clears the pointer when it
    // dies, as the simulation may still hold the listener in a round under way.
    class SimListener : public physics::StepListener
    {
    public:
        explicit SimListener(Plot* plot);
        void OnStep(int stage, math::real stepLength) override;

        Plot* m_plot;
    };

    // One curve: the y quantity over the x quantity. Ordered by the addresses of the two
    // sources, the x source first.
    struct SourcePair
    {
        SourcePair(const PlotSourcePtr& xSource, const PlotSourcePtr& ySource)
            : x(xSource), y(ySource)
        {
        }
        bool operator<(const SourcePair& other) const
        {
            if (x < other.x)
                return true;
            if (other.x < x)
                return false;
            return y < other.y;
        }

        PlotSourcePtr x;
        PlotSourcePtr y;
    };
    using VisibleMap = std::map<SourcePair, bool>;

    // The group may be null. Time on x, total energy on y, sampled from now on.
    explicit Plot(const GroupPtr& group);
    // The listener leaves the simulation first.
    ~Plot() override;

    // One sample of every source for a step of that length; 0 takes none. No exception
    // leaves it: a failing source is logged and the step's row taken back.
    void UpdatePlot(float dt);
    // Nothing for a source the axis holds; sources of another unit leave the axis.
    void AddSource(size_t axis, const PlotSourcePtr& source);
    // The first entry of the same name key; nothing, and no callback, without one.
    void RemoveSource(size_t axis, const PlotSourcePtr& source);
    // By name key.
    bool HasSource(size_t axis, const PlotSourcePtr& source) const;
    PlotSourceList GetPlotSourceList(size_t axis) const;
    const SourceList& GetSources(size_t axis) const;

    // False for a pair without an entry.
    bool IsVisible(const SourcePair& pair) const;
    // Makes the entry when missing; calls no change callback.
    void SetVisible(const SourcePair& pair, bool visible);
    const VisibleMap& GetVisibles() const { return m_visibles; }
    // Called after every RebuildVisibles.
    void AddChangeCallback(const util::CallbackPtr& callback);
    // One entry per curve, keeping the flags of the pairs it had, new ones visible.
    void RebuildVisibles();
    void ClearSamples();

    // The base look, then the plot over the whole component.
    void DrawComp() override;
    // Curves, axes and legends fitted to a drawing area of w x h GUI pixels; nothing when
    // either is 0.
    void DrawPlot(float w, float h);
    // One axis line with its ticks and labels; nothing without a unit shared by its sources.
    void DrawAxis(size_t axis, const PlotBox& box, const math::TMatrix3<double>& m, float w,
                  float h);
    // The unit index all sources of the axis share; 8 without a source, 9 for mixed units.
    int GetAxisUnit(size_t axis) const;
    // The y quantity's text, " / ", the x quantity's text.
    static util::String GetPairLabel(const SourcePair& pair);
    // The curve's colour, the same in every run: it depends only on the two name keys.
    static math::Vec3 GetPairColor(const SourcePair& pair);

    // The samples as comma-separated text: a line of the translated names, then one row per
    // sample pair, oldest first, every source's newest samples paired as the curves pair them.
    // False, with the old file kept, when it cannot be written.
    bool ExportCSV(const util::String& path) const;
    // The plot drawn afresh at its size in whole pixels into the window's drawing buffer and
    // written as a PNG, with an alpha channel under "screenshotsWithAlpha". False, with the old
    // file kept, when drawing, grabbing or writing fails or the picture does not fit the window.
    bool SaveImage(const util::String& path);

    const GroupPtr& GetGroup() const { return m_group; }
    bool GetDrawLegends() const { return m_drawLegends.Get(); }
    bool GetDrawAxes() const { return m_drawAxes.Get(); }

    // The attributes, then "sources" (the name keys of each axis) and "visible" (an [x, y]
    // pair of keys per visible curve, in curve order).
    void Serialize(script::ReflectedSerializer& serializer) const override;
    // Unknown names are warned and skipped; a "sources" of another count than two lists is
    // refused as a whole.
    void Deserialize(const script::ReflectedSerializer& serializer) override;

private:
    void DeserializeSources(const script::ReflectedSerializer& serializer);
    void DeserializeVisibles(const script::ReflectedSerializer& serializer);
    // Asks every source once; false when one failed, whose partial row is then taken back.
    bool SampleSources();
    void DrawCurves(const math::TMatrix3<double>& m, bool shaders);
    void DrawLegends();

    GroupPtr m_group;
    std::vector<SourceList> m_sources;
    util::SharedPtr<SimListener> m_simListener;
    script::AttribHandle<bool> m_drawLegends;
    script::AttribHandle<bool> m_drawAxes;
    VisibleMap m_visibles;
    util::CallbackSet m_changeCallbacks;
};

using PlotPtr = util::SharedPtr<Plot>;

} // namespace app
