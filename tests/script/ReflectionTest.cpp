/*
 * Runs code and files through the script service Reflection and reads the outcome back as value
 * types, root variables and log lines. The fixture works on the singleton parser's own root scope,
 * so what a test assigns there outlives the test unless the destructor removes it. Files that a
 * test writes go into a scratch directory, which is the work directory while the test runs.
 * Failures are seen from two sides: a call from script text gives an error value and a log line, a
 * direct C++ call throws.
 */
#include "script/Reflection.h"
#include "os/OS.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace
{

using script::ObjectPtr;

// Tests the dynamic type. The cast of a null pointer gives null, so a true result also rules out a
// null value.
template <class T> bool Is(const ObjectPtr& value)
{
    return dynamic_cast<const T*>(value.Get()) != nullptr;
}

util::String Text(const ObjectPtr& value)
{
    return value ? value->ToString() : util::String("<null>");
}

bool LogHas(const testsupport::LogCapture& capture, const util::String& part)
{
    const util::StringList texts = capture.Texts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const util::String& text)
                       { return text.find(part) != util::String::npos; });
}

// The service published as at start-up, files in a scratch directory that serves as the
// work directory, and the root scope emptied of what the tests assign.
class ReflectionTest : public ::testing::Test
{
protected:
    ReflectionTest() : m_parser(*script::Parser::GetInstance())
    {
        // The root scope is shared by all fixtures, so the name may already be there from an
        // earlier test; publishing is needed just once.
        if (!Root()->HasVariable("Reflection"))
            script::Reflected::Publish(script::ReflectedPtr(script::Reflection::GetInstance()));
        m_oldWorkDir = FileSystem().GetWorkDir();
        util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
        // A program in a build folder takes the folder above as its work directory.
        FileSystem().SetWorkDir(m_scratch / "build/vexo");
    }

    ~ReflectionTest() override
    {
        // SetWorkDir takes a program's path and GetWorkDir gives a folder, so the old folder gets
        // a program path appended: "/w/" becomes "/w/build/vexo", which leads back to "/w/". The
        // plain + relies on the folder ending in a separator.
        FileSystem().SetWorkDir(m_oldWorkDir.empty() ? util::String()
                                                     : m_oldWorkDir + "build/vexo");
        // A new root name used by a test must be added here, or later tests will see it. No test
        // assigns all of them, hence the check before each removal.
        for (const char* name : {"hInRoot", "hRun", "hWhich", "hRan", "hSum"})
            if (Root()->HasVariable(name))
                Root()->RemoveVariable(name);
    }

    static util::FileSystem& FileSystem() { return *util::FileSystem::GetInstance(); }
    const script::ReflectedPtr& Root() const { return m_parser.GetRootScope(); }
    ObjectPtr Run(const util::String& text) { return m_parser.ExecuteCode(text); }
    void Write(const util::String& name, const util::String& text)
    {
        FileSystem().WriteTextFile(m_scratch / name, text);
    }

    script::Parser& m_parser;
    // Destroyed after the destructor body has run, so the work directory has already been set back
    // when the scratch directory goes.
    testsupport::ScratchDir m_scratch;
    util::String m_oldWorkDir;
};

TEST_F(ReflectionTest, ExecuteCodeGivesTheValueAndAssignsInTheRootScope)
{
    EXPECT_EQ("Reflection", script::Reflection::GetInstance()->GetReflectedName());
    const ObjectPtr sum = Run("Reflection.ExecuteCode(\"1 + 2\")");
    ASSERT_TRUE(Is<script::Value<int>>(sum));
    EXPECT_EQ("3", Text(sum));

    // Run from a function's own scope, the assignment still lands in the root.
    Run("hRun := { hSum := 0; Reflection.ExecuteCode(\"hInRoot = 5\") }");
    Run("hRun()");
    EXPECT_EQ("5", Text(Root()->FindValue("hInRoot")));

    // Text that does not parse gives an error value, never null.
    EXPECT_TRUE(Is<script::ErrorObject>(Run("Reflection.ExecuteCode(\"(\")")));
}

