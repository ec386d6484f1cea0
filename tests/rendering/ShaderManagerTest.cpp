/*
 * Checks how ShaderManager hands out one handle per name, loads the .vert and .frag files behind
 * it, and falls back to a default shader when that can't be done. Most tests write fixture sources
 * into the shader directory of a scratch work directory, load them through a handle or LoadAll,
 * and then compare the shader held and the errors logged. The manager and the static switch
 * s_shadersOn outlive a single test, so the fixture resets both before and after each one. The
 * last test builds Shader objects directly, without the manager.
 */
#include "rendering/ShaderManager.h"
#include "GLTestHelpers.h"
#include "RenderingTestHelpers.h"
#include "ShaderTestHelpers.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

using rendering::GL;
using rendering::Shader;
using rendering::ShaderHandle;
using rendering::ShaderManager;
using renderingtest::ShaderSource;
using util::String;
using util::StringList;

// The name of the default shader; finding it in a handle tells a fallback from a shader that was
// really built.
const String kMissing = "[NAME MISSING]";

class ShaderManagerTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        ASSERT_TRUE(m_window.Open(64, 48)) << m_window.Failure();
        rendering::SetGLLoaded();
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
    }
    void TearDown() override
    {
        // This runs while m_window still exists, since members are destroyed only after TearDown,
        // so shaders released with the manager still have their window.
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        WorkDirTest::TearDown();
    }

    // Fetched anew on each call, because a pointer kept across ForgetService would refer to the
    // old manager.
    static ShaderManager* Manager() { return ShaderManager::GetInstance(); }

    // A file of the shader directory.
    void WriteShaderFile(const String& name, const String& text)
    {
        // The scratch directory starts without the shader folder, and some tests rely on files
        // missing from it, so it is made only when a file is written.
        Files()->CreateDirectories(ShaderManager::GetShaderDir());
        Files()->WriteTextFile(ShaderManager::GetShaderDir() + name, text);
    }

    // The fixture pair under another name.
    void WritePair(const String& name, const String& fixture)
    {
        WriteShaderFile(name + ".vert", ShaderSource(fixture + ".vert"));
        WriteShaderFile(name + ".frag", ShaderSource(fixture + ".frag"));
    }

    static StringList Errors(const testsupport::LogCapture& log)
    {
        return log.Texts({logging::LOG_ERROR});
    }

    static String FailedToOpen(const String& name, const String& file)
    {
        return "Failed to load shader \"" + name + "\": Failed to open file \"" +
               ShaderManager::GetShaderDir() + file + "\": No such file or directory";
    }

    // Looks at what the handle holds without going through Get(), which would load the shader.
    // Null therefore means not loaded yet, while a failed load leaves the default shader here. The
    // handle keeps the ownership.
    static const Shader* Held(const ShaderHandle& handle) { return handle->m_resource.Get(); }

    testsupport::GLWindow m_window;
};

TEST_F(ShaderManagerTest, OneHandlePerNameLoadedOnlyWhenAskedTo)
{
    EXPECT_EQ(Files()->GetWorkDir() + "data/shaders/default/", ShaderManager::GetShaderDir());
    WritePair("flat", "flat");
    const ShaderHandle flat = Manager()->GetShader("flat");
    EXPECT_EQ(flat, Manager()->GetShader("flat"));
    EXPECT_NE(flat, Manager()->GetShader("Flat"));
    EXPECT_FALSE(Held(flat));

    testsupport::LogCapture log;
    // The first Get() loads on demand and the second takes the raw pointer, which stays valid
    // because the handle goes on holding the shader.
    const Shader* shader = flat->Get().Get();
    ASSERT_TRUE(shader);
    EXPECT_EQ("flat", shader->GetName());
    EXPECT_NE(0u, shader->GetProgram());
    EXPECT_TRUE(Errors(log).empty());
}

