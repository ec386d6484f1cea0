/*
 * Tests how a shader program is built from a vertex and a fragment source, mostly with a real
 * driver behind a GL window. The tests steer the code by replacing entries of the table that GL()
 * returns, while DefaultGL() still reaches the driver, and then compare the thrown text, the
 * captured log and the GL objects left over. ObjectWatch sits in that table and notes attached and
 * deleted objects, so that ownership can be followed through success, a failed compile and a
 * failed link. Changes to the table must not leak from one case to the next, so the guards are
 * declared inside the loops.
 */
#include "rendering/Shader.h"
#include "GLTestHelpers.h"
#include "ShaderTestHelpers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using rendering::DefaultGL;
using rendering::GL;
using rendering::Shader;
using renderingtest::ShaderSource;
using testsupport::ThrownText;
using util::String;

// Expected when either program extension is missing, whatever the state of the entry points.
const String kNoShaders =
    "This system doesn't support shaders. Please update your graphics driver and try again";

// The stage and program objects the shader code attaches and deletes, and its compiles.
struct ObjectLog
{
    // In the order of attaching, so that the list can be compared with the deletions element by
    // element.
    std::vector<unsigned int> attached;
    // Stages and programs alike, in the order of deletion, since one entry point deletes both
    // kinds.
    std::vector<unsigned int> deleted;
    int compiles = 0;
};

// The lambdas put into the table capture nothing, so they find the log through this pointer. It
// serves one ObjectWatch at a time.
ObjectLog* s_objects = nullptr;

// Watches the calls while the real driver still does the work.
class ObjectWatch
{
public:
    // m_table is a member, so it is constructed before this body changes the entries and destroyed
    // after the destructor's body has run.
    ObjectWatch()
    {
        s_objects = &m_log;
        GL().AttachObjectARB = [](unsigned int program, unsigned int stage)
        {
            s_objects->attached.push_back(stage);
            // The forward has to go through DefaultGL(): the entry in GL() is this very lambda and
            // would call itself without end.
            DefaultGL().AttachObjectARB(program, stage);
        };
        GL().DeleteObjectARB = [](unsigned int object)
        {
            s_objects->deleted.push_back(object);
            DefaultGL().DeleteObjectARB(object);
        };
        GL().CompileShaderARB = [](unsigned int stage)
        {
            // Counted before forwarding, so a stage that the driver rejects is counted too.
            ++s_objects->compiles;
            DefaultGL().CompileShaderARB(stage);
        };
    }
    // A shader built under the watch must be destroyed before this, because its deletions write
    // through the pointer.
    ~ObjectWatch() { s_objects = nullptr; }

    const ObjectLog& Log() const { return m_log; }

private:
    renderingtest::ScopedGLTable m_table;
    ObjectLog m_log;
};

