/*
 * Checks the arithmetic behind a plot by calling the drawing functions directly with numbers, so
 * the cases open no window. The cases follow the order in which a curve gets to the screen: the
 * range of an axis, the matrix that maps the box of ranges to pixels, the ticks and units, the
 * thinning of the mapped points, and the colour of a pair of sources. Where a case needs sources,
 * it builds a plot with the fixture and writes the samples straight into it.
 */
#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"
#include "PlotFixture.h"
#include "SceneFixture.h"

#include "app/widgets/PlotDrawing.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "support/GLWindow.h"
#include "support/RunProgram.h"
#include "util/Color.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using app::PlotBox;
using apptest::Samples;
using math::Vec2;
using util::String;
using util::StringList;

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The end further from zero is multiplied by 1.0001 and the end nearer to it divided, so the range
// widens on either side of zero: -3 to -1 becomes -3.0003 to about -0.9999. A range that is still
// next to nothing gets another 1e-12 at both ends, so zeros alone have a width to divide by. With
// no finite sample both ends are infinity, which tells the caller that there is nothing to map.
TEST(PlotRangeTest, FitsTheFiniteSamplesWithAMarginAtBothEnds)
{
    const struct
    {
        const char* name;
        Samples samples;
        double lo;
        double hi;
    } rows[] = {
        {"times 0 to 10", apptest::Evenly(0, 10, 11), 0, 10 * 1.0001},
        {"a constant 5", {5, 5, 5}, 5 / 1.0001, 5 * 1.0001},
        {"zeros", {0, 0}, -1e-12, 1e-12},
        {"-3 to -1", {-1, -2, -3}, -3 * 1.0001, -1 / 1.0001},
        {"-3 to -1 among NaN and infinities",
         {kNaN, -1, kInf, -3, -kInf, -kNaN},
         -3 * 1.0001,
         -1 / 1.0001},
        {"a tiny span away from 0", {1e-13, 2e-13}, 1e-13 / 1.0001 - 1e-12, 2e-13 * 1.0001 + 1e-12},
        {"nothing finite", {kNaN, kInf}, kInf, kInf},
        {"no sample", {}, kInf, kInf},
    };
    for (const auto& row : rows)
    {
        const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy"});
        apptest::SetSamples(*plot, 0, 0, row.samples);
        // Both start at 0, so the infinity rows pass only if the function writes the results
        // itself.
        double lo = 0;
        double hi = 0;
        app::FindPlotRange(plot->GetSources(0), lo, hi);
        // Exact comparison holds because the table computes its values with the same operations;
        // another order of them could change the last bit.
        EXPECT_EQ(row.lo, lo) << row.name;
        EXPECT_EQ(row.hi, hi) << row.name;
    }
}

TEST(PlotRangeTest, AnAxisSpansTheSamplesOfAllItsSources)
{
    const apptest::PlotPtr plot =
        apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy", "Plot_Energy_Kinetic"});
    // The highest sample, 3, is in the first source and the lowest, -4, in the second, so neither
    // source alone gives the expected range.
    apptest::SetSamples(*plot, 1, 0, {2, 3});
    apptest::SetSamples(*plot, 1, 1, {-4, 1});
    double lo = 0;
    double hi = 0;
    app::FindPlotRange(plot->GetSources(1), lo, hi);
    EXPECT_EQ(-4 * 1.0001, lo);
    EXPECT_EQ(3 * 1.0001, hi);
}

// The box's lower-left corner on the area's lower-left corner, y downward.
TEST(PlotRangeTest, TheTransformPutsTheBoxOnTheArea)
{
    // The box is 8 wide and 4 high, so a unit takes 50 pixels both ways. The middle (2, 12) lands
    // at (4 * 50, 200 - 2 * 50) = (200, 100).
    const PlotBox box = {{-2, 10}, {6, 14}};
    const math::TMatrix3<double> m = app::MakePlotTransform(box, 400, 200);
    const struct
    {
        math::TVector2<double> data;
        math::TVector2<double> pixels;
    } rows[] = {{{-2, 10}, {0, 200}}, {{6, 14}, {400, 0}}, {{2, 12}, {200, 100}}};
    for (const auto& row : rows)
    {
        const math::TVector2<double> mapped = math::TransformPoint(m, row.data);
        EXPECT_DOUBLE_EQ(row.pixels.x, mapped.x) << row.data.x;
        EXPECT_DOUBLE_EQ(row.pixels.y, mapped.y) << row.data.y;
    }
}

