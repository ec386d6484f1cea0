/*
 * Drives app::Plot through simulation steps, change callbacks and its saved form, and checks what
 * it samples, shows and writes. An integrating step adds one value per source when the plot has a
 * group and sources on both axes; each x source paired with a y source is a curve with a
 * visibility flag. Helpers turn names, sample counts and curves into plain lists, so that a test
 * can compare whole states. The simulation, the source registry, the widget factory and the
 * serializer are reached through process-wide instances, so the fixtures must mind what outlives a
 * test.
 */
#include "SceneFixture.h"
#include "SceneWriterFixture.h"

#include "app/files/Serializer.h"
#include "app/widgets/Plot.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "physics/Simulation.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "support/FailureText.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace plottest
{
namespace
{

using app::Plot;
using app::PlotSourcePtr;
using math::Vec2;
using util::String;
using util::StringList;

// Axis indexes as Plot's methods take them; the error test below passes 2 as the first index that
// is refused.
const size_t kX = 0;
const size_t kY = 1;

// A key the registry does not know fails the test with the key as message, but the null pointer is
// still returned, so the caller runs on with it.
PlotSourcePtr Source(const char* key)
{
    const PlotSourcePtr source = app::AllPlotSources::GetInstance()->FindSource(key);
    EXPECT_TRUE(source) << key;
    return source;
}

// The x source comes first, as in the keys of GetVisibles(); swapped arguments would name a pair
// that is no curve.
Plot::SourcePair Pair(const char* x, const char* y)
{
    return Plot::SourcePair(Source(x), Source(y));
}

// A source outside the registry that fails on the calls it is told, counting every call.
class TestSource : public app::PlotSource
{
public:
    using Failure = std::function<void()>;

    TestSource(const char* name, int unit, double value) : PlotSource(name, unit), m_value(value) {}
    // The call is counted before the test for failure, so m_failOnCall counts from 1: with 2, the
    // first reading gives m_value and the second runs m_failure. A failure that returned instead
    // of throwing would fall through to m_value.
    double GetValue(app::GroupPtr) const override
    {
        ++m_calls;
        if (m_failure && m_calls == m_failOnCall)
            m_failure();
        return m_value;
    }

    double m_value;
    // Mutable because GetValue is const in the base class, yet the tests need to know how often a
    // source was asked.
    mutable int m_calls = 0;
    // The default 0 matches no call, as the count is already 1 at the first comparison.
    int m_failOnCall = 0;
    Failure m_failure;
};

using TestSourcePtr = util::SharedPtr<TestSource>;

// The plot's listener among the simulation's, null when it is not there.
const Plot::SimListener* ListenerOf(const Plot& plot)
{
    // The simulation holds listeners of other kinds and of other plots too, so the cast picks the
    // kind and the back pointer picks the plot. The result is borrowed: it dangles once the plot
    // has removed its listener.
    for (const physics::StepListenerPtr& listener :
         physics::Simulation::GetInstance()->m_postIntListeners)
    {
        const auto* own = dynamic_cast<const Plot::SimListener*>(listener.Get());
        if (own && own->m_plot == &plot)
            return own;
    }
    return nullptr;
}

// Names stand in the axis's own order, so comparing them checks the order of the sources as well
// as their presence.
StringList Names(const Plot& plot, size_t axis)
{
    StringList names;
    for (const PlotSourcePtr& source : plot.GetPlotSourceList(axis))
        names.push_back(source->GetName());
    return names;
}

// The sample count of every source, x axis first.
std::vector<size_t> Counts(const Plot& plot)
{
    // A new plot gives two counts, one for the time and one for the energy; a source added to y
    // appends its count at the end, while one added to x would shift the y counts.
    std::vector<size_t> counts;
    for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
        for (const Plot::SourcePtr& entry : plot.GetSources(axis))
            counts.push_back(entry->m_samples.size());
    return counts;
}

// The samples are copied, so the result does not change when the plot samples again; at() throws
// for an index past the axis's last source.
std::vector<double> Samples(const Plot& plot, size_t axis, size_t index)
{
    const util::VectorPOD<double>& samples = plot.GetSources(axis).at(index)->m_samples;
    return std::vector<double>(samples.begin(), samples.end());
}

// The visible curves as "x/y" texts, in the map's order sorted by name.
StringList VisibleCurves(const Plot& plot)
{
    // Entries whose flag is false are hidden curves and are left out. Sorting the texts frees the
    // expected lists from the order of the map's keys, which need not follow the names.
    StringList curves;
    for (const auto& entry : plot.GetVisibles())
        if (entry.second)
            curves.push_back(String(entry.first.x->GetName()) + "/" + entry.first.y->GetName());
    std::sort(curves.begin(), curves.end());
    return curves;
}

// What the plot writes, as scene text runs it and hands it to a reader.
String SavedText(const Plot& plot)
{
    script::ReflectedSerializer saved;
    plot.Serialize(saved);
    return saved.ToCodeBlock()->ToCode();
}

// The way back from SavedText: running the code yields the argument object, ReadRecord fills a
// record from it with default settings, and the plot takes its values from that record. Values
// missing from the text stay as the plot has them.
void ReadBack(const String& code, Plot& plot)
{
    const script::ObjectPtr argument = script::Parser::GetInstance()->ExecuteCode(code);
    script::ReflectedSerializer record;
    app::ReadRecord(argument, script::Settings(), record);
    plot.Deserialize(record);
}

class PlotTest : public apptest::SceneTest
{
protected:
    // Integrating steps advance the simulation's clock, which outlives the test. Without this
    // reset, the sampling test would not find its first time sample at 0.
    ~PlotTest() override { m_sim.m_time = 0; }

    // Over a group of one moving box of the scene.
    util::SharedPtr<Plot> MakePlot()
    {
        // The velocity gives the box kinetic energy, so an energy sample above 0 can be expected.
        // A second call replaces m_group, which therefore belongs to the last plot made here.
        const auto box = AddedBox(Vec2(0, 0));
        box->GetBody()->m_vel = Vec2(2, 0);
        box->GetBody()->Refresh();
        m_group = MakeGroup({box});
        return util::SharedPtr<Plot>(new Plot(m_group));
    }

    app::GroupPtr m_group;
};

TEST_F(PlotTest, ANewPlotShowsTheTotalEnergyOverTimeAndListensUntilItDies)
{
    util::SharedPtr<Plot> plot = MakePlot();
    EXPECT_EQ(StringList{"Plot_SimTime"}, Names(*plot, kX));
    EXPECT_EQ(StringList{"Plot_Energy"}, Names(*plot, kY));
    EXPECT_EQ(StringList{"Plot_SimTime/Plot_Energy"}, VisibleCurves(*plot));
    // One x source times one y source makes a single entry.
    EXPECT_EQ(1u, plot->GetVisibles().size());
    EXPECT_EQ(m_group, plot->GetGroup());
    EXPECT_EQ(std::vector<size_t>({0, 0}), Counts(*plot));

    EXPECT_EQ("Plot", plot->GetReflectedName());
    EXPECT_FALSE(plot->GetDrawLegends());
    EXPECT_TRUE(plot->GetDrawAxes());
    EXPECT_EQ("false", plot->FindValue("drawLegends")->ToString());
    EXPECT_EQ("true", plot->FindValue("drawAxes")->ToString());
    EXPECT_FALSE(plot->GetLayout());
    EXPECT_EQ(Vec2(64, 64), plot->GetMinSize());
    EXPECT_EQ(Vec2(512, 512), plot->GetSize());

    // Must be an assertion that ends the test, since the pointer is dereferenced just below.
    ASSERT_TRUE(ListenerOf(*plot));
    const size_t listeners = m_sim.m_postIntListeners.size();
    apptest::DeathRecorder deaths;
    deaths.Watch(*ListenerOf(*plot), "listener");
    // Drops the one reference to the plot. Its destructor has to take the listener out of the
    // simulation, and the recorded death shows that nobody else kept the listener alive.
    plot.Reset(nullptr);
    EXPECT_EQ(listeners - 1, m_sim.m_postIntListeners.size());
    EXPECT_EQ(StringList{"listener"}, deaths.Deaths());
    // A listener left behind would be called here with a pointer to the dead plot.
    m_sim.Step(true);
}

// Each row acts on the plot left by the rows before it.
TEST_F(PlotTest, AnAxisHoldsEachNameKeyOnceAndOneUnit)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    // The counter stands for whoever redraws on a change; the rows use it to tell a real change
    // from an action that did nothing.
    plot->AddChangeCallback(counter->Callback());
    enum Action
    {
        kAdd,
        kRemove,
    };
    const struct
    {
        const char* name;
        Action action;
        size_t axis;
        const char* key;
        // The names expected on both axes after the action, not before it; the axis that was not
        // touched is checked as well.
        StringList x;
        StringList y;
        // Notifications from this row alone, as the counter is cleared before each action: 1 for a
        // change, 0 for a duplicate or for removing an absent source.
        int calls;
    } rows[] = {
        {"a duplicate", kAdd, kX, "Plot_SimTime", {"Plot_SimTime"}, {"Plot_Energy"}, 0},
        {"another unit replaces",
         kAdd,
         kX,
         "Plot_Angular_Velocity",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy"},
         1},
        {"removing an absent one",
         kRemove,
         kX,
         "Plot_SimTime",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy"},
         0},
        {"the same unit joins",
         kAdd,
         kY,
         "Plot_Energy_Kinetic",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy", "Plot_Energy_Kinetic"},
         1},
        {"a duplicate among two",
         kAdd,
         kY,
         "Plot_Energy_Kinetic",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy", "Plot_Energy_Kinetic"},
         0},
        {"a third in order",
         kAdd,
         kY,
         "Plot_Energy_Potential",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy", "Plot_Energy_Kinetic", "Plot_Energy_Potential"},
         1},
        {"removing the first",
         kRemove,
         kY,
         "Plot_Energy",
         {"Plot_Angular_Velocity"},
         {"Plot_Energy_Kinetic", "Plot_Energy_Potential"},
         1},
        {"a velocity replaces both",
         kAdd,
         kY,
         "Plot_Speed",
         {"Plot_Angular_Velocity"},
         {"Plot_Speed"},
         1},
        {"emptying an axis", kRemove, kX, "Plot_Angular_Velocity", {}, {"Plot_Speed"}, 1},
        {"into an empty axis", kAdd, kX, "Plot_Position_X", {"Plot_Position_X"}, {"Plot_Speed"}, 1},
    };
    // Joining depends on the unit. With the kinetic and potential energy on y, adding Plot_Speed
    // brings another unit, so both go and Plot_Speed stands alone, with one notification for the
    // whole exchange.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        counter->calls = 0;
        if (row.action == kAdd)
            plot->AddSource(row.axis, Source(row.key));
        else
            plot->RemoveSource(row.axis, Source(row.key));
        EXPECT_EQ(row.x, Names(*plot, kX));
        EXPECT_EQ(row.y, Names(*plot, kY));
        EXPECT_EQ(row.calls, counter->calls);
        // The map holds the full product of the axes: one x name and three y names give 3 entries,
        // and an emptied axis gives 0.
        EXPECT_EQ(row.x.size() * row.y.size(), plot->GetVisibles().size());
        EXPECT_EQ(plot->GetVisibles().size(), VisibleCurves(*plot).size()) << "all visible";
    }

    // The name key's address is the identity, not its text.
    const char* const key = Source("Plot_Speed")->GetName();
    // The same text at another address. The string is a named local so that the characters stay
    // valid while the temporary source below points at them.
    const std::string copy = key;
    EXPECT_TRUE(plot->HasSource(kY, PlotSourcePtr(new TestSource(key, 2, 0))));
    EXPECT_FALSE(plot->HasSource(kY, PlotSourcePtr(new TestSource(copy.c_str(), 2, 0))));
    // The source is on y, and only the axis asked for is searched.
    EXPECT_FALSE(plot->HasSource(kX, Source("Plot_Speed")));
}

