/*
 * Checks which texts the process-wide logger passes to its sinks, how it drops repeats and how it
 * copes with a sink that throws. All tests share one set of sinks, added on first use and kept
 * until the process ends. Each test therefore starts with Clear, which makes the logger forget
 * recent texts and empties or skips what the sinks have collected so far.
 */
#include "logging/Logger.h"
#include "logging/FileLogger.h"
#include "logging/FunctionLogger.h"
#include "logging/StreamLogger.h"

#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <sstream>

using logging::Logger;

namespace
{
// The logger lives for the whole process, so its sinks and what they write do too.
struct Sinks
{
    std::ostringstream errorStream;
    util::StringList console;
    testsupport::ScratchDir dir;
    util::String filePath = dir / "Logfile.txt";
    // The log file only grows during the run; FileText leaves out everything before this position.
    size_t fileOffset = 0;
};

Sinks& GetSinks()
{
    static Sinks sinks;
    static bool installed = false;
    // Sinks are added, not replaced, so running this block again would deliver each text twice.
    if (!installed)
    {
        installed = true;
        Logger* logger = Logger::GetInstance();
        // Of the levels tried below, mask 6 lets through errors and the two kinds of checks. Mask
        // 23 adds warnings and status texts, and detail passes neither.
        logger->AddLogger(new logging::StreamLogger(6, sinks.errorStream));
        logger->AddLogger(new logging::FileLogger(23, sinks.filePath, true));
        // No capture is needed, because sinks is a static variable and outlives the call.
        logger->AddLogger(new logging::FunctionLogger(23, [](const util::String& text)
                                                      { sinks.console.push_back(text); }));
    }
    return sinks;
}

// Throws from Log while armed.
class ThrowingSink : public logging::ILogger
{
public:
    // 31 contains every bit of 23, so this sink gets whatever the file and the console get.
    ThrowingSink() : ILogger(31) {}
    void Log(const util::String&) override
    {
        // An int is no std::exception and carries no message, which leads the logger to its report
        // of an unknown exception.
        if (s_armed)
            throw 42;
    }
    // The sink stays in the logger after its test, so it must be disarmed or it would throw in the
    // tests that follow.
    static bool s_armed;
};
bool ThrowingSink::s_armed = false;

class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetSinks();
        Clear();
    }
    void TearDown() override { ThrowingSink::s_armed = false; }

    // Two new frames forget every text seen so far.
    void Clear()
    {
        Sinks& sinks = GetSinks();
        // These come before the sinks are emptied. Without them a warning that an earlier test had
        // just logged would be dropped as a repeat.
        Logger::GetInstance()->Update();
        Logger::GetInstance()->Update();
        sinks.errorStream.str("");
        sinks.console.clear();
        sinks.fileOffset = testsupport::ReadDiskFile(sinks.filePath).size();
    }
    util::String FileText()
    {
        return testsupport::ReadDiskFile(GetSinks().filePath).substr(GetSinks().fileOffset);
    }
    util::StringList& Console() { return GetSinks().console; }
};
} // namespace

TEST_F(LoggerTest, LevelsReachTheSinksOfTheirMasks)
{
    const struct
    {
        logging::LogLevel level;
        const char* text;
        const char* written;
        bool toErrorStream, toFileAndConsole;
    } cases[] = {
        {logging::LOG_WARNING, "w", "-- Warning: w", false, true},
        {logging::LOG_CODE_CHECK, "code check", "code check", true, true},
        {logging::LOG_DATA_CHECK, "data check", "data check", true, true},
        {logging::LOG_ERROR, "e", "!! ERROR: e", true, true},
        {logging::LOG_DETAIL, "detail", "detail", false, false},
        {logging::LOG_STATUS, "status", "status", false, true},
    };
    for (const auto& c : cases)
    {
        Clear();
        logging::Log(c.level, c.text);
        const util::String line = util::String(c.written) + "\n";
        EXPECT_EQ(c.toErrorStream ? line : "", GetSinks().errorStream.str()) << c.text;
        EXPECT_EQ(c.toFileAndConsole ? util::StringList{c.written} : util::StringList(), Console())
            << c.text;
        const util::String file = FileText();
        // This logger runs on the real clock, so the stamp is checked by shape only: 8 characters
        // of time and ": " make 10 before the text, and the colon is at index 8. For a text that
        // is not written the file part is empty and the search finds nothing.
        EXPECT_EQ(c.toFileAndConsole ? 10 + line.size() : 0, file.size()) << c.text << ": " << file;
        EXPECT_EQ(c.toFileAndConsole, file.find(": " + line) == 8) << c.text << ": " << file;
    }
}

