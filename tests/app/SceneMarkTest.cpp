#include "AttributeObject.h"

#include "script/Parser.h"
#include "script/Reflection.h"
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

} // namespace