TEST_F(PlotTest, AnAxisPastTheLastOrANullCallbackIsACodingError)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    const PlotSourcePtr speed = Source("Plot_Speed");
    // The calls are wrapped in functions so that nothing runs before FailureText does and can
    // catch what it throws.
    const struct
    {
        const char* name;
        std::function<void()> call;
    } rows[] = {
        {"AddSource", [&] { plot->AddSource(2, speed); }},
        {"RemoveSource", [&] { plot->RemoveSource(2, speed); }},
        {"HasSource", [&] { plot->HasSource(2, speed); }},
        {"GetPlotSourceList", [&] { plot->GetPlotSourceList(app::PLOT_NUM_AXES); }},
    };
    // The message quotes the failed condition, so finding it shows that the axis check itself
    // threw and not some later access. Renaming the checked variable means changing this text.
    for (const auto& row : rows)
        EXPECT_NE(std::string::npos, testsupport::FailureText<BadCoderException>(row.call).find(
                                         "failed: \"axis < PLOT_NUM_AXES\""))
            << row.name;
    EXPECT_NE(std::string::npos, testsupport::FailureText<BadCoderException>(
                                     [&] { plot->AddChangeCallback(util::CallbackPtr()); })
                                     .find("failed: \"c\""));
    // The refused calls have left the plot as it was made.
    EXPECT_EQ(StringList{"Plot_SimTime"}, Names(*plot, kX));
    EXPECT_EQ(StringList{"Plot_Energy"}, Names(*plot, kY));
}