StringList Labels(double lo, double hi, double pixels, const char* unit, double* step = nullptr)
{
    // The data units that 128 pixels cover, from which the step is chosen: 0 to 10.001 over 512
    // pixels gives about 2.5 and a step of 1, while 150 to 420 over 500 pixels gives 69.12 and a
    // step of 100.
    const double s128 = 128 * (hi - lo) / pixels;
    const double tickStep = app::PlotTickStep(s128);
    if (step)
        *step = tickStep;
    StringList labels;
    for (double tick : app::PlotTicks(lo, hi, tickStep))
        labels.push_back(app::PlotTickLabel(tick, unit));
    return labels;
}

TEST(PlotAxisTest, TicksStandAtPowersOfTenAboutATenthOfAScreenApart)
{
    double step = 0;
    EXPECT_EQ(
        (StringList{"0", "1 s", "2 s", "3 s", "4 s", "5 s", "6 s", "7 s", "8 s", "9 s", "10 s"}),
        Labels(0, 10 * 1.0001, 512, "s", &step));
    EXPECT_EQ(1, step);
    EXPECT_NEAR(2.5, 128 * 10.001 / 512, 0.01);

    // 0.1 has no exact binary form, so 3 * 0.1 is 0.30000000000000004 in doubles; the label has to
    // round that away.
    EXPECT_EQ((StringList{"-0.3 s", "-0.2 s", "-0.1 s", "0", "0.1 s", "0.2 s", "0.3 s"}),
              Labels(-0.3 * 1.0001, 0.3 * 1.0001, 512, "s", &step))
        << "no \"-0 s\" and no trail of rounding digits";
    EXPECT_EQ(0.1, step);
    EXPECT_EQ((StringList{"200 J", "300 J", "400 J"}), Labels(150, 420, 500, "J", &step));
    EXPECT_EQ(100, step);
    EXPECT_EQ((StringList{"-0.002 m", "-0.001 m"}), Labels(-0.0025, -0.0005, 100, "m"));
}

TEST(PlotAxisTest, TheTickNearestZeroFromBelowIsPlainZero)
{
    const std::vector<double> ticks = app::PlotTicks(-0.5, 2, 1);
    ASSERT_EQ((std::vector<double>{0, 1, 2}), ticks);
    // The comparison above can't catch this, as -0.0 == 0.0 holds, yet a negative zero may be
    // printed with its sign.
    EXPECT_FALSE(std::signbit(ticks[0])) << "ceil(-0.5) is -0";
}

TEST(PlotAxisTest, TheAxisLineCrossesTheOtherAxisAtZeroOrTheEndNearestIt)
{
    const struct
    {
        const char* name;
        double lo;
        double hi;
        double position;
    } rows[] = {
        {"the range holds 0", -2, 3, 0},  {"all positive", 1.5, 3, 1.5},
        {"all negative", -3, -0.5, -0.5}, {"0 at the low end", 0, 3, 0},
        {"0 at the high end", -3, 0, 0},
    };
    // The position is 0 clamped to the range: 1.5 to 3 gives 1.5, and -3 to -0.5 gives -0.5.
    for (const auto& row : rows)
        EXPECT_EQ(row.position, app::PlotAxisPosition(row.lo, row.hi)) << row.name;
}

TEST(PlotAxisTest, TheUnitIsTheOneAllSourcesOfTheAxisShare)
{
    const struct
    {
        const char* name;
        StringList y;
        // Sources that agree give their own unit, an axis without sources gives 8 and a mixed axis
        // gives 9.
        int unit;
    } rows[] = {
        {"no source", {}, 8},
        {"time", {"Plot_SimTime"}, 0},
        {"two energies", {"Plot_Energy", "Plot_Energy_Kinetic"}, 3},
        {"speed", {"Plot_Speed"}, 2},
        {"an energy and a time", {"Plot_Energy", "Plot_SimTime"}, 9},
    };
    for (const auto& row : rows)
    {
        const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, row.y);
        EXPECT_EQ(row.unit, plot->GetAxisUnit(1)) << row.name;
        EXPECT_EQ(0, plot->GetAxisUnit(0)) << row.name;
    }
}

