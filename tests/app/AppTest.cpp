#include "AppFixture.h"
#include "app/Background.h"
#include "app/ForceRenderingAttribs.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{

using AppTest = apptest::AppFixture;

// Scripts, configuration files and option panels reach the drawing settings by their names.
TEST_F(AppTest, TheDrawingSettingsAreReachedByName)
{
    app::App& application = *app::App::GetInstance();
    EXPECT_EQ("3", Run("App.lineWidth"));
    EXPECT_EQ("true", Run("App.Background.skyColor == [0.3, 0.4, 1, 1]"));
    EXPECT_TRUE(application.GetBackground().GetSkyColor() == math::Vec4(0.3f, 0.4f, 1, 1));

    Run("App.lineWidth = 5");
    Run("App.Background.skyColor = [0, 0, 0.5, 1]");
    EXPECT_EQ(5, application.GetLineWidth());
    EXPECT_TRUE(application.GetBackground().GetSkyColor() == math::Vec4(0, 0, 0.5f, 1));
}

// What the contact force arrows show, under "App.Forces", with its defaults.
TEST_F(AppTest, TheForceSettingsAreReachedByName)
{
    const struct
    {
        const char* code;
        const char* printed;
    } rows[] = {
        {"App.Forces.normal", "true"},
        {"App.Forces.friction", "true"},
        {"App.Forces.normalText", "N"},
        {"App.Forces.frictionText", "T"},
        {"App.Forces.frictionProjection", "true"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.printed, Run(row.code)) << row.code;
    EXPECT_FLOAT_EQ(0.4f, app::App::GetInstance()->GetForces().GetContactCombinationDistance());
    Run("App.Forces.normalText = \"F\"");
    EXPECT_EQ("F", app::App::GetInstance()->GetForces().GetNormalText());
    app::App::GetInstance()->GetForces().FindVariable("normalText")->ResetToDefault();
}

// Every new entity gets a colour of its own, opaque.
TEST_F(AppTest, NewColorsAreRandomAndOpaque)
{
    std::set<std::tuple<float, float, float>> seen;
    for (int i = 0; i < 50; ++i)
    {
        const math::Vec4 color = app::App::GetInstance()->GetNewColor();
        EXPECT_EQ(1, color.w) << i;
        for (const float channel : {color.x, color.y, color.z})
        {
            EXPECT_LE(0, channel) << i;
            EXPECT_GE(1, channel) << i;
        }
        seen.insert({color.x, color.y, color.z});
    }
    EXPECT_EQ(50u, seen.size());
}

} // namespace