// Hiding calls nobody; a rebuild keeps the flags of the curves that stay and shows new ones,
// and forgets pairs that are no curve.
TEST_F(PlotTest, AHiddenCurveStaysHiddenWhenSourcesJoin)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    plot->AddChangeCallback(counter->Callback());
    const Plot::SourcePair total = Pair("Plot_SimTime", "Plot_Energy");
    // Plot_Speed is on neither axis, so this pair belongs to no curve.
    const Plot::SourcePair stray = Pair("Plot_Speed", "Plot_Energy");
    EXPECT_FALSE(plot->IsVisible(stray)) << "no entry";
    plot->SetVisible(total, false);
    // SetVisible does not ask whether the pair is a curve: it makes an entry, which lives until
    // the next rebuild.
    plot->SetVisible(stray, true);
    EXPECT_EQ(0, counter->calls);
    EXPECT_FALSE(plot->IsVisible(total));
    EXPECT_TRUE(plot->IsVisible(stray)) << "an entry of its own";

    // Adding a source rebuilds the map from the axes. The hidden total keeps its flag, the new
    // kinetic curve starts visible, and the stray pair is dropped because no axis yields it.
    plot->AddSource(kY, Source("Plot_Energy_Kinetic"));
    EXPECT_EQ(1, counter->calls);
    EXPECT_FALSE(plot->IsVisible(total));
    EXPECT_TRUE(plot->IsVisible(Pair("Plot_SimTime", "Plot_Energy_Kinetic")));
    EXPECT_FALSE(plot->IsVisible(stray)) << "no curve, no entry";
    EXPECT_EQ(2u, plot->GetVisibles().size());

    // Removing and adding a curve's source again shows it anew.
    plot->RemoveSource(kY, Source("Plot_Energy"));
    // The removal has already dropped the entry together with its hidden flag, so the pair that
    // comes back is new and gets the default, visible.
    plot->AddSource(kY, Source("Plot_Energy"));
    EXPECT_TRUE(plot->IsVisible(total));
}

