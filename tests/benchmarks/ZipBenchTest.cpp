/*
 * Runs the zip benchmark in a scratch work directory and inspects the archive it leaves there with
 * the external unzip and zipinfo programs. A second run, in a directory that does not exist, shows
 * that a failure ends in the log and not in an exception.
 */
#include "benchmarks/ZipBench.h"

#include "os/OS.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using testsupport::LogCapture;

// A program in a build folder takes the folder above it as its work directory.
void SetWorkDirTo(const util::String& directory)
{
    util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
    util::FileSystem::GetInstance()->SetWorkDir(directory + "/build/vexo");
}

TEST(ZipBench, ReplacesFooZipAndStaysSilent)
{
    testsupport::ScratchDir scratch;
    SetWorkDirTo(scratch.Path());
    // Fatal, because the benchmark would otherwise write its foo.zip outside the scratch
    // directory.
    ASSERT_EQ(util::FileSystem::GetInstance()->GetWorkDir(), scratch.Path() + "/");
    // The temporary stream closes at the end of this statement, so the junk is on disk before the
    // benchmark replaces it.
    std::ofstream(scratch / "foo.zip") << "not an archive";

    LogCapture cap;
    benchmarks::ZipBench();
    EXPECT_TRUE(cap.Texts().empty()) << ::testing::PrintToString(cap.Texts());

    const testsupport::ProgramResult test =
        testsupport::RunProgram({"unzip", "-t", scratch / "foo.zip"});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    const testsupport::ProgramResult content =
        testsupport::RunProgram({"unzip", "-p", scratch / "foo.zip", "mapp/hello.txt"});
    EXPECT_EQ(content.output, "Hello ther world!");
    // Listing bare names shows that the archive holds this one entry and no other.
    const testsupport::ProgramResult list =
        testsupport::RunProgram({"zipinfo", "-1", scratch / "foo.zip"});
    EXPECT_EQ(list.output, "mapp/hello.txt\n");
}

TEST(ZipBench, AFailureIsLoggedAsAnErrorAndReturns)
{
    testsupport::ScratchDir scratch;
    // The subdirectory is never created, so the archive has nowhere to go.
    SetWorkDirTo(scratch / "missing");

    LogCapture cap;
    benchmarks::ZipBench();
    ASSERT_FALSE(cap.Entries().empty());
    const LogCapture::Entry& last = cap.Entries().back();
    EXPECT_EQ(last.level, logging::LOG_ERROR);
    EXPECT_EQ(last.text.rfind("ZipBench failed: ", 0), 0u) << last.text;
}

} // namespace
