#include "AttributeObject.h"

#include "script/Parser.h"
#include "script/Reflection.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{

using script::ObjectPtr;

util::String Repeat(const util::String& statement, int count)
{
    util::String text;
    for (int i = 0; i < count; ++i)
        text += statement;
    return text;
}

script::Parser& Service()
{
    return *script::Parser::GetInstance();
}

// The service as at start-up, with "Reflection" and "Obj" published.
void PublishServices()
{
    const script::ReflectedPtr& root = Service().GetRootScope();
    if (!root->HasVariable("Reflection"))
        script::Reflected::Publish(script::ReflectedPtr(script::Reflection::GetInstance()));
    if (!root->HasVariable("Obj"))
        script::Reflected::Publish(script::ReflectedPtr(new apptest::AttributeObject("Obj")));
}

// In the child: the row must come back from the service, a following program must still
// work, and releasing the parser must empty the root scope, freeing it although a function
// kept there holds it as its closure. Each failure has its own exit code; a crash ends the
// child by a signal.
[[noreturn]] void RunRow(const std::function<void()>& row)
{
    testsupport::LogCapture quiet;
    PublishServices();
    Service().ExecuteCode("keepRoot = {1}");
    const util::WeakPtr<script::ClassObject> root(Service().GetRootScope().Get());
    try
    {
        row();
    }
    catch (...)
    {
        std::_Exit(2);
    }
    if (Service().ExecuteToString("1 + 1") != "2")
        std::_Exit(3);
    script::Parser::s_instance = nullptr;
    std::_Exit(root.Get() ? 4 : 0);
}

// Programs that crashed the process, escaped the service or hung it. The leaks a row leaves
// (a scope holding itself) end with the child, which skips the leak check.
TEST(HostileProgramsTest, EveryProgramReturnsAndTheServiceGoesOn)
{
    const util::String deepList = "l = 0; " + Repeat("l = [l]; ", 100000);
    const struct
    {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"a list holding what unparsable code gave",
         [] { Service().ExecuteToString("[Reflection.ExecuteCode(\"(\")]"); }},
        {"a member holding what unparsable code gave",
         [] { Service().ExecuteCode("x = Reflection.ExecuteCode(\"(\")"); }},
        {"a scope holding itself",
         []
         {
             Service().ExecuteCode("math.acc_me = math");
             Service().RootScopeToCode();
         }},
        {"a published object holding itself",
         []
         {
             Service().ExecuteCode("Obj.me = Obj");
             Service().RootScopeToCode();
         }},
        {"recursion through an attribute",
         [] { Service().ExecuteCode("acc_g = (d)=>{Obj.n = {acc_g(d + 1)}; 1}; acc_g(0)"); }},
        {"a deep list shown", [&] { Service().ExecuteToString(deepList + "l"); }},
        {"a deep list compared", [&] { Service().ExecuteToString(deepList + "l == l"); }},
        {"a deep list written",
         [&]
         {
             Service().ExecuteCode(deepList + "1");
             Service().RootScopeToCode();
         }},
        {"a deep list released", [&] { Service().ExecuteCode(deepList + "l = 0"); }},
        {"a deep list added", [&] { Service().ExecuteCode(deepList + "l + l"); }},
        {"a list built by recursion through an attribute",
         [] {
             Service().ExecuteToString("l = 0; b = (n)=>{l = [l]; Obj.n = {b(n + 1)}; 1}; b(0); l");
         }},
        {"100 000 nested brackets", [] { Service().ExecuteCode(Repeat("(", 100000)); }},
    };
    for (const auto& row : rows)
        EXPECT_EXIT(RunRow(row.run), ::testing::ExitedWithCode(0), "") << row.name;
}

} // namespace