TEST_F(PlotTest, EveryIntegratingStepTakesOneSampleOfEverySource)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    const double dt = m_sim.m_timeDelta.Get();
    for (int i = 0; i < 3; ++i)
        m_sim.Step(true);
    // One count for the time and one for the energy, each with one sample per step.
    EXPECT_EQ(std::vector<size_t>({3, 3}), Counts(*plot));
    EXPECT_EQ(std::vector<double>({0, dt, 2 * dt}), Samples(*plot, kX, 0))
        << "the time as the step ends, before it advances";
    // Asking the source again after the step must give exactly the last sample, so the sampled
    // state is the one the step leaves behind.
    EXPECT_EQ(Source("Plot_Energy")->GetValue(m_group), Samples(*plot, kY, 0).back());
    EXPECT_GT(Samples(*plot, kY, 0).back(), 0) << "the box moves";

    // Neither a step that does not integrate nor a direct update of length 0 may add a row;
    // otherwise a paused scene would go on filling the plot.
    m_sim.Step(false);
    plot->UpdatePlot(0);
    EXPECT_EQ(std::vector<size_t>({3, 3}), Counts(*plot)) << "steps of length 0";

    // A late source starts empty; the others keep their rows.
    plot->AddSource(kY, Source("Plot_Energy_Kinetic"));
    // The time and the total energy grow from 3 to 4, while the new source has 1. Columns of one
    // plot can therefore differ in length, and a late source's first sample belongs to a later row
    // of x.
    m_sim.Step(true);
    EXPECT_EQ(std::vector<size_t>({4, 4, 1}), Counts(*plot));
}

