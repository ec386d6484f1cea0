/*
 * Checks the text the file sink writes and where its lines go when the file cannot be opened or
 * stops taking data. A fixed clock and time zone make headers and stamps predictable. Sinks live
 * in inner scopes and are destroyed before their file is read back. The write failures are
 * provoked in a forked child, because a file size limit applies to a whole process, and the
 * child's output returns through pipes.
 */
#include "logging/FileLogger.h"
#include "util/Version.h"

#include "support/FileSizeLimit.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// February 1st 1970, 01:02:03 in UTC.
std::time_t FixedClock()
{
    // January's 31 days of 86400 seconds lead to February 1st; 3723 = 3600 + 2 * 60 + 3 is the
    // time of day.
    return 31 * 86400 + 3723;
}

class FileLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stamps are in local time, so the zone has to be fixed or the expected hours would depend
        // on the machine. tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        logging::FileLogger::SetClock(&FixedClock);
    }
    // The clock is set for the whole class and not for one sink, so it would otherwise outlast the
    // test.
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
    // A text gets one stamp however many lines it has: "lines" follows without its own.
    const util::String firstRun =
        util::String(s_header) + "01:02:03: -- Warning: one\n01:02:03: two\nlines\n";
    EXPECT_EQ(firstRun, testsupport::ReadDiskFile(path));

    {
        logging::FileLogger second(23, path, true);
        second.Log("three");
    }
    // With true as the last argument the old content stays, and two newlines separate it from the
    // next header.
    EXPECT_EQ(firstRun + "\n\n" + s_header + "01:02:03: three\n", testsupport::ReadDiskFile(path));

    {
        logging::FileLogger fresh(23, path, false);
    }
    // With false the file starts over. The header is there although nothing was logged, so the
    // constructor writes it.
    EXPECT_EQ(s_header, testsupport::ReadDiskFile(path));
}

TEST_F(FileLoggerTest, AFileThatCannotBeOpenedIsReportedOnceAndItsLinesGoToTheConsole)
{
    // A directory is no regular file: the sink tries to create a file there and fails.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // Both captures are already running, because the failed opening may be reported as early as
    // this constructor.
    logging::FileLogger sink(23, m_dir.Path(), true);
    sink.Log("kept");
    sink.Log("kept too");
    // On the console the lines keep their stamps, but no header is printed.
    EXPECT_EQ("01:02:03: kept\n01:02:03: kept too\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ("ERROR - Failed to open log file: " + m_dir.Path() + "\n",
              testing::internal::GetCapturedStderr());
}

namespace
{

struct ChildOutput
{
    std::string out;
    std::string err;
    // The raw value from waitpid, to be read with WIFEXITED and WEXITSTATUS, or -1 when no child
    // was started.
    int status;
};

std::string ReadAll(int descriptor)
{
    std::string text;
    char buffer[4096];
    ssize_t count;
    // Ends when read returns 0, which happens only after every copy of the pipe's write end is
    // closed, or on an error.
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(count));
    close(descriptor);
    return text;
}

// Runs body in a child process whose standard output and error are pipes, which no file size
// limit of the child reaches, and collects what it wrote there.
ChildOutput RunInChild(const std::function<void()>& body)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return {"", "no pipe", -1};
    // Text still buffered here would be copied by fork and written a second time by the child,
    // into its pipe.
    std::cout.flush();
    std::cerr.flush();
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        body();
        std::cout.flush();
        std::cerr.flush();
        // Leaves without running exit handlers or static destructors, which belong to the parent's
        // test run; the streams are flushed by hand above for that reason.
        _exit(0);
    }
    // While the parent holds its own copies of the write ends, ReadAll would never see the end of
    // the text.
    close(out[1]);
    close(err[1]);
    ChildOutput result;
    result.out = ReadAll(out[0]);
    result.err = ReadAll(err[0]);
    // Waiting comes last: a child blocked on a full standard output pipe cannot exit until it has
    // been read.
    waitpid(child, &result.status, 0);
    return result;
}

// Once a write fails, as on a full disk, the file is reported once on the standard error
// stream and the line that failed and every later one appear on the standard output.
TEST_F(FileLoggerTest, AFileThatStopsTakingLinesIsReportedOnceAndTheConsoleTakesOver)
{
    // Adding 10 gives each number two digits, so all ten lines have the same length: 10 for the
    // stamp, 7 for the text and 1 for the newline, 18 in all.
    auto line = [](int i) { return "01:02:03: line " + std::to_string(10 + i) + "\n"; };
    const size_t header = std::strlen(s_header);
    const struct
    {
        const char* row;
        util::String path;
        // 0 for no limit.
        rlim_t fileSizeLimit;
        // The first row's limit is the header plus 5 * 18 + 4 bytes, so five lines fit and the
        // sixth breaks off after 4 bytes. On the full device even the header fails, and all ten
        // lines go to the console.
        int linesInFile;
    } rows[] = {
        {"a disk that fills in the sixth line", m_dir / "Logfile.txt",
         header + 5 * line(0).size() + 4, 5},
        {"a device that is always full", "/dev/full", 0, 0},
    };
    for (const auto& row : rows)
    {
        const ChildOutput output = RunInChild(
            [&]
            {
                std::unique_ptr<testsupport::FileSizeLimit> limit;
                // Created inside the child, so the limit does not touch the test process.
                if (row.fileSizeLimit)
                    limit.reset(new testsupport::FileSizeLimit(row.fileSizeLimit));
                logging::FileLogger sink(23, row.path, false);
                for (int i = 0; i < 10; ++i)
                    sink.Log("line " + std::to_string(10 + i));
            });
        EXPECT_TRUE(WIFEXITED(output.status) && WEXITSTATUS(output.status) == 0) << row.row;
        EXPECT_EQ("ERROR - Failed to write log file: " + row.path + "\n", output.err) << row.row;
        std::string console, file = s_header;
        for (int i = 0; i < 10; ++i)
            (i < row.linesInFile ? file : console) += line(i);
        EXPECT_EQ(console, output.out) << row.row;
        if (row.fileSizeLimit)
        {
            const std::string written = testsupport::ReadDiskFile(row.path);
            // The 4 bytes of the broken line stay in the file, while the whole line is repeated on
            // the console.
            EXPECT_EQ(row.fileSizeLimit, written.size()) << row.row;
            EXPECT_EQ(0u, written.rfind(file, 0)) << row.row;
        }
    }
}

} // namespace