TEST_F(ShaderManagerTest, LoadAllBuildsEveryFragmentFileOfTheDirectory)
{
    WritePair("flat", "flat");
    // The dot in the name shows that only the .frag ending is removed; cutting at the first dot
    // would load "a" instead.
    WritePair("a.b", "uniforms");
    WriteShaderFile("lonely.vert", ShaderSource("flat.vert"));
    WriteShaderFile("orphan.frag", ShaderSource("flat.frag"));
    WriteShaderFile("notes.txt", "");

    testsupport::LogCapture log;
    Manager()->LoadAll();
    // Exactly one error: the fragment files drive the search, so lonely.vert and notes.txt are
    // passed over, while orphan.frag is tried and fails on its missing vertex file.
    EXPECT_EQ(StringList{FailedToOpen("orphan", "orphan.vert")}, Errors(log));
    const struct
    {
        const char* name;
        const char* heldName;
        bool program;
    } cases[] = {
        {"flat", "flat", true},
        {"a.b", "a.b", true},
        {"orphan", "[NAME MISSING]", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Shader* shader = Held(Manager()->GetShader(c.name));
        ASSERT_TRUE(shader);
        EXPECT_EQ(c.heldName, shader->GetName());
        EXPECT_EQ(c.program, shader->GetProgram() != 0);
    }
    // A vertex file alone is no shader; "a" is not "a.b".
    EXPECT_FALSE(Held(Manager()->GetShader("lonely")));
    EXPECT_FALSE(Held(Manager()->GetShader("a")));
}

TEST_F(ShaderManagerTest, NameWithoutFilesFallsBackWithOneErrorPerLoad)
{
    const ShaderHandle handle = Manager()->GetShader("nothing");
    // The second round shows that a failure is not remembered: after the Unload at the end of the
    // first, loading tries the files again and logs the error again.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        testsupport::LogCapture log;
        handle->Load();
        ASSERT_TRUE(Held(handle));
        EXPECT_EQ(kMissing, Held(handle)->GetName());
        EXPECT_EQ(0u, Held(handle)->GetProgram());
        // The default handle's own shader is shared.
        EXPECT_EQ(util::Mentor<Shader>::s_default->m_resource.Get(), Held(handle));
        EXPECT_EQ(StringList{FailedToOpen("nothing", "nothing.vert")}, Errors(log));
        handle->Unload();
    }

    // A pair that does not build falls back the same way, with the build's words.
    WriteShaderFile("broken.vert", "#version 120\nvoid main() { nowhere; }\n");
    WriteShaderFile("broken.frag", ShaderSource("flat.frag"));
    testsupport::LogCapture log;
    const ShaderHandle broken = Manager()->GetShader("broken");
    broken->Load();
    EXPECT_EQ(kMissing, Held(broken)->GetName());
    EXPECT_EQ(StringList{"Failed to load shader \"broken\": Failed to compile shader"},
              Errors(log));
}

TEST_F(ShaderManagerTest, NoShaderSupportSwitchesShadersOffAfterOneError)
{
    using Change = void (*)();
    const struct
    {
        const char* name;
        Change change;
        String error;
    } cases[] = {
        {"no extensions", [] { GL().IsSupported = [](const char*) { return false; }; },
         "This computer does not support shaders: This system doesn't support shaders. Please "
         "update your graphics driver and try again"},
        {"no program objects", [] { GL().CreateProgramObjectARB = nullptr; },
         "This computer does not support shaders: Unsupported shader function: gl_CreateProgram"},
    };
    WritePair("flat", "flat");
    WritePair("other", "uniforms");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case before has switched shaders off, so each case needs a new manager and the
        // switch turned on again to meet the missing support for itself.
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        // Must exist before the change to the GL table and ends with the case: the second case can
        // only reach its own error if IsSupported works again.
        renderingtest::ScopedGLTable table;
        c.change();
        testsupport::LogCapture log;
        Manager()->GetShader("flat")->Load();
        EXPECT_EQ(StringList{c.error}, Errors(log));
        EXPECT_FALSE(ShaderManager::s_shadersOn);
        log.Clear();
        Manager()->GetShader("other")->Load();
        // This handle already holds the default shader, and even a forced reload must not repeat
        // the error.
        Manager()->GetShader("flat")->ForceLoad();
        EXPECT_TRUE(Errors(log).empty());
        for (const char* name : {"flat", "other"})
            EXPECT_EQ(kMissing, Held(Manager()->GetShader(name))->GetName()) << name;
    }
}