TEST_F(PlotTest, WithoutAGroupOrWithAnEmptyAxisNothingIsKept)
{
    const struct
    {
        const char* name;
        bool group;
        // The axis to strip of its sources, with PLOT_NUM_AXES standing for neither.
        size_t emptied;
    } rows[] = {
        {"no group", false, app::PLOT_NUM_AXES},
        {"an empty x axis", true, kX},
        {"an empty y axis", true, kY},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        util::SharedPtr<Plot> plot = MakePlot();
        // Replaces the plot that MakePlot built, which dies here along with its listener, so the
        // steps below reach the plot without a group.
        if (!row.group)
            plot.Reset(new Plot(app::GroupPtr()));
        plot->AddSource(kY, Source("Plot_Energy_Kinetic"));
        if (row.emptied < app::PLOT_NUM_AXES)
            for (const PlotSourcePtr& source : plot->GetPlotSourceList(row.emptied))
                plot->RemoveSource(row.emptied, source);
        // One sample is planted by hand in every source that is left. Counts of 0 after the steps
        // then show that old samples are thrown away, and not merely that no new ones came.
        for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
            for (const Plot::SourcePtr& entry : plot->GetSources(axis))
                entry->m_samples.push_back(1);
        testsupport::LogCapture log;
        m_sim.Step(true);
        m_sim.Step(true);
        for (size_t count : Counts(*plot))
            EXPECT_EQ(0u, count);
        // The streamed front() is evaluated only when the expectation fails, that is, when the
        // list has an element.
        EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
        // Staying idle must not end the listening, or the plot could not resume once it has
        // something to sample.
        EXPECT_TRUE(ListenerOf(*plot));
    }
}

