/*
 * Checks that texts logged by another thread are held back until the main thread logs or flushes,
 * and that they then arrive in order and with their levels.
 */
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// The sinks are main-thread objects: a worker's text waits for the main thread.
TEST(WorkerLog, TextFromAnotherThreadArrivesOnTheMainThreadInOrder)
{
    testsupport::LogCapture capture;
    std::thread worker(
        []
        {
            logging::Log(logging::LOG_WARNING, "from worker 1");
            logging::Log(logging::LOG_DETAIL, "from worker 2");
        });
    worker.join();
    EXPECT_TRUE(capture.Entries().empty());

    // Logging on the main thread delivers the waiting texts first, so both worker texts precede
    // this one.
    logging::Log(logging::LOG_STATUS, "from main");
    const util::StringList expected = {"from worker 1", "from worker 2", "from main"};
    EXPECT_EQ(capture.Texts(), expected);
    EXPECT_EQ(capture.Entries()[0].level, logging::LOG_WARNING);

    std::thread([] { logging::Log(logging::LOG_ERROR, "late"); }).join();
    // Delivers the waiting text without the main thread having to log one.
    logging::FlushDeferred();
    EXPECT_EQ(capture.Texts().back(), "late");
}

} // namespace