TEST_F(LoggerTest, WarningsAndErrorsRepeatedInConsecutiveFramesAreWrittenOnce)
{
    Logger* logger = Logger::GetInstance();
    // One row per frame: logged twice in it, how often written.
    const struct
    {
        bool logged;
        // A dropped repeat still counts as seen: frames 0 to 2 write once between them, however
        // long the row goes on. One silent frame is enough to forget the text, so frames 4 and 6
        // write it again.
        int written;
    } frames[] = {{true, 1}, {true, 0}, {true, 0}, {false, 0}, {true, 1}, {false, 0}, {true, 1}};
    int frame = 0;
    for (const auto& f : frames)
    {
        Console().clear();
        if (f.logged)
        {
            logging::Log(logging::LOG_WARNING, "again");
            logging::Log(logging::LOG_WARNING, "again");
        }
        EXPECT_EQ(size_t(f.written), Console().size()) << "frame " << frame;
        logger->Update();
        ++frame;
    }

    // Other levels are never dropped; a warning and an error of one body are two texts.
    Clear();
    for (logging::LogLevel level :
         {logging::LOG_STATUS, logging::LOG_CODE_CHECK, logging::LOG_DATA_CHECK,
          logging::LOG_WARNING, logging::LOG_ERROR})
        for (int i = 0; i < 2; ++i)
            logging::Log(level, "same");
    // Three levels written twice give six plain texts; the warning and the error come once each,
    // told apart by their prefixes.
    EXPECT_EQ((util::StringList{"same", "same", "same", "same", "same", "same", "-- Warning: same",
                                "!! ERROR: same"}),
              Console());
}

TEST_F(LoggerTest, AFailingSinkIsReportedAndTheOthersStillReceive)
{
    // Static because the logger keeps the sink for good; a repeated run of this test in one
    // process must not add another.
    static ThrowingSink* thrower = nullptr;
    if (!thrower)
    {
        thrower = new ThrowingSink;
        Logger::GetInstance()->AddLogger(thrower);
        // A second addition keeps one sink.
        Logger::GetInstance()->AddLogger(thrower);
    }
    ThrowingSink::s_armed = true;
    testing::internal::CaptureStderr();
    logging::Log(logging::LOG_ERROR, "boom");
    const util::String stderrText = testing::internal::GetCapturedStderr();
    ThrowingSink::s_armed = false;

    ASSERT_EQ(2u, Console().size());
    // The console gets the error and the report about the failing sink. Which comes first depends
    // on the order in which the sinks are served, so both orders are accepted.
    size_t error = Console()[0] == "!! ERROR: boom" ? 0 : 1;
    EXPECT_EQ("!! ERROR: boom", Console()[error]);
    const util::String report = Console()[1 - error];
    EXPECT_EQ(0u, report.find("-- Warning: Caught an unknown exception: ")) << report;
    // The report reached the failing sink too, inside the first failure; its own failure
    // report is dropped as a repeat.
    EXPECT_EQ("ERROR - Failed to log text: " + report +
                  "\nERROR - Failed to log text: !! ERROR: boom\n",
              stderrText);
}

TEST_F(LoggerTest, AFunctionSinkWithoutFunctionReportsInsteadOfThrowing)
{
    // Called directly and never added to the logger, so the one text on the shared console is the
    // report this sink makes about itself.
    logging::FunctionLogger empty(23, logging::FunctionLogger::Function());
    testing::internal::CaptureStderr();
    empty.Log("nowhere");
    EXPECT_EQ("ERROR - Failed to log text: nowhere\n", testing::internal::GetCapturedStderr());
    ASSERT_EQ(1u, Console().size());
    EXPECT_EQ(0u, Console()[0].find("-- Warning: Caught an unknown exception: ")) << Console()[0];
    // The report has to name its origin, since the lost text alone does not tell which sink
    // failed.
    EXPECT_NE(util::String::npos, Console()[0].find("FunctionLogger")) << Console()[0];
}