TEST_F(ReflectionTest, ExecuteFileTriesTheNameAsGivenThenUnderTheWorkDirectory)
{
    ASSERT_EQ(0, ::mkdir((m_scratch / "data").c_str(), 0700));
    Write("data/both.cfg", "hWhich = \"work directory\"");
    Write("only.cfg", "hWhich = \"only in the work directory\"");
    struct Row
    {
        util::String name;
        const char* runs;
    };
    // The first name exists in both places and the current directory wins, which needs a
    // data/both.cfg there that assigns "current directory". The third is a full path, so it
    // reaches the scratch copy of the same file.
    const Row rows[] = {
        {"data/both.cfg", "current directory"},
        {"only.cfg", "only in the work directory"},
        {m_scratch / "data/both.cfg", "work directory"},
    };
    // All rows assign the same variable, but each expects a different text, so a value left by the
    // row before can't pass.
    for (const Row& row : rows)
    {
        const ObjectPtr result = Run("Reflection.ExecuteFile(\"" + row.name + "\")");
        EXPECT_TRUE(Is<script::Void>(result)) << row.name << ": " << Text(result);
        EXPECT_EQ(row.runs, Text(Root()->FindValue("hWhich"))) << row.name;
    }
}

TEST_F(ReflectionTest, ExecuteFileReportsMissingAndUnparsableFilesAsErrors)
{
    Write("empty.cfg", "");
    // The first statement is valid by itself. That hRan stays unset below shows that the whole
    // text is parsed before any of it runs.
    Write("broken.cfg", "hRan := 1; x = (");
    EXPECT_TRUE(Is<script::Void>(Run("Reflection.ExecuteFile(\"empty.cfg\")")));

    testsupport::LogCapture capture;
    EXPECT_TRUE(Is<script::ErrorObject>(Run("Reflection.ExecuteFile(\"broken.cfg\")")));
    EXPECT_FALSE(Root()->HasVariable("hRan"));
    EXPECT_TRUE(LogHas(capture, "Parse error: "));

    EXPECT_TRUE(Is<script::ErrorObject>(Run("Reflection.ExecuteFile(\"missing.cfg\")")));
    EXPECT_TRUE(LogHas(capture, "No file found with the name \"missing.cfg\""));
    // Called directly, without the parser in between, the same failure arrives as an exception
    // with the text that was logged above.
    try
    {
        script::Reflection::GetInstance()->ExecuteFile("missing.cfg");
        ADD_FAILURE() << "no exception";
    }
    catch (const script::ScriptException& e)
    {
        EXPECT_STREQ("No file found with the name \"missing.cfg\"", e.what());
    }

    EXPECT_TRUE(Is<script::ErrorObject>(Run("Reflection.ExecuteFile(3)")));
    EXPECT_TRUE(LogHas(capture, "Not a string"));
}

TEST_F(ReflectionTest, SceneCodeMayNotRunFiles)
{
    Write("run.cfg", "hRan := 1");
    {
        // The mark holds until the end of this block; the same call after it succeeds, so the
        // refusal comes from the mark and not from the file.
        const script::SceneCode::Scope scene(
            script::SceneMarkPtr(new script::SceneMark("scene.vxn")));
        testsupport::LogCapture capture;
        EXPECT_TRUE(Is<script::ErrorObject>(Run("Reflection.ExecuteFile(\"run.cfg\")")));
        EXPECT_FALSE(Root()->HasVariable("hRan"));
        EXPECT_TRUE(LogHas(capture, "ExecuteFile refused in scene code: \"run.cfg\""));
        // Code given as text is not a file.
        EXPECT_EQ("3", Text(Run("Reflection.ExecuteCode(\"1 + 2\")")));
    }

    EXPECT_TRUE(Is<script::Void>(Run("Reflection.ExecuteFile(\"run.cfg\")")));
    EXPECT_TRUE(Root()->HasVariable("hRan"));
}

} // namespace