// The failing source is reported and the step's row taken back, the sources after it still
// asked; the plot goes on listening and samples the next step. Storage that can grow no
// further starts the recording afresh.
TEST_F(PlotTest, AFailingSourceCostsOnlyItsStepsRow)
{
    const struct
    {
        const char* name;
        // Runs inside GetValue in the middle of a step; each of the three throws.
        TestSource::Failure failure;
        const char* warning;
        // The expected counts after the failed step, in the order time, energy, failing source,
        // source after it.
        std::vector<size_t> afterFailure;
    } rows[] = {
        {"an error",
         [] { throw std::runtime_error("no reading"); },
         "Plot source \"Test_Failing\" failed: no reading",
         {1, 1, 1, 1}},
        {"a null group",
         [] { (void)*app::GroupPtr(); },
         "Plot source \"Test_Failing\" failed: Tried to dereference a NULL SharedPtr",
         {1, 1, 1, 1}},
        {"no memory",
         [] { throw std::bad_alloc(); },
         "Plot source \"Test_Failing\" failed: std::bad_alloc",
         {0, 0, 0, 0}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const util::SharedPtr<Plot> plot = MakePlot();
        // Unit 3 has to be the unit of Plot_Energy: both test sources must join it on y, which the
        // four counts below confirm. Another unit would have replaced the energy.
        const TestSourcePtr failing(new TestSource("Test_Failing", 3, 5));
        const TestSourcePtr after(new TestSource("Test_After", 3, 7));
        failing->m_failure = row.failure;
        // The first step succeeds and leaves a full row, so the second has something to keep or to
        // lose.
        failing->m_failOnCall = 2;
        plot->AddSource(kY, failing);
        plot->AddSource(kY, after);
        m_sim.Step(true);
        EXPECT_EQ(std::vector<size_t>({1, 1, 1, 1}), Counts(*plot));

        testsupport::LogCapture log;
        // The time and the energy are sampled before the failing source throws, so their new
        // values have to be removed again to return to {1, 1, 1, 1}. For bad_alloc the samples of
        // all sources are cleared instead.
        m_sim.Step(true);
        EXPECT_TRUE(log.Contains(row.warning)) << log.Texts().front();
        // A failing source is worth a warning, not an error.
        EXPECT_TRUE(log.Texts({logging::LOG_ERROR}).empty()) << log.Texts().front();
        EXPECT_EQ(row.afterFailure, Counts(*plot));
        // One call per step: the exception did not cut the round short.
        EXPECT_EQ(2, after->m_calls) << "asked after the failure";
        ASSERT_TRUE(ListenerOf(*plot)) << "still listening";

        // Taken before the step because the sample holds the time before it advances.
        const double time = m_sim.m_time;
        m_sim.Step(true);
        // After an error the next step makes {2, 2, 2, 2}, after the cleared recording {1, 1, 1,
        // 1}.
        std::vector<size_t> next = row.afterFailure;
        for (size_t& count : next)
            ++count;
        EXPECT_EQ(next, Counts(*plot));
        // Index 0 on y is the energy the plot starts with, so the failing source is 1 and the one
        // after it 2.
        EXPECT_EQ(5, Samples(*plot, kY, 1).back());
        EXPECT_EQ(7, Samples(*plot, kY, 2).back());
        EXPECT_EQ(time, Samples(*plot, kX, 0).back()) << "the rows pair";
    }
}

TEST_F(PlotTest, TheSavedSourcesAndCurvesReadBack)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    plot->AddSource(kY, Source("Plot_Energy_Kinetic"));
    plot->AddSource(kY, Source("Plot_Energy_Potential"));
    // Hides the middle one of three curves, so that the saved list has a gap and cannot pass for
    // the first or last entries.
    plot->SetVisible(Pair("Plot_SimTime", "Plot_Energy_Kinetic"), false);
    plot->FindVariable("drawLegends")->SetValue(script::ToObject(true));
    ASSERT_TRUE(plot->GetDrawLegends());

    script::ReflectedSerializer saved;
    plot->Serialize(saved);
    // Two lists of names, x before y; their position alone tells the axis.
    EXPECT_EQ(
        (std::vector<StringList>{{"Plot_SimTime"},
                                 {"Plot_Energy", "Plot_Energy_Kinetic", "Plot_Energy_Potential"}}),
        saved.Get<std::vector<StringList>>("sources"));
    // Only visible pairs are written, x name first, so a hidden curve is known by its absence.
    EXPECT_EQ((std::vector<StringList>{{"Plot_SimTime", "Plot_Energy"},
                                       {"Plot_SimTime", "Plot_Energy_Potential"}}),
              saved.Get<std::vector<StringList>>("visible"))
        << "in curve order";
    EXPECT_FALSE(saved.Has("drawAxes")) << "at its default";
    const String code = saved.ToCodeBlock()->ToCode();
    EXPECT_EQ(code, SavedText(*plot)) << "two saves read the same";

    // Starts with the default sources and no group, so whatever matches the first plot later must
    // have come from the text.
    const util::SharedPtr<Plot> back(new Plot(app::GroupPtr()));
    const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
    back->AddChangeCallback(counter->Callback());
    testsupport::LogCapture log;
    ReadBack(code, *back);
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();
    EXPECT_EQ(Names(*plot, kX), Names(*back, kX));
    EXPECT_EQ(Names(*plot, kY), Names(*back, kY));
    EXPECT_EQ(VisibleCurves(*plot), VisibleCurves(*back));
    EXPECT_FALSE(back->IsVisible(Pair("Plot_SimTime", "Plot_Energy_Kinetic")));
    EXPECT_TRUE(back->GetDrawLegends());
    EXPECT_TRUE(back->GetDrawAxes());
    // Four sources are read, yet the callback runs once: reading does not go through one
    // notification per source.
    EXPECT_EQ(1, counter->calls) << "the rebuild after the sources";
    EXPECT_EQ(code, SavedText(*back));
}

// Saved with its only curve hidden, a plot writes no pair; reading that hides every curve.
TEST_F(PlotTest, AnEmptyVisibleListHidesEveryCurve)
{
    const util::SharedPtr<Plot> plot = MakePlot();
    plot->SetVisible(Pair("Plot_SimTime", "Plot_Energy"), false);
    script::ReflectedSerializer saved;
    plot->Serialize(saved);
    // The entry is written even though it is empty. That matters, because a record without it
    // leaves the curves visible.
    EXPECT_TRUE(saved.Get<std::vector<StringList>>("visible").empty());

    const util::SharedPtr<Plot> back(new Plot(app::GroupPtr()));
    // Two visible curves before reading, so hiding only the first would not pass.
    back->AddSource(kY, Source("Plot_Energy_Kinetic"));
    script::ReflectedSerializer record;
    // The record names no sources, so the reader has to apply the list to the curves it already
    // has.
    record.Set("visible", std::vector<StringList>());
    back->Deserialize(record);
    EXPECT_TRUE(VisibleCurves(*back).empty());
    EXPECT_EQ(2u, back->GetSources(kY).size()) << "the sources stay";
}

