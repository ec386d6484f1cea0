/*
 * Runs the hash set and normalize benchmarks on a scripted clock, so that the durations in their
 * log lines are exact text. Each timed section takes two clock readings, and the reported time is
 * their difference, formatted as hours, minutes, seconds and hundredths. Deliberately faulty sets
 * show that the hash benchmark checks the container's size and does not merely time it.
 */
#include "benchmarks/Benchmarks.h"
#include "benchmarks/HashBench.h"

#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "util/HashSet_Closed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace
{

using testsupport::LogCapture;

TEST(SecondsToString, WritesHoursMinutesSecondsAndHundredths)
{
    struct Row
    {
        double seconds;
        const char* text;
    };
    // Hundredths are cut, not rounded: 59.999 stays 59.99 and does not become a minute. Yet 0.57 *
    // 100 is slightly below 57 in binary, so a bare truncation would print 56. Minutes and hours
    // appear only once reached, and hours may grow past two digits.
    const Row rows[] = {
        {0, "00.00"},
        {0.5, "00.50"},
        {9.05, "09.05"},
        {59.99, "59.99"},
        {59.999, "59.99"},
        {60, "01:00.00"},
        {75.25, "01:15.25"},
        {3600, "01:00:00.00"},
        {3600 + 120 + 5.456, "01:02:05.45"},
        {36000, "10:00:00.00"},
        {360000, "100:00:00.00"},
        // Fractions that binary cannot hold exactly still show their own hundredths.
        {0.57, "00.57"},
        {1.15, "01.15"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(benchmarks::SecondsToString(row.seconds), row.text) << row.seconds;
}

TEST(HashBench, ReportsKeysPassesAndDurationPerSet)
{
    testsupport::FakeClock clock;
    // Readings are used in pairs, one pair per set: 1520 - 1000 = 520 ms gives 00.52, and 77250 -
    // 2000 = 75250 ms gives 01:15.25.
    clock.ReadInTurn({1000, 1520, 2000, 77250});
    LogCapture cap;
    benchmarks::HashBench(10, 2);
    EXPECT_EQ(cap.Texts(), (util::StringList{
                               "Benchmarking the open hash set...",
                               "Inserted and removed 10 keys some 2 times in 00.52",
                               "Benchmarking the closed hash set...",
                               "Inserted and removed 10 keys some 2 times in 01:15.25",
                           }));
    for (const LogCapture::Entry& entry : cap.Entries())
        EXPECT_EQ(entry.level, logging::LOG_STATUS) << entry.text;
}

TEST(HashBench, TheStandardKeysAreNamedInTheReport)
{
    testsupport::FakeClock clock;
    clock.ReadInTurn({0, 250});
    // The keys are distinct, so a working set ends up holding as many elements as the vector does,
    // which the benchmark's size assertion requires.
    std::vector<int> keys(10000);
    for (int i = 0; i < 10000; ++i)
        keys[i] = i;
    LogCapture cap;
    benchmarks::BenchHash<util::HashSet_Closed<int, util::DefaultHasher, std::equal_to<int>>>(keys,
                                                                                              1);
    EXPECT_EQ(cap.Texts(),
              util::StringList{"Inserted and removed 10000 keys some 1 times in 00.25"});
}

// A set that forgets to remove, or that drops a key on insertion.
template <bool keepsErased, bool dropsFirst> class BrokenSet
{
public:
    using iterator = std::set<int>::iterator;
    void insert(int key)
    {
        // Key 0 is the one lost, so a key list must contain 0 for dropsFirst to have an effect.
        if (!(dropsFirst && key == 0))
            m_keys.insert(key);
    }
    iterator find(int key) { return m_keys.find(key); }
    void erase(iterator it)
    {
        // With keepsErased the call returns normally, so the leftover keys show only in size().
        if (!keepsErased)
            m_keys.erase(it);
    }
    size_t size() const { return m_keys.size(); }

private:
    std::set<int> m_keys;
};

TEST(HashBench, ABrokenSetFailsTheSizeAssertions)
{
    const std::vector<int> keys = {0, 1, 2};
    LogCapture cap;
    try
    {
        // Two of the three keys get in, so the size check after insertion compares 2 with 3 and
        // throws.
        benchmarks::BenchHash<BrokenSet<false, true>>(keys, 1);
        // FAIL records the failure and returns from the test, so the handler below sees only
        // exceptions from the benchmark.
        FAIL() << "lost key not noticed";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(util::String(e.what()).find("\"table.size() == keys.size()\""),
                  util::String::npos)
            << e.what();
    }
    try
    {
        // Insertion is complete here, so the first size check passes; the one after removal finds
        // 3 keys instead of 0.
        benchmarks::BenchHash<BrokenSet<true, false>>(keys, 1);
        FAIL() << "kept key not noticed";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(util::String(e.what()).find("\"table.size() == 0\""), util::String::npos)
            << e.what();
    }
}

TEST(NormalizeBench, ReportsBothLoopsWithTheirLargestError)
{
    struct Row
    {
        size_t count;
        bool anyError;
    };
    // With no vector at all the largest error stays at its start.
    const Row rows[] = {{0, false}, {8, true}, {1000, true}};
    for (const Row& row : rows)
    {
        testsupport::FakeClock clock;
        // The first loop is timed as 1500 - 0 ms, or 01.50, and the second as 2010 - 2000 ms, or
        // 00.01. A fresh clock per row restarts the sequence.
        clock.ReadInTurn({0, 1500, 2000, 2010});
        LogCapture cap;
        benchmarks::NormalizeBench(row.count);
        // Fatal on a mismatch, because the entries are indexed below.
        ASSERT_EQ(cap.Entries().size(), 2u) << row.count;
        const util::String counted = "Benched " + std::to_string(row.count);
        const util::String prefixes[2] = {counted + " fast normalizes in 01.50 with max error=",
                                          counted + " normalizes in 00.01 with max error="};
        for (int i = 0; i < 2; ++i)
        {
            const LogCapture::Entry& entry = cap.Entries()[i];
            EXPECT_EQ(entry.level, logging::LOG_STATUS);
            // rfind with position 0 matches only at the start of the text. It must hold before
            // substr cuts off the prefix to leave the error figure.
            ASSERT_EQ(entry.text.rfind(prefixes[i], 0), 0u) << entry.text;
            const util::String error = entry.text.substr(prefixes[i].size());
            const double value = std::strtod(error.c_str(), nullptr);
            // A few units in the last place of a float at most.
            EXPECT_GE(value, 0) << entry.text;
            // Float epsilon is about 1.2e-7, so the bound leaves room for roughly eight such
            // steps.
            EXPECT_LT(value, 1e-6) << entry.text;
            if (!row.anyError)
            {
                // Compared as text, since strtod would also return 0 for something that is not a
                // number.
                EXPECT_EQ(error, "0") << entry.text;
            }
        }
        EXPECT_EQ(cap.Entries()[0].text.substr(prefixes[0].size()),
                  cap.Entries()[1].text.substr(prefixes[1].size()))
            << "no test vector is short enough for the safe path to differ";
    }
}

} // namespace
