/*
 * Checks the application's settings and children as three parties see them: scripts, C++ callers
 * and the writer of the configuration text. Scripts run through the fixture and their printed
 * results are compared, while getters on the same application confirm that both sides share one
 * value. For the written form, the whole root scope is turned into code and the application's own
 * statements are cut out of it by their indentation. A single table then serves for the types, the
 * defaults, the text and the order.
 */
#include "AppFixture.h"
#include "app/scene/Background.h"
#include "gui/GUI.h"
#include "script/Attributes.h"
#include "support/SettingRows.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace
{

using AppTest = apptest::AppFixture;
using math::Vec2;
using math::Vec3;
using math::Vec4;
using testsupport::Default;
using util::String;

// The statements that the configuration writer gives the object's own settings, in its order,
// without the blocks of its children.
util::StringList WrittenSettings(const util::String& object)
{
    // The scope is written out as one text and scanned line by line, with "at" kept at the start
    // of the next unread line.
    const util::String code = script::Parser::GetInstance()->RootScopeToCode();
    const util::String opening = object + " -> {\n";
    size_t at = code.find(opening);
    util::StringList statements;
    // An object that was not written gives an empty list, which the caller sees as a failed
    // comparison.
    if (at == util::String::npos)
        return statements;
    at += opening.size();
    for (size_t end = code.find('\n', at); end != util::String::npos; end = code.find('\n', at))
    {
        util::String line = code.substr(at, end - at);
        at = end + 1;
        // Only a brace in the first column ends the object; the closing braces of its children are
        // indented.
        if (line == "}" || line == "};")
            break;
        // Exactly four spaces mark the object's own level: "    lineWidth = 3.0;" is kept, while a
        // line indented by eight belongs to a child. The size test comes first so that line[4]
        // exists.
        const bool own = line.size() > 4 && line.compare(0, 4, "    ") == 0 && line[4] != ' ';
        // The line that opens a child and the one that closes it sit at the object's own level
        // too, so they are told apart by their text.
        if (!own || line.find(" -> {") != util::String::npos || line == "    };")
            continue;
        // The semicolon is optional here, so a statement compares equal with or without one: both
        // forms become "lineWidth = 3.0".
        if (line.back() == ';')
            line.pop_back();
        statements.push_back(line.substr(4));
    }
    return statements;
}

// Scripts, configuration files and option panels reach the drawing settings by their names.
TEST_F(AppTest, TheDrawingSettingsAreReachedByName)
{
    app::App& application = *app::App::GetInstance();
    EXPECT_EQ("3", Run("App.lineWidth"));
    // The comparison is made inside the script, so the result doesn't depend on how a vector is
    // printed.
    EXPECT_EQ("true", Run("App.Background.skyColor == [0.3, 0.4, 1, 1]"));
    EXPECT_TRUE(application.GetBackground().GetSkyColor() == math::Vec4(0.3f, 0.4f, 1, 1));

    Run("App.lineWidth = 5");
    Run("App.Background.skyColor = [0, 0, 0.5, 1]");
    EXPECT_EQ(5, application.GetLineWidth());
    EXPECT_TRUE(application.GetBackground().GetSkyColor() == math::Vec4(0, 0, 0.5f, 1));
}

// Every new entity gets a colour of its own, opaque.
TEST_F(AppTest, NewColorsAreRandomAndOpaque)
{
    // Equal colours collapse into one entry, so a final size of 50 means that no two draws agreed
    // in all three channels.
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

// The 44 settings with their types and defaults, in the order in which the configuration
// file stores them (the members' own order); the commands and the children beside them.
TEST_F(AppTest, TheSettingsAreWrittenWithTheirDefaultsAndTheCommandsBesideThem)
{
    struct Row
    {
        testsupport::SettingRow setting;
        // The text has up to eight significant digits of the stored float: 0.7f is about
        // 0.699999988 and becomes 0.69999999, whereas 0.1f is about 0.1000000015 and becomes 0.1.
        const char* written;
    };
    // The order of the rows is part of the test, since the written statements are compared as a
    // list. A new setting needs its row at the place where it is written.
    const Row rows[] = {
        {{"fadeColor", Default(Vec3(0, 0, 0))}, "[0.0, 0.0, 0.0]"},
        {{"waterMaxElongation", Default(2.0f)}, "2.0"},
        {{"borderWidth", Default(0.1f)}, "0.1"},
        {{"waterColor", Default(Vec4(0.1f, 0.1f, 1, 0.7f))}, "[0.1, 0.1, 1.0, 0.69999999]"},
        {{"waterRefractiveIndex", Default(1.33f)}, "1.33"},
        {{"gpuWater", Default(true)}, "true"},
        {{"drawBCs", Default(false)}, "false"},
        {{"selectColor", Default(Vec3(1, 0.5f, 0.5f))}, "[1.0, 0.5, 0.5]"},
        {{"drawVertices", Default(false)}, "false"},
        {{"maxPointDist", Default(0.5f)}, "0.5"},
        {{"drawScaleIndicator", Default(true)}, "true"},
        {{"maxUndo", Default(35u)}, "35"},
        {{"metaWater", Default(true)}, "true"},
        {{"minPointDist", Default(0.15f)}, "0.15000001"},
        {{"maxSPHSpawn", Default(10000)}, "10000"},
        {{"laserWidth", Default(0.2f)}, "0.2"},
        {{"drawOBBs", Default(false)}, "false"},
        {{"language", Default(String("English"))}, "\"English\""},
        {{"fadeTranslate", Default(Vec2(0, 0))}, "[0.0, 0.0]"},
        {{"maxUndoMB", Default(512u)}, "512"},
        {{"screenshotsWithAlpha", Default(false)}, "false"},
        {{"scaleGravityField", Default(false)}, "false"},
        {{"drawBodyCenters", Default(false)}, "false"},
        {{"drawCables", Default(false)}, "false"},
        {{"pointSize", Default(3.0f)}, "3.0"},
        {{"chainDensityFactor", Default(1.0f)}, "1.0"},
        {{"laserSuperBoost", Default(1.0f)}, "1.0"},
        {{"dragToolStrength", Default(0.25f)}, "0.25"},
        {{"HQPolygons", Default(false)}, "false"},
        {{"drawParticleNeighbors", Default(false)}, "false"},
        {{"waterElongation", Default(0.05f)}, "0.050000001"},
        {{"fadeRotate", Default(0.0f)}, "0.0"},
        {{"drawSelectionOBB", Default(false)}, "false"},
        {{"lineWidth", Default(3.0f)}, "3.0"},
        {{"drawParticleCenters", Default(false)}, "false"},
        {{"fadeScale", Default(Vec2(0.95f, 0.95f))}, "[0.94999999, 0.94999999]"},
        {{"DPI", Default(86.0f)}, "86.0"},
        {{"autosaveTime", Default(300.0f)}, "300.0"},
        {{"waterFanceyFactor", Default(10.0f)}, "10.0"},
        {{"metaCutoff", Default(0.5f)}, "0.5"},
        {{"numColorsInRainbow", Default(12)}, "12"},
        {{"drawCollisions", Default(false)}, "false"},
        {{"drawMapOBBs", Default(false)}, "false"},
        {{"showGravityField", Default(false)}, "false"},
        {{"autosaveEnable", Default(true)}, "true"},
    };
    const app::App& application = *app::App::GetInstance();
    // Looks each setting up by name and checks it without regard to order, so a wrong default is
    // reported under its own name before the lists are compared.
    for (const Row& row : rows)
        EXPECT_TRUE(row.setting.matches(application.FindVariablePtr(row.setting.name)))
            << row.setting.name;
    util::StringList expected;
    for (const Row& row : rows)
        expected.push_back(util::String(row.setting.name) + " = " + row.written);
    EXPECT_EQ(expected, WrittenSettings("App"));

    // Whatever is not an attribute counts as a command or a child. A set is used because their
    // order doesn't matter here.
    std::set<util::String> others;
    for (const script::VariablePtr& variable : application.GetVariables())
        if (!dynamic_cast<const script::AbstractAttrib*>(variable.Get()))
            others.insert(variable->GetName());
    EXPECT_EQ((std::set<util::String>{"Undo", "Redo", "Step", "mousePos", "Background", "GUI"}),
              others);
}

// The children are the background, then the application GUI, in the tree and to scripts; the
// name "GUI" at the root stays the GUI root's.
TEST_F(AppTest, TheBackgroundAndTheApplicationGUIAreTheChildren)
{
    app::App& application = *app::App::GetInstance();
    application.ValidateLayout();
    const gui::ComponentList& children = application.GetChildren();
    // Stops the test on any other count, as the next lines index both children.
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ(&application.GetBackground(), children[0].Get());
    EXPECT_EQ(&application.GetGUI(), children[1].Get());
    for (const gui::ComponentPtr& child : children)
        EXPECT_TRUE(child->IsFillParent()) << child->GetReflectedName();

    // The root name is added only if it is absent, and removed at the end only if it was added
    // here, so a GUI published earlier stays in place.
    const bool published = !Root()->HasVariable("GUI");
    if (published)
        script::Reflected::Publish(script::ReflectedPtr(gui::GUI::GetInstance()));
    EXPECT_EQ("2", Run("App.GUI.level"));
    EXPECT_EQ("false", Run("App.GUI.trapUser"));
    EXPECT_EQ("true", Run("App.Background.drawClouds"));
    EXPECT_EQ("5", Run("GUI.clickTolerance"));
    // "level" answers under App.GUI but gives nothing here, which shows that the two names lead to
    // different objects.
    EXPECT_EQ("", Run("GUI.level"));
    if (published)
        Root()->RemoveVariable("GUI");
}

} // namespace