TEST_F(PlotTest, DamagedEntriesAreReportedAndTheRestRead)
{
    using Lists = std::vector<StringList>;
    // Each row gives the entries of one record, then the expected messages and the state of the
    // plot after reading. The plot starts from its defaults every time, so unchanged names mean
    // that the entry was refused.
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, Lists>> entries;
        StringList warnings;
        StringList errors;
        StringList x;
        StringList y;
        StringList visible;
    } rows[] = {
        {"one source list",
         {{"sources", {{"Plot_Speed"}}}},
         {},
         {"Bad source list"},
         {"Plot_SimTime"},
         {"Plot_Energy"},
         {"Plot_SimTime/Plot_Energy"}},
        {"three source lists",
         {{"sources", {{"Plot_Speed"}, {"Plot_Speed"}, {"Plot_Speed"}}}},
         {},
         {"Bad source list"},
         {"Plot_SimTime"},
         {"Plot_Energy"},
         {"Plot_SimTime/Plot_Energy"}},
        {"unknown names, any case",
         {{"sources", {{"plot_simtime", "Plot_Nothing"}, {"PLOT_ENERGY", ""}}}},
         {"Bad plot source: \"Plot_Nothing\"", "Bad plot source: \"\""},
         {},
         {"Plot_SimTime"},
         {"Plot_Energy"},
         {"Plot_SimTime/Plot_Energy"}},
        {"duplicates and mixed units as they come",
         {{"sources", {{"Plot_Speed", "Plot_SimTime", "Plot_Speed"}, {}}}},
         {},
         {},
         {"Plot_Speed", "Plot_SimTime", "Plot_Speed"},
         {},
         {}},
        {"a visible list of three",
         {{"sources", {{"Plot_SimTime"}, {"Plot_Energy", "Plot_Speed"}}},
          {"visible",
           {{"Plot_SimTime", "Plot_Energy", "Plot_Speed"}, {"plot_simtime", "plot_speed"}}}},
         {"Bad plot visibles"},
         {},
         {"Plot_SimTime"},
         {"Plot_Energy", "Plot_Speed"},
         {"Plot_SimTime/Plot_Speed"}},
        {"a visible pair of an unknown name",
         {{"visible", {{"Plot_SimTime", "Plot_Nothing"}, {"Plot_SimTime", "Plot_Energy"}, {}}}},
         {"Bad plot visibles"},
         {},
         {"Plot_SimTime"},
         {"Plot_Energy"},
         {"Plot_SimTime/Plot_Energy"}},
    };
    // Exactly two source lists are needed; one or three are an error and change nothing. Single
    // unknown names are skipped with a warning each, while the rest are found whatever their case.
    // Duplicates and mixed units are taken as written, unlike in AddSource. In the last row two of
    // three visible entries are bad, but one warning covers the list and the good pair is still
    // shown.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const util::SharedPtr<Plot> plot = MakePlot();
        const util::SharedPtr<apptest::Counter> counter(new apptest::Counter);
        plot->AddChangeCallback(counter->Callback());
        script::ReflectedSerializer record;
        for (const auto& entry : row.entries)
            record.Set(entry.first, entry.second);
        // Captured from here on, so messages from building the plot do not count.
        testsupport::LogCapture log;
        plot->Deserialize(record);
        EXPECT_EQ(row.warnings, log.Texts({logging::LOG_WARNING}));
        EXPECT_EQ(row.errors, log.Texts({logging::LOG_ERROR}));
        EXPECT_EQ(row.x, Names(*plot, kX));
        EXPECT_EQ(row.y, Names(*plot, kY));
        EXPECT_EQ(row.visible, VisibleCurves(*plot));
        // Skipped names still lead to a rebuild and one notification; a refused source list or a
        // record with visible pairs only leads to none.
        const bool rebuilt = record.Has("sources") && row.errors.empty();
        EXPECT_EQ(rebuilt ? 1 : 0, counter->calls);
    }

    // A value of the wrong kind fails the typed read; what was read before it stays.
    const util::SharedPtr<Plot> plot = MakePlot();
    script::ReflectedSerializer record;
    record.SetObject("drawLegends", script::ToObject(true));
    record.SetObject("sources", script::ToObject(3));
    // The returned text is the exception's message, so an empty one would mean that the read went
    // through.
    EXPECT_NE("", testsupport::FailureText<std::exception>([&] { plot->Deserialize(record); }));
    EXPECT_TRUE(plot->GetDrawLegends());
    EXPECT_EQ(StringList{"Plot_SimTime"}, Names(*plot, kX));
    EXPECT_EQ(StringList{"Plot_Energy"}, Names(*plot, kY));
}

