#include "logging/FileLogger.h"
#include "util/Version.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// February 1st 1970, 01:02:03 in UTC.
std::time_t FixedClock()
{
    return 31 * 86400 + 3723;
}

class FileLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
        logging::FileLogger::SetClock(&FixedClock);
    }
    void TearDown() override { logging::FileLogger::SetClock(nullptr); }

    testsupport::ScratchDir m_dir;
};

const char* const s_header = "-----------------------------\n"
                             "  " VEXO_FULL_NAME "\n"
                             "  February 01 1970, 01:02:03\n"
                             "-----------------------------\n";
} // namespace

TEST_F(FileLoggerTest, HeaderThenStampedLinesAndAppendSeparatesRuns)
{
    const util::String path = m_dir / "Logfile.txt";
    {
        logging::FileLogger first(23, path, true);
        first.Log("-- Warning: one");
        first.Log("two\nlines");
    }
    const util::String firstRun =
        util::String(s_header) + "01:02:03: -- Warning: one\n01:02:03: two\nlines\n";
    EXPECT_EQ(firstRun, testsupport::ReadDiskFile(path));

    {
        logging::FileLogger second(23, path, true);
        second.Log("three");
    }
    EXPECT_EQ(firstRun + "\n\n" + s_header + "01:02:03: three\n", testsupport::ReadDiskFile(path));

    {
        logging::FileLogger fresh(23, path, false);
    }
    EXPECT_EQ(s_header, testsupport::ReadDiskFile(path));
}

TEST_F(FileLoggerTest, AFileThatCannotBeOpenedIsReportedOnceAndItsLinesGoToTheConsole)
{
    // A directory is no regular file: the sink tries to create a file there and fails.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    logging::FileLogger sink(23, m_dir.Path(), true);
    sink.Log("kept");
    sink.Log("kept too");
    EXPECT_EQ("01:02:03: kept\n01:02:03: kept too\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("ERROR - Failed to open log file: " + m_dir.Path() + "\n",
              testing::internal::GetCapturedStderr());
}
