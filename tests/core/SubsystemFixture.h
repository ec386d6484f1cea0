#pragma once

#include "core/ResourceManager.h"
#include "core/Subsystem.h"
#include "core/VideoCalls.h"
#include "gui/GUI.h"
#include "input/Input.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/ImageManager.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "script/Parser.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace coretest
{

using util::String;
using util::StringList;

// The services the runtime core makes or releases, forgotten so that the next test makes
// them anew as a new process would.
inline void ForgetCoreServices()
{
    renderingtest::ForgetService<core::Subsystem>();
    renderingtest::ForgetService<rendering::Renderer>();
    renderingtest::ForgetService<input::Input>();
    renderingtest::ForgetService<gui::GUI>();
    renderingtest::ForgetService<rendering::TextureManager>();
    renderingtest::ForgetService<core::ResourceManager>();
    renderingtest::ForgetService<rendering::ImageManager>();
    renderingtest::ForgetService<util::FileSystem>();
    renderingtest::ForgetService<script::Parser>();
    renderingtest::ForgetService<util::ZipWrapper>();
}

// A scratch work directory and a runtime core published as "System", released again at the
// end with everything it releases.
class SubsystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ForgetCoreServices();
        std::filesystem::create_directories(m_scratch / "work");
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        testing::internal::CaptureStdout();
        util::FileSystem::GetInstance()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        Unpublish();
        ForgetCoreServices();
    }

    // Made on first use, so that a test may prepare the work directory first.
    static core::Subsystem& System()
    {
        if (!core::Subsystem::s_instance)
        {
            core::Subsystem::GetInstance();
            script::Reflected::Publish(script::ReflectedPtr(core::Subsystem::GetInstance()));
        }
        return *core::Subsystem::GetInstance();
    }
    static void Unpublish()
    {
        if (!script::Parser::s_instance)
            return;
        const script::ReflectedPtr& root = script::Parser::GetInstance()->GetRootScope();
        if (root->HasVariable("System"))
            root->RemoveVariable("System");
    }
    static String Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }
    static String WorkDir() { return util::FileSystem::GetInstance()->GetWorkDir(); }

    testsupport::ScratchDir m_scratch;
};

} // namespace coretest
