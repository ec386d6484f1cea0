/*
 * Checks the defaults of the app's grid, its two kinds of snapping, its spacing and its isolation
 * from scripts. The tests change the grid reached through the app singleton by setting its named
 * variables, so the fixture resets these after each test. The tool snaps leave points alone, while
 * the value and position snaps round to the spacing worked out from "base" and "scale".
 */
#include "app/scene/Grid.h"
#include "AppFixture.h"
#include "physics/body/Geom.h"
#include "support/SettingRows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using math::Vec2;
using testsupport::Default;

class GridTest : public apptest::PublishedAppTest
{
protected:
    void TearDown() override
    {
        // Reset while the base fixture is still up, because Grid() goes through the app instance.
        // A variable that a new test changes must be in this list too.
        for (const char* name : {"grid", "snap", "base", "scale"})
            Grid().FindVariable(name)->ResetToDefault();
        PublishedAppTest::TearDown();
    }
    static app::Grid& Grid() { return const_cast<app::Grid&>(app::App::GetInstance()->GetGrid()); }
    static void Set(const char* name, const script::ObjectPtr& value)
    {
        Grid().FindVariable(name)->SetValue(value);
    }
    // "scale" such that a screen centimetre times it is the length.
    static void SetLength(float length)
    {
        // Dividing by the centimetre cancels its current size, so the expected spacings hold
        // whatever that size is.
        Set("scale", script::ToObject(length / app::App::GetInstance()->GetCentimeter()));
    }
};

TEST_F(GridTest, AFreshGridHasTheDefaults)
{
    const testsupport::SettingRow rows[] = {
        {"grid", Default(false)},
        {"snap", Default(true)},
        {"base", Default(4)},
        {"scale", Default(1.0f)},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(Grid().FindVariablePtr(row.name))) << row.name;
    // Comparing the name lists makes a new grid attribute fail here until it gets a row.
    EXPECT_EQ(testsupport::RowNames(rows), testsupport::AttributeNames(Grid()));
    EXPECT_EQ("Grid", Grid().GetReflectedName());
}

// The tools' snaps give every point back, whatever the settings say.
TEST_F(GridTest, TheToolsSnapsAreTheIdentity)
{
    // The comparison is exact, so even a rounding error on the large or the negative coordinates
    // would fail.
    const Vec2 points[] = {Vec2(0.3f, -7.1f), Vec2(1e6f, 0.125f), Vec2(-0.01f, 2)};
    for (const bool snap : {false, true})
        for (const int base : {2, 4, 10})
        {
            Set("grid", script::ToObject(snap));
            Set("snap", script::ToObject(snap));
            Set("base", script::ToObject(base));
            Set("scale", script::ToObject(3.0f));
            for (const Vec2& point : points)
            {
                EXPECT_EQ(point, Grid().Snap(point)) << snap << " " << base;
                EXPECT_EQ(point, Grid().SnapJoint(point, physics::GeomPtr())) << base;
            }
        }
}

// The power of the base nearest in logarithm to a centimetre times "scale"; multiples of it.
TEST_F(GridTest, TheSpacingIsThePowerOfTheBaseNearestTheCentimetre)
{
    // The base is still the default 4. For 40 the logarithm to base 4 is about 2.66, which rounds
    // to 3 and gives 64; by plain distance 16 and 64 would tie at 24.
    const struct
    {
        float length;
        float spacing;
    } rows[] = {{1, 1}, {0.2257f, 0.25f}, {0.1f, 0.0625f}, {3, 4}, {40, 64}};
    for (const auto& row : rows)
    {
        SetLength(row.length);
        EXPECT_FLOAT_EQ(row.spacing, Grid().GetSpacing()) << row.length;
    }

    SetLength(0.2257f);
    // The spacing is now 0.25 and halves round upwards: 0.125 is 0.5 steps and goes to 0.25, while
    // -0.125 is -0.5 steps and goes to 0. 1.4 is 5.6 steps and becomes 1.5.
    const struct
    {
        float value;
        float snapped;
    } values[] = {{0.125f, 0.25f}, {-0.125f, 0}, {0.1f, 0}, {-0.2f, -0.25f}, {1.4f, 1.5f}};
    for (const auto& row : values)
        EXPECT_FLOAT_EQ(row.snapped, Grid().SnapValue(row.value)) << row.value;
    EXPECT_EQ(Vec2(0.25f, -0.25f), Grid().SnapPosition(Vec2(0.125f, -0.2f)));
}

// No script reaches the grid: it is published nowhere.
TEST_F(GridTest, ScriptsDoNotReachTheGrid)
{
    // The assigned values differ from the defaults false and 4, so an assignment that got through
    // would show.
    for (const char* code : {"Grid.grid = true", "App.Grid.grid = true", "Grid.base = 10"})
    {
        Run(code);
        EXPECT_FALSE(Grid().IsShown()) << code;
        EXPECT_EQ(4, Grid().GetBase()) << code;
    }
    EXPECT_EQ("", Run("App.Grid.snap"));
    EXPECT_EQ(util::String::npos, script::Parser::GetInstance()->RootScopeToCode().find("Grid"));
}

} // namespace
