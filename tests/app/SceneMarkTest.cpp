#include "AttributeObject.h"

#include "script/Parser.h"
#include "script/Reflection.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

namespace
{

using script::ObjectPtr;

// Code that a scene leaves behind runs as scene code whenever it runs later: a binding on the
// next update, a stored function called from the console, an operator it declared.
TEST(SceneMarkTest, WhatSceneCodeLeavesBehindStillMayNotRunFiles)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr root = parser.GetRootScope();
    if (!root->HasVariable("Reflection"))
        script::Reflected::Publish(script::ReflectedPtr(script::Reflection::GetInstance()));
    const script::ReflectedPtr ticker(new apptest::AttributeObject("Ticker"));
    script::Reflected::Publish(ticker);
    testsupport::ScratchDir scratch;
    const util::String file = scratch / "x.cfg";
    util::FileSystem::GetInstance()->WriteTextFile(file, "sceneRan := 1");
    const util::String run = "Reflection.ExecuteFile(\"" + file + "\")";

    const struct
    {
        const char* name;
        util::String sceneCode;
        // What later runs it outside scene code.
        std::function<void()> later;
    } rows[] = {
        {"a binding", "Ticker.tick = {" + run + "; 1}", [&] { parser.Update(); }},
        {"a stored function", "sceneFunction = {" + run + "}",
         [&] { parser.ExecuteCode("sceneFunction"); }},
        {"an operator", "infix 3 left: _ sceneRuns _ => (a, b)=>{" + run + "}",
         [&] { parser.ExecuteCode("1 sceneRuns 2"); }},
    };
    for (const auto& row : rows)
    {
        testsupport::LogCapture capture;
        parser.ExecuteSceneCode(row.sceneCode, "hostile.vxn");
        capture.Clear();
        row.later();
        EXPECT_FALSE(parser.IsRunningSceneCode()) << row.name;
        EXPECT_FALSE(root->HasVariable("sceneRan")) << row.name;
        EXPECT_TRUE(capture.Contains("ExecuteFile refused in scene code: \"" + file + "\""))
            << row.name;
    }
    // The same code from the console runs the file.
    parser.ExecuteCode(run);
    EXPECT_TRUE(root->HasVariable("sceneRan"));

    ticker->FindVariable("tick")->SetValue(ObjectPtr(new script::Value<int>(0)));
    for (const char* name : {"Ticker", "sceneFunction", "sceneRan"})
        root->RemoveVariable(name);
}

int IntOf(const script::ReflectedPtr& object, const char* name)
{
    return script::ObjectToValue<int>(object->FindValue(name));
}

// The configuration is run as the user's own code at the next start: what a scene set there
// is left out, and the user's values from before it are written in its place.
TEST(SceneMarkTest, TheConfigurationHoldsNothingSceneCodeSet)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr root = parser.GetRootScope();
    const script::ReflectedPtr prefs(new apptest::AttributeObject("Prefs"));
    script::Reflected::Publish(prefs);
    testsupport::LogCapture capture;
    parser.ExecuteCode("Prefs.n = 5; Prefs.tick = 7; userValue = 2; userFunction = {3}");
    parser.ExecuteSceneCode(
        "Prefs.n = 1; Prefs.tick = {f = {System.exit; Scene.SaveAs(\"x\")}; 3}; "
        "userValue = 4; sceneMade = 6; Prefs.sceneMember = 8; "
        "userFunction = {Reflection.ExecuteFile(\"config.cfg\")}; "
        "sceneFunction = {Reflection.ExecuteFile(\"config.cfg\")}",
        "hostile.vxn");
    parser.Update();
    // The user takes a function the scene made: it still is the scene's.
    parser.ExecuteCode("heldFunction = sceneFunction");
    const util::String config = parser.RootScopeToCode();
    for (const char* sceneText :
         {"System.exit", "Scene.SaveAs", "ExecuteFile", "sceneMade", "sceneMember"})
        EXPECT_EQ(util::String::npos, config.find(sceneText)) << sceneText << " in\n" << config;

    // Written back, the text gives the user's values. Only its statements of these names run:
    // the rest would set the other tests' objects too.
    parser.ExecuteCode("Prefs.n = 0; Prefs.tick = 0; userValue = 0; userFunction = 0");
    const script::CodeBlockPtr written =
        parser.ParseOrThrow(script::Tokenizer::Tokenize(config), root);
    for (const script::ExpressionPtr& statement : written->GetStatements())
        for (const char* name : {"Prefs", "userValue", "userFunction"})
            if (statement->ToCode().rfind(name, 0) == 0)
                statement->Evaluate(root, parser.GetSettings());
    EXPECT_EQ(5, IntOf(prefs, "n"));
    EXPECT_EQ(7, IntOf(prefs, "tick"));
    EXPECT_EQ(2, IntOf(root, "userValue"));
    EXPECT_EQ(3, script::ObjectToValue<int>(parser.ExecuteCode("userFunction")));

    // What the user sets after the scene is the user's again.
    parser.ExecuteSceneCode("Prefs.n = 1", "hostile.vxn");
    parser.ExecuteCode("Prefs.n = 9");
    EXPECT_NE(util::String::npos, parser.RootScopeToCode().find("n = 9"));

    for (const char* name :
         {"Prefs", "userValue", "userFunction", "sceneMade", "sceneFunction", "heldFunction"})
        if (root->HasVariable(name))
            root->RemoveVariable(name);
}

} // namespace