// 10^5 samples along a straight line 512 pixels long.
TEST(PlotCurveTest, TheShaderPathKeepsAboutOnePointAPixel)
{
    const Samples x = apptest::Evenly(0, 10, 100000);
    const Samples y = apptest::Evenly(-1, 1, 100000);
    const PlotBox box = {{0, -1}, {10, 1}};
    const math::TMatrix3<double> m = app::MakePlotTransform(box, 512, 512);
    // The matrix is worked out in doubles and then narrowed, element by element, to the float
    // matrix that MapPlotCurve takes.
    math::Mat3 pixels;
    for (size_t i = 0; i < 9; ++i)
        pixels.m[i] = float(m.m[i]);
    math::Vec2List points;
    app::MapPlotCurve(x.data(), y.data(), x.size(), pixels, points);
    ASSERT_LE(2u, points.size());
    // The line runs from (0, 512) to (512, 0), about 724 pixels. Points over a pixel apart can't
    // outnumber that by much, so the bound is 726.
    EXPECT_GE(size_t(512 * std::sqrt(2.0) + 2), points.size());
    EXPECT_LE(size_t(512), points.size()) << "each kept point just over a pixel from the last";
    EXPECT_EQ(Vec2(0, 512), points.front());
    EXPECT_NEAR(512, points.back().x, 1e-3) << "the last point always stays";
    EXPECT_NEAR(0, points.back().y, 1e-3);
    // The loop stops before the last pair, because the last point is kept even when it lies within
    // a pixel of the one before.
    for (size_t k = 1; k + 1 < points.size(); ++k)
        ASSERT_LT(1, (points[k] - points[k - 1]).SqrLength()) << k;

    // The list still holds the points of the first call, so a size of 1 also shows that the
    // results replace the old contents.
    app::MapPlotCurve(x.data(), y.data(), 1, pixels, points);
    EXPECT_EQ(1u, points.size());
    app::MapPlotCurve(x.data(), y.data(), 0, pixels, points);
    EXPECT_TRUE(points.empty());
}

// Seeds from ids whose products overflow 32 bits, held to Python's integers masked to 32 bits.
TEST(PlotColorTest, TheSeedWrapsAroundIn32Bits)
{
    const struct
    {
        uint32_t x;
        uint32_t y;
    } rows[] = {{0x80000001u, 0xfedcba98u}, {0xffffffffu, 0x80000000u}, {0, 1}, {12345, 0}};
    std::ostringstream script;
    script << "for x, y in [";
    for (const auto& row : rows)
        script << "(" << row.x << ", " << row.y << "), ";
    // Python's integers don't overflow, and the mask takes the low 32 bits of a negative product
    // as two's complement does. The pairs (0, 1) and (12345, 0) test one factor at a time.
    script << "]: print(((y * 1582050307) ^ (x * -966081655)) & 0xffffffff)\n";
    const testsupport::ProgramResult python =
        testsupport::RunProgram({"python3", "-c", script.str()});
    ASSERT_EQ(0, python.exitCode) << python.output;
    std::istringstream expected(python.output);
    for (const auto& row : rows)
    {
        uint32_t seed = 0;
        expected >> seed;
        EXPECT_EQ(seed, app::PlotColorSeed(row.x, row.y)) << row.x << " " << row.y;
    }
}

TEST(PlotColorTest, TheColorIsTheSeedsFirstBrightSaturatedDraw)
{
    for (uint32_t seed : {0u, 1u, 0x80000000u, 0xdeadbeefu, 424242u})
    {
        util::Random random(seed);
        math::Vec3 first;
        int draws = 0;
        // Draws are repeated until one has a luminance of at least 0.25 and a saturation of at
        // least 0.5, so the result depends on the seed and on the order of the generator's
        // numbers.
        do
        {
            first = util::RandomColor(random);
            ++draws;
        } while (util::Luminance(first) < 0.25f || util::RGB2HSL(first).y < 0.5f);
        EXPECT_EQ(first, app::PlotColorFromSeed(seed)) << seed << " after " << draws << " draws";
        EXPECT_EQ(first, app::PlotColorFromSeed(seed)) << "the counter is left alone";
    }
}

// The colour comes from the name keys' texts alone: the same in every plot, run and build.
// A colour from the keys' addresses would differ from one run to the next.
TEST(PlotColorTest, APairHasOneColourInEveryPlotAndRun)
{
    const apptest::PlotPtr one = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy", "Plot_Speed"});
    const apptest::PlotPtr two = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy"});
    const math::Vec3 colour = app::Plot::GetPairColor(apptest::PairAt(*one, 0, 0));
    EXPECT_EQ(colour, app::Plot::GetPairColor(apptest::PairAt(*two, 0, 0)));
    EXPECT_EQ(colour, app::Plot::GetPairColor(apptest::PairAt(*one, 0, 0)));
    EXPECT_NE(colour, app::Plot::GetPairColor(apptest::PairAt(*one, 0, 1)));
    const uint32_t timeId = util::CaseInsensitiveHasher()("Plot_SimTime");
    // The lower-case spelling has to hash like the plot's own "Plot_Energy", or the seed below
    // would differ.
    const uint32_t energyId = util::CaseInsensitiveHasher()("plot_energy");
    EXPECT_EQ(app::PlotColorFromSeed(app::PlotColorSeed(timeId, energyId)), colour);
    // Fixed numbers catch a change to the hash, the seed or the draws that the comparisons above
    // would follow without failing.
    EXPECT_EQ(math::Vec3(0.972512722f, 0.857012451f, 0.285212517f), colour)
        << "the colour this pair had when the test was written";
}

} // namespace
