/*
 * Pins down the display options for forces: their defaults, the effect of the master switch, and
 * their isolation from scripts and the saved configuration. The first two tests work on an object
 * of their own, while the last one uses the running app's, because only there could a script path
 * lead to it.
 */
#include "app/scene/ForceRenderingAttribs.h"
#include "AppFixture.h"
#include "script/Attributes.h"
#include "support/SettingRows.h"

#include <gtest/gtest.h>

namespace
{

using testsupport::Default;
using util::String;

using ForceRenderingAttribsTest = apptest::PublishedAppTest;

// The loop checks each row against the object, and the name comparison after it checks the object
// against the rows. An option added without a row would pass the loop but fail the comparison, so
// a new option needs a row and a higher count.
TEST_F(ForceRenderingAttribsTest, AFreshObjectHasTheDefaults)
{
    const app::ForceRenderingAttribs forces;
    const testsupport::SettingRow rows[] = {
        {"master", Default(false)},
        {"velocities", Default(false)},
        {"drawNames", Default(true)},
        {"drawValues", Default(false)},
        {"forceScale", Default(1.0f)},
        {"velScale", Default(1.0f)},
        {"gravity", Default(true)},
        {"attraction", Default(true)},
        {"spring", Default(true)},
        {"hinge", Default(true)},
        {"normal", Default(true)},
        {"friction", Default(true)},
        {"airFriction", Default(true)},
        {"airBuoyancy", Default(true)},
        {"external", Default(true)},
        {"gravityText", Default(String("mg"))},
        {"attractionText", Default(String("A"))},
        {"springText", Default(String("-kx-bv"))},
        {"hingeText", Default(String("H"))},
        {"normalText", Default(String("N"))},
        {"frictionText", Default(String("T"))},
        {"airFrictionText", Default(String("-fv"))},
        {"airBuoyancyText", Default(String("-adg"))},
        {"externalText", Default(String("ext"))},
        {"frictionProjection", Default(true)},
        {"contactCombinationDistance", Default(0.4f)},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.matches(forces.FindVariablePtr(row.name))) << row.name;
    EXPECT_EQ(testsupport::RowNames(rows), testsupport::AttributeNames(forces));
    EXPECT_EQ(26u, std::size(rows));
    EXPECT_EQ("Forces", forces.GetReflectedName());
}

// Changing the master switch runs its callback, which changes nothing else.
TEST_F(ForceRenderingAttribsTest, TheMasterSwitchChangesNothingElse)
{
    app::ForceRenderingAttribs forces;
    forces.FindVariable("master")->SetValue(script::ToObject(true));
    EXPECT_TRUE(forces.GetMaster());
    for (const script::VariablePtr& variable : forces.GetVariables())
    {
        // Variables that are not attributes have no default to compare with; the cast gives null
        // for them and they are skipped.
        const auto* attrib = dynamic_cast<const script::AbstractAttrib*>(variable.Get());
        if (!attrib)
            continue;
        // One comparison covers both sides: master, now true, must differ from its default of
        // false, and the other attributes must still have theirs.
        EXPECT_EQ(variable->GetName() != "master", attrib->IsDefault()) << variable->GetName();
    }
}

// Published nowhere: no script reaches it and the configuration holds none of it.
TEST_F(ForceRenderingAttribsTest, ScriptsDoNotReachTheForceOptions)
{
    const app::ForceRenderingAttribs& forces = app::App::GetInstance()->GetForces();
    // Both the path through App and the bare name are tried, and the text has to stay "N" after
    // each.
    for (const char* code : {"App.Forces.normalText = \"F\"", "Forces.normalText = \"F\""})
    {
        Run(code);
        EXPECT_EQ("N", forces.GetNormalText()) << code;
    }
    EXPECT_EQ("", Run("App.Forces.normal"));
    const String config = script::Parser::GetInstance()->RootScopeToCode();
    // This is a plain substring search over the whole configuration, so an unrelated name
    // containing "Forces" would fail it too.
    for (const char* name : {"Forces", "contactCombinationDistance", "springText"})
        EXPECT_EQ(String::npos, config.find(name)) << name;
}

} // namespace