TEST_F(ShaderManagerTest, ShadersSwitchedOffGiveTheDefaultSilently)
{
    WritePair("flat", "flat");
    WritePair("other", "uniforms");
    // Both pairs exist and would build, so the default shader found below can come only from the
    // switch. "unknown" has no files, yet it must stay silent as well.
    ShaderManager::s_shadersOn = false;
    testsupport::LogCapture log;
    Manager()->LoadAll();
    Manager()->GetShader("unknown")->Load();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log.Entries().empty()) << log.Texts().front();
    for (const char* name : {"flat", "other", "unknown"})
        EXPECT_EQ(kMissing, Held(Manager()->GetShader(name))->GetName()) << name;

    // Switched on again, the next load builds the real shader.
    ShaderManager::s_shadersOn = true;
    const ShaderHandle flat = Manager()->GetShader("flat");
    // The handle still holds the default shader from the time the switch was off; Unload drops it
    // so that Load builds the pair.
    flat->Unload();
    flat->Load();
    EXPECT_EQ("flat", Held(flat)->GetName());
}

// Drawing code takes another way when a handle shows only the default shader.
TEST_F(ShaderManagerTest, OnlyARealShaderIsUsable)
{
    WritePair("flat", "flat");
    const struct
    {
        const char* name;
        ShaderHandle handle;
        bool shadersOn;
        const char* usableName;
    } rows[] = {
        {"a pair that builds", Manager()->GetShader("flat"), true, "flat"},
        {"a name without files", Manager()->GetShader("nothing"), true, nullptr},
        {"shaders switched off", Manager()->GetShader("flat"), false, nullptr},
        {"no handle", ShaderHandle(), true, nullptr},
    };
    for (const auto& row : rows)
    {
        ShaderManager::s_shadersOn = row.shadersOn;
        // The first and third rows share one handle. Without the Unload, the shader built in the
        // first row would still be held when shaders are switched off. The last row has no handle
        // to unload.
        if (row.handle)
            row.handle->Unload();
        testsupport::LogCapture log;
        const util::SharedPtr<Shader> usable = rendering::UsableShader(row.handle);
        if (row.usableName)
        {
            ASSERT_TRUE(usable) << row.name;
            EXPECT_EQ(row.usableName, usable->GetName()) << row.name;
        }
        else
            EXPECT_FALSE(usable) << row.name;
    }
}

// The fixtures, and every pair the program ships, build under the driver and pass the GLSL
// reference compiler.
TEST_F(ShaderManagerTest, FixtureAndShippedPairsBuildAndValidate)
{
    const String shipped = renderingtest::DataPath("../../../data/shaders/default");
    int pairs = 0;
    for (const String& dir : {renderingtest::DataPath("shaders"), shipped})
    {
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
        {
            if (entry.path().extension() != ".frag")
                continue;
            const String frag = entry.path().string();
            // Cuts the five characters of ".frag": "flat.frag" becomes "flat.vert".
            const String vert = frag.substr(0, frag.size() - 5) + ".vert";
            const String name = entry.path().stem().string();
            SCOPED_TRACE(frag);
            ++pairs;
            // With -l the validator also links the two stages, so a mismatch between them is
            // found, not just errors within one file.
            const testsupport::ProgramResult checked =
                testsupport::RunProgram({"glslangValidator", "-l", vert, frag});
            EXPECT_EQ(0, checked.exitCode) << checked.output;

            testsupport::LogCapture log;
            const String failure = testsupport::ThrownText<std::exception>(
                [&] {
                    Shader(testsupport::ReadDiskFile(vert), testsupport::ReadDiskFile(frag), name);
                });
            // The exception may say no more than that compiling failed, so the captured log is
            // printed with it.
            EXPECT_EQ("", failure) << testing::PrintToString(log.Texts());
        }
    }
    // Folders that don't exist are skipped above, so without this minimum the test could pass
    // having checked nothing.
    EXPECT_GE(pairs, 2);
}

} // namespace