// Takes the first list by value, so the caller's log stays as it was.
std::vector<unsigned int> Joined(std::vector<unsigned int> a, const std::vector<unsigned int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The log lines at a level.
util::StringList AtLevel(const testsupport::LogCapture& log, logging::LogLevel level)
{
    util::StringList texts;
    for (const auto& entry : log.Entries())
        if (entry.level == level)
            texts.push_back(entry.text);
    return texts;
}

bool StartsWith(const String& text, const String& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The size check comes first because the subtraction is unsigned: a text of 1 character and a
// suffix of 2 would give a huge start position.
bool EndsWith(const String& text, const String& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class ShaderTest : public renderingtest::GLWindowTest
{
};

// The first check is for GL itself, before anything else, also for empty sources; it needs a
// process in which no window was ever made.
TEST(ShaderWithoutGL, RefusedEvenWithEmptySources)
{
    // The threadsafe style starts the test binary anew for the child and runs just this test
    // there, so GL loaded by earlier tests is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 when both constructions threw the expected text.
    // With GL loaded, two empty sources are accepted, so the first construction shows that the GL
    // check precedes that shortcut.
    EXPECT_EXIT(
        {
            testsupport::LogCapture log;
            const String expected = "Tried to create shader when GL wasn't loaded";
            bool ok = ThrownText<FatalException>([] { Shader("", "", "empty"); }) == expected;
            ok &= ThrownText<FatalException>([] { Shader("void main() {}", "", "vertex"); }) ==
                  expected;
            _exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// With both sources empty the shader has program 0 and answers -1 for any location asked here. The
// null entries would crash if called and the refused extensions would make the support check
// throw, so passing shows that neither is touched.
TEST_F(ShaderTest, EmptySourcesGiveNoProgramWithoutTheSupportCheck)
{
    renderingtest::ScopedGLTable table;
    GL().IsSupported = [](const char*) { return false; };
    GL().CreateProgramObjectARB = nullptr;
    GL().GetUniformLocationARB = nullptr;
    testsupport::LogCapture log;
    std::unique_ptr<Shader> shader(new Shader("", "", "[NAME MISSING]"));
    EXPECT_EQ(0u, shader->GetProgram());
    EXPECT_EQ(-1, shader->GetUniformLocation("Color"));
    EXPECT_EQ(-1, shader->GetAttributeLocation("Depth"));
    // Destroyed while the log is still captured and the entries are still null, so the destructor
    // is covered as well.
    shader.reset();
    EXPECT_TRUE(log.Entries().empty()) << log.Texts().front();
}

TEST_F(ShaderTest, SupportCheckNamesWhatTheDriverLacks)
{
    // The untouched driver must pass first; otherwise a failure below could come from the machine
    // and not from the row's change.
    ASSERT_EQ("", ThrownText<FatalException>(&rendering::AssertShaderSupport));

    using Change = void (*)();
    // The rows fix the order of the check: extensions before entry points, and entry points in a
    // set order. A driver lacking both kinds is therefore told about its extensions.
    const struct
    {
        const char* name;
        Change change;
        String failure;
    } cases[] = {
        {"no vertex programs",
         []
         { GL().IsSupported = [](const char* e) { return String(e) != "GL_ARB_vertex_program"; }; },
         kNoShaders},
        {"no fragment programs, every entry point there",
         [] {
             GL().IsSupported = [](const char* e)
             { return String(e) != "GL_ARB_fragment_program"; };
         },
         kNoShaders},
        {"no extensions and no entry points",
         []
         {
             GL().IsSupported = [](const char*) { return false; };
             GL().GetObjectParameterivARB = nullptr;
         },
         kNoShaders},
        {"the first entry point", [] { GL().GetObjectParameterivARB = nullptr; },
         "Unsupported shader function: gl_GetShaderiv"},
        {"the linker, everything before it there", [] { GL().LinkProgramARB = nullptr; },
         "Unsupported shader function: gl_LinkProgram"},
        {"two missing, the earlier named",
         []
         {
             // The later entry is cleared first, so the name in the message follows the order of
             // the check and not that of the clearing.
             GL().Uniform4fvARB = nullptr;
             GL().CreateProgramObjectARB = nullptr;
         },
         "Unsupported shader function: gl_CreateProgram"},
        {"the float setter", [] { GL().Uniform1fARB = nullptr; },
         "Unsupported shader function: gl_Uniform1f"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The rows rely on a fresh table: a GetObjectParameterivARB still null from an earlier row
        // would be named in the linker row too.
        renderingtest::ScopedGLTable table;
        c.change();
        testsupport::LogCapture log;
        EXPECT_EQ(c.failure, ThrownText<FatalException>(&rendering::AssertShaderSupport));
        // The constructor must refuse with the same text as the direct call, and one non-empty
        // source is enough to make it check.
        EXPECT_EQ(c.failure, ThrownText<FatalException>(
                                 [] { Shader(ShaderSource("flat.vert"), "", "flat"); }));
    }
}

TEST_F(ShaderTest, StagesCompileLinkAndAreReleased)
{
    const struct
    {
        const char* name;
        String vertex;
        String fragment;
        // The number of non-empty sources, as an empty one makes no stage.
        size_t stages;
    } cases[] = {
        {"both stages", ShaderSource("flat.vert"), ShaderSource("flat.frag"), 2},
        {"vertex only", ShaderSource("uniforms.vert"), "", 1},
        {"fragment only", "", ShaderSource("flat.frag"), 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the shader and so destroyed after it, which keeps s_objects valid for
        // the deletions in the shader's destructor.
        ObjectWatch watch;
        testsupport::LogCapture log;
        std::unique_ptr<Shader> shader(new Shader(c.vertex, c.fragment, c.name));
        const unsigned int program = shader->GetProgram();
        ASSERT_NE(0u, program);
        EXPECT_TRUE(glIsProgram(program));
        EXPECT_EQ(c.stages, watch.Log().attached.size());
        // The stages are let go once linked; GL keeps them while the program holds them.
        EXPECT_EQ(watch.Log().attached, watch.Log().deleted);
        EXPECT_TRUE(log.Entries().empty()) << log.Texts().front();

        shader.reset();
        // Destroying the shader adds just the program to the deletions: stages {a, b} give {a, b,
        // program}.
        EXPECT_EQ(Joined(watch.Log().attached, {program}), watch.Log().deleted);
        EXPECT_FALSE(glIsProgram(program));
        // GL puts off deleting a stage while a program holds it, so these names vanish only now
        // that the program is gone.
        for (unsigned int stage : watch.Log().attached)
            EXPECT_FALSE(glIsShader(stage)) << stage;
    }
}

TEST_F(ShaderTest, DriverWarningsAreLoggedAndTheShaderStillBuilds)
{
    // Mesa keeps compiled sources in a disk cache, and a cached compile has no log: the text
    // is new on every run.
    const String unique = "// " + std::to_string(getpid()) + " " + std::to_string(time(nullptr));
    testsupport::LogCapture log;
    // GLSL wants #version ahead of everything but comments and blanks, so the new lines go after
    // it. The 13 characters cut from the fixture are the length of "#version 120\n", which is put
    // in front instead.
    const Shader shader("#version 120\n#extension GL_VEXO_nothing : warn\n" + unique + "\n" +
                            ShaderSource("uniforms.vert").substr(13),
                        "", "warned");
    EXPECT_NE(0u, shader.GetProgram());
    const util::StringList status = AtLevel(log, logging::LOG_STATUS);
    ASSERT_EQ(1u, status.size()) << log.Texts().size();
    EXPECT_TRUE(StartsWith(status[0], "-- Compilation results for shader: warned\n")) << status[0];
    EXPECT_NE(String::npos, status[0].find("GL_VEXO_nothing")) << status[0];
    EXPECT_TRUE(EndsWith(status[0], "--")) << status[0];
}

TEST_F(ShaderTest, FailedCompileOrLinkLogsTheDriverAndLeavesNoObject)
{
    const String badVertex = "#version 120\nvoid main() { gl_Position = nowhere; }\n";
    // Shade is declared but has no body, so the stage compiles by itself and the fault shows only
    // when linking.
    const String unlinkable =
        "#version 120\nvec4 Shade();\nvoid main() { gl_FragColor = Shade(); }\n";
    const struct
    {
        const char* name;
        String vertex;
        String fragment;
        String heading;
        String failure;
        // The vertex stage is compiled and attached before the fragment stage is compiled: a bad
        // vertex stage gives 1 compile and 0 attached, a bad fragment stage 2 and 1, a failed link
        // 2 and 2.
        int compiles;
        size_t attached;
    } cases[] = {
        {"bad vertex stage", badVertex, ShaderSource("flat.frag"),
         "-- Compilation results for shader: ", "Failed to compile shader", 1, 0},
        {"bad fragment stage", ShaderSource("flat.vert"), "#version 120\nvoid main() { nope }\n",
         "-- Compilation results for shader: ", "Failed to compile shader", 2, 1},
        {"unresolved function", ShaderSource("flat.vert"), unlinkable,
         "-- Linking results for program: ", "Failed to link shader", 2, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ObjectWatch watch;
        testsupport::LogCapture log;
        EXPECT_EQ(c.failure,
                  ThrownText<BadDataException>([&] { Shader(c.vertex, c.fragment, "bad"); }));
        EXPECT_EQ(c.compiles, watch.Log().compiles);
        EXPECT_EQ(c.attached, watch.Log().attached.size());
        // Every stage made and the program, the failed stage too.
        EXPECT_EQ(size_t(c.compiles) + 1, watch.Log().deleted.size());
        // The list mixes stages and the program, so each name is asked for as both kinds.
        for (unsigned int object : watch.Log().deleted)
        {
            EXPECT_FALSE(glIsShader(object)) << object;
            EXPECT_FALSE(glIsProgram(object)) << object;
        }

        // The driver's words come before the exception's.
        const std::vector<testsupport::LogCapture::Entry>& entries = log.Entries();
        ASSERT_FALSE(entries.empty());
        // Finds the first status line, since other levels may precede it. The asserts guard the
        // indexing, and the line right after it must be the exception's.
        size_t status = 0;
        while (status < entries.size() && entries[status].level != logging::LOG_STATUS)
            ++status;
        ASSERT_LT(status, entries.size());
        EXPECT_TRUE(StartsWith(entries[status].text, c.heading + "bad\n")) << entries[status].text;
        EXPECT_TRUE(EndsWith(entries[status].text, "--"));
        ASSERT_LT(status + 1, entries.size());
        EXPECT_TRUE(StartsWith(entries[status + 1].text, "Exception thrown: " + c.failure))
            << entries[status + 1].text;
    }
}

// A driver that answers nothing, or whose call fails, through the table.
TEST_F(ShaderTest, FailingDriverCallsAreReportedAndPassedOn)
{
    using Change = void (*)();
    // A zero name is an error the shader code raises itself, without a pass-on note. An exception
    // coming out of a driver call keeps its text and is noted.
    const struct
    {
        const char* name;
        Change change;
        String failure;
        // Part of the pass-on note, "" for none.
        String passedOn;
    } cases[] = {
        {"no program object", [] { GL().CreateProgramObjectARB = [] { return 0u; }; },
         "CreateProgram returned 0", ""},
        {"no stage object", [] { GL().CreateShaderObjectARB = [](unsigned int) { return 0u; }; },
         "CreateShader returned 0", ""},
        {"compile throws",
         []
         { GL().CompileShaderARB = [](unsigned int) { throw std::runtime_error("driver gone"); }; },
         "driver gone", "rendering::LoadShader(int, const util::String&, const util::String&)"},
        {"link throws",
         [] { GL().LinkProgramARB = [](unsigned int) { throw std::runtime_error("link gone"); }; },
         "link gone", "rendering::Shader::Shader("},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderingtest::ScopedGLTable table;
        c.change();
        testsupport::LogCapture log;
        EXPECT_EQ(c.failure,
                  ThrownText<std::exception>(
                      [] { Shader(ShaderSource("flat.vert"), ShaderSource("flat.frag"), "f"); }));
        const util::StringList notes = AtLevel(log, logging::LOG_DETAIL);
        if (c.passedOn.empty())
        {
            EXPECT_TRUE(notes.empty()) << notes.front();
            continue;
        }
        // A failed compile gives one note, from LoadShader, and no second one from the constructor
        // it passes through afterwards.
        ASSERT_EQ(1u, notes.size());
        EXPECT_TRUE(StartsWith(notes[0], "Exception passed on at ")) << notes[0];
        EXPECT_NE(String::npos, notes[0].find("Shader.cpp:")) << notes[0];
        EXPECT_NE(String::npos, notes[0].find(c.passedOn)) << notes[0];
    }
}

} // namespace
