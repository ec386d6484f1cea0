#pragma once

#include "AppFixture.h"
#include "app/base/Language.h"
#include "gui/Runtime.h"
#include "os/OS.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <filesystem>

namespace apptest
{

// The application with a work directory of its own, whose language directory each test
// fills, and no language tables until the test makes them.
class LanguageFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        m_workDir = Files()->GetWorkDir();
        SetWorkDir(m_scratch.Path() + "/");
        Files()->CreateDirectories(Dir());
        AppFixture::SetUp();
        renderingtest::ForgetService<app::Language>();
        // The application's menu bar asked for its texts before the test's tables exist.
        m_log.Clear();
    }
    void TearDown() override
    {
        AppFixture::TearDown();
        renderingtest::ForgetService<app::Language>();
        gui::SetTranslation(nullptr, nullptr);
        SetWorkDir(m_workDir);
        util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
        // Loading a language makes the resource manager, which sets these to its defaults.
        rendering::ShaderManager::s_shadersOn = m_shadersOn;
        rendering::g_textureSettings = m_textureSettings;
    }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }
    static util::String Dir() { return Files()->GetLanguageDir(); }
    static void Write(const util::String& name, const util::String& text)
    {
        Files()->WriteTextFile(Dir() + name, text);
    }
    static void Remove(const util::String& name) { std::filesystem::remove(Dir() + name); }
    static app::Language& Tables() { return *app::Language::GetInstance(); }

    // The warnings of the language tables logged since the last Clear: without the reports
    // of exceptions where they are thrown and caught, and of the fonts that a load reloads,
    // which find no font files here.
    util::StringList Warnings() const
    {
        util::StringList warnings;
        for (const util::String& text : m_log.Texts({logging::LOG_WARNING}))
            if (!util::StartsWith(text, "Exception thrown: ") &&
                !util::StartsWith(text, "Caught exception: ") &&
                !util::StartsWith(text, "Failed to load font"))
                warnings.push_back(text);
        return warnings;
    }

private:
    static void SetWorkDir(const util::String& dir)
    {
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(dir);
        testing::internal::GetCapturedStdout();
    }

    testsupport::ScratchDir m_scratch;
    util::String m_workDir;
    const bool m_shadersOn = rendering::ShaderManager::s_shadersOn;
    const rendering::TextureSettings m_textureSettings = rendering::g_textureSettings;
};

} // namespace apptest
