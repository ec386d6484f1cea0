/*
 * Checks where texts go while no Logger exists: to standard output and to Unlogged.txt in the work
 * directory. It needs a process in which nothing has created the logger yet and skips itself
 * otherwise.
 */
#include "logging/Logger.h"
#include "os/OS.h"
#include "util/FileSystem.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

TEST(LogFallbackTest, BeforeTheLoggerTextsGoToStdoutAndUnloggedInTheWorkDir)
{
    if (logging::Logger::s_instance)
        GTEST_SKIP() << "the logger of this process exists already";
    testsupport::ScratchDir dir;
    util::FileSystem* fs = util::FileSystem::GetInstance();
    util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
    // Whatever SetWorkDir prints is captured and thrown away, so it cannot mix with the texts
    // compared below.
    testing::internal::CaptureStdout();
    // A program in a build folder works in the folder above it.
    fs->SetWorkDir(dir / "build/vexo");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(dir.Path() + "/", fs->GetWorkDir());

    testing::internal::CaptureStdout();
    logging::Log(logging::LOG_DETAIL, "Init SDL...");
    logging::Log(logging::LOG_WARNING, "twice");
    logging::Log(logging::LOG_WARNING, "twice");
    logging::Log(logging::LOG_ERROR, "bad");
    // Prefixes are added here as well, but the repeated warning appears twice, unlike with the
    // logger, which drops it.
    const util::String expected =
        "Init SDL...\n-- Warning: twice\n-- Warning: twice\n!! ERROR: bad\n";
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());

    EXPECT_EQ(expected, testsupport::ReadDiskFile(dir / "Unlogged.txt"));
    EXPECT_FALSE(logging::Logger::s_instance);

    testing::internal::CaptureStdout();
    fs->SetWorkDir("no-such-program");
    testing::internal::GetCapturedStdout();
}
