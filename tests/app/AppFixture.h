#pragma once

#include "app/App.h"
#include "app/undo/Undoer.h"
#include "logging/Log.h"
#include "rendering/GLTestHelpers.h"
#include "script/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace apptest
{

// The application published as start-up publishes it for the scripts of a test, and left
// alive after it: a test of this kind puts back the settings it changes, and the tests after
// it find the application they would without it.
class PublishedAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Root()->HasVariable("App"))
            script::Reflected::Publish(script::ReflectedPtr(app::App::GetInstance()));
    }
    void TearDown() override
    {
        Root()->RemoveVariable("App");
        RestoreParserErrors();
    }

    // The GUI's console took the parser's errors; the other tests of the program read them
    // from the log, as before any GUI exists.
    static void RestoreParserErrors()
    {
        script::Parser::GetInstance()->SetErrorOutput(
            [](const util::String& text) { logging::Log(logging::LOG_WARNING, text); });
    }
    static script::ReflectedPtr Root() { return script::Parser::GetInstance()->GetRootScope(); }
    static util::String Run(const util::String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }

    // The application's GUI looks for fonts and images that no test provides.
    testsupport::LogCapture m_log;
};

// The same, with the application released after the test, as the program never does.
class AppFixture : public PublishedAppTest
{
protected:
    void TearDown() override
    {
        Root()->RemoveVariable("App");
        // The undo service watches this application's "maxUndo".
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        RestoreParserErrors();
    }
};

} // namespace apptest
