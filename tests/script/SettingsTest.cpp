/*
 * Checks the counter that limits how deep script calls may nest: a live guard holds one level, the
 * 101st is refused with a logged exception, and the count is back at zero once the guards are
 * gone.
 */
#include "script/Settings.h"
#include "ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using script::Settings;

TEST(SettingsTest, GuardAdmitsOneHundredLevelsAndRefusesTheNext)
{
    const Settings settings;
    EXPECT_FALSE(settings.silent);
    EXPECT_EQ(100u, settings.GetMaxDepth());
    {
        std::vector<std::unique_ptr<Settings::OnFunctionCall>> guards;
        for (int i = 0; i < 100; ++i)
            guards.emplace_back(new Settings::OnFunctionCall(settings));
        EXPECT_EQ(100u, settings.depth);
        testsupport::LogCapture capture;
        try
        {
            Settings::OnFunctionCall refused(settings);
            ADD_FAILURE() << "the 101st level was admitted";
        }
        catch (const script::ScriptException& e)
        {
            EXPECT_STREQ("Stack overflow! Please don't make too deep function calls", e.what());
        }
        EXPECT_TRUE(testsupport::HasLogStartingWith(
            capture,
            "Exception thrown: Stack overflow! Please don't make too deep function calls"));
        // The refused guard leaves the count alone: its constructor threw, so no destructor runs
        // for it to give a level back.
        EXPECT_EQ(100u, settings.depth);
    }
    EXPECT_EQ(0u, settings.depth);
}

} // namespace