// A plot as the body of a window over a group goes into the scene file and comes back from
// it; the test body's maker is registered once per process under an ID of its own.
class PlotSceneFileTest : public apptest::SceneWriterTest
{
protected:
    static constexpr const char* kPlotBody = "PlotTestBody";

    PlotSceneFileTest()
    {
        // The factory outlives the fixture, which is built anew for each test, hence the question
        // before registering. The maker captures nothing and can safely be called after this
        // object is gone.
        app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
        if (!factory.HasMaker(kPlotBody))
            factory.RegisterMaker(
                kPlotBody,
                [](const app::GroupPtr& group) { return gui::ComponentPtr(new Plot(group)); }, 0);
    }
    ~PlotSceneFileTest() override { app::Serializer::GetInstance()->BeginReading(); }

    // The cast to a reference throws std::bad_cast if the body is no Plot, so no null check is
    // needed. The reference lasts only as long as the widget's body.
    static Plot& BodyOf(const app::WidgetPtr& widget)
    {
        return dynamic_cast<Plot&>(*widget->GetBody());
    }
};

TEST_F(PlotSceneFileTest, APlotWindowComesBackWithItsSourcesAndCurves)
{
    const app::GroupPtr group = MakeGroup({AddedBox(Vec2(0, 0)), AddedBox(Vec2(3, 0))});
    const app::WidgetPtr widget = app::Widget::Create("Energy", kPlotBody, group);
    m_app.GetGUI().AddWindow(widget);
    Plot& plot = BodyOf(widget);
    // The first position replaces the default time, being of another unit, and the second joins
    // it; with the energy on y that makes two curves, one of them hidden next.
    plot.AddSource(kX, Source("Plot_Position_X"));
    plot.AddSource(kX, Source("Plot_Position_Y"));
    plot.SetVisible(Pair("Plot_Position_Y", "Plot_Energy"), false);
    plot.FindVariable("drawAxes")->SetValue(script::ToObject(false));

    const String path = m_dir + "/plot.vxn";
    const String again = m_dir + "/again.vxn";
    app::Serializer& serializer = *app::Serializer::GetInstance();
    serializer.SaveScene(path);
    // A second save of the same scene must be byte for byte the same, so saving neither changes
    // the scene nor writes anything that varies.
    serializer.SaveScene(again);
    EXPECT_EQ(apptest::ReadAll(path), apptest::ReadAll(again));

    testsupport::LogCapture log;
    serializer.Load(path, false);
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
        << log.Texts().front();
    // Loading has replaced the window rather than added one; the assertion also guards the front()
    // that follows.
    ASSERT_EQ(1u, m_app.GetGUI().GetWidgets().size());
    const app::WidgetPtr loaded = m_app.GetGUI().GetWidgets().front();
    // The old widget is still held here, so its address cannot have been reused: a different
    // pointer means a newly made window.
    ASSERT_NE(widget, loaded);
    const Plot& back = BodyOf(loaded);
    EXPECT_EQ((StringList{"Plot_Position_X", "Plot_Position_Y"}), Names(back, kX));
    EXPECT_EQ(StringList{"Plot_Energy"}, Names(back, kY));
    EXPECT_EQ(StringList{"Plot_Position_X/Plot_Energy"}, VisibleCurves(back));
    EXPECT_FALSE(back.GetDrawAxes());
    ASSERT_TRUE(back.GetGroup());
    EXPECT_EQ(2u, back.GetGroup()->m_entities.size());
    // The plot that was read back must be hooked to the simulation like one made by hand.
    EXPECT_TRUE(ListenerOf(back));
}

} // namespace
} // namespace plottest
