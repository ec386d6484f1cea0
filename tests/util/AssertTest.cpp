/*
 * Checks the exact text, log level and exception type that come out of failed assertions and
 * checks, logged throws, passed-on exceptions and reports. Tests that look at the log open a
 * LogCapture before the code under test and then compare its entries in order. Where a text
 * carries a source location, the line is stored as __LINE__ + 1 by the statement directly above
 * the failing one, so those two lines must stay together without even a comment between them.
 * Function names are expected as GCC spells them, with "{anonymous}" and "long int".
 */
#include "util/Assert.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

struct AssertionCase
{
    const char* name;
    std::function<void(long&)> fail; // sets the line of the failing assertion
    const char* kind;
    const char* expression;
    bool isCode;
};

// 5 % 2 is 1, so the condition in FailCode is false. The % sign in it also shows that the
// expression reaches the message as plain text, not as a format.
int percent = 5;

void FailCode(long& line)
{
    line = __LINE__ + 1;
    CODE_ASSERT(percent % 2 == 0);
}

// A string literal is a non-null pointer, so its negation is false and the assertion fails. The
// quotes and the %s and %i inside must come out unchanged.
void FailData(long& line)
{
    line = __LINE__ + 1;
    DATA_ASSERT(!"Bad \"image\" format %s %i");
}

const char* const kAssertionWhere =
    "void AssertionFailed(const char*, bool, bool, const char*, const char*, long int)";

TEST(Assertion, MessageLogsAndExceptionType)
{
    const AssertionCase cases[] = {
        {"code", FailCode, "Code", "percent % 2 == 0", true},
        {"data", FailData, "Data", "!\"Bad \\\"image\\\" format %s %i\"", false},
    };
    for (const AssertionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture capture;
        long line = 0;
        std::string what;
        // Stays false when nothing is thrown or when the handler for the other kind catches the
        // exception.
        bool caughtAsExpected = false;
        try
        {
            c.fail(line);
        }
        catch (const BadCoderException& e)
        {
            caughtAsExpected = c.isCode;
            what = e.what();
        }
        catch (const BadDataException& e)
        {
            caughtAsExpected = !c.isCode;
            what = e.what();
        }
        EXPECT_TRUE(caughtAsExpected);

        const std::string function = c.isCode ? "void {anonymous}::FailCode(long int&)"
                                              : "void {anonymous}::FailData(long int&)";
        const std::string expected = std::string(c.kind) + " assertion failed: \"" + c.expression +
                                     "\" in function " + function + " inf " + __FILE__ + ":" +
                                     std::to_string(line);
        EXPECT_EQ(what, expected);

        // The failed assertion logs its own text first, then the throw logs a warning that repeats
        // it. A wrong count stops the test before the entries are indexed.
        ASSERT_EQ(capture.Entries().size(), 2u);
        EXPECT_EQ(capture.Entries()[0].level, logging::LOG_DETAIL);
        EXPECT_EQ(capture.Entries()[0].text, expected);
        EXPECT_EQ(capture.Entries()[1].level, logging::LOG_WARNING);
        const std::string& warning = capture.Entries()[1].text;
        EXPECT_EQ(warning.rfind("Exception thrown: " + expected + " from ", 0), 0u) << warning;
        // The "from" part names AssertionFailed itself, not the assertion site.
        EXPECT_NE(warning.find("Assert.cpp:"), std::string::npos) << warning;
        EXPECT_EQ(warning.substr(warning.size() - std::string(kAssertionWhere).size()),
                  kAssertionWhere);
    }
}

TEST(Assertion, HoldingConditionCostsNothingAndLogsNothing)
{
    testsupport::LogCapture capture;
    int evaluations = 0;
    // The increment counts evaluations: a macro that evaluated its condition twice would leave 2
    // here and make the next assertion fail.
    CODE_ASSERT(++evaluations == 1);
    DATA_ASSERT(evaluations == 1);
    EXPECT_EQ(evaluations, 1);
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(Assertion, FailedCheckLogsAndReturns)
{
    testsupport::LogCapture capture;
    CODE_CHECK(1 == 2);
    DATA_CHECK(2 == 3);
    ASSERT_EQ(capture.Entries().size(), 2u);
    EXPECT_EQ(capture.Entries()[0].level, logging::LOG_CODE_CHECK);
    EXPECT_EQ(capture.Entries()[0].text.rfind("Code check failed: \"1 == 2\" in function ", 0), 0u);
    EXPECT_EQ(capture.Entries()[1].level, logging::LOG_DATA_CHECK);
    EXPECT_EQ(capture.Entries()[1].text.rfind("Data check failed: \"2 == 3\"", 0), 0u);
}

TEST(LogThrow, ReturnsCopyOfSameTypeAndLogsWarning)
{
    testsupport::LogCapture capture;
    try
    {
        throw util::LogThrow("here:1: f()", FileReadException("cannot read x"));
    }
    catch (const BadDataException& e)
    {
        // The handler takes the base class by reference, so the cast succeeds only if LogThrow
        // returned a FileReadException and not a copy cut down to a base.
        EXPECT_NE(dynamic_cast<const FileReadException*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "cannot read x");
    }
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].level, logging::LOG_WARNING);
    EXPECT_EQ(capture.Entries()[0].text, "Exception thrown: cannot read x from here:1: f()");
}

TEST(LogThrow, ThrowMacroCarriesLocationText)
{
    testsupport::LogCapture capture;
    long line = 0;
    try
    {
        line = __LINE__ + 1;
        THROW(FatalException, "no shaders");
    }
    catch (const Exception& e)
    {
        EXPECT_STREQ(e.what(), "no shaders");
    }
    ASSERT_EQ(capture.Entries().size(), 1u);
    // The expected function is the TestBody of the class that gtest names after the suite and the
    // test, so renaming this test changes the text.
    EXPECT_EQ(
        capture.Entries()[0].text,
        std::string("Exception thrown: no shaders from ") + __FILE__ + ":" + std::to_string(line) +
            ": virtual void {anonymous}::LogThrow_ThrowMacroCarriesLocationText_Test::TestBody()");
}

TEST(Exceptions, CopyKeepsMessageAndFamilyCatches)
{
    const Exception original("first");
    const Exception copy(original);
    EXPECT_STREQ(copy.what(), "first");
    EXPECT_STREQ(static_cast<const std::runtime_error&>(copy).what(), "first");

    bool caught = false;
    try
    {
        throw FileReadException("bad file");
    }
    catch (const Exception& e)
    {
        caught = std::string(e.what()) == "bad file";
    }
    EXPECT_TRUE(caught);
}

TEST(Reporters, ExactWords)
{
    testsupport::LogCapture capture;
    // The overload for std::exception writes "Caught exception" and the one for Exception "Caught
    // Exception". The third report below has the small letter although a BadCoderException was
    // thrown.
    util::ReportException(std::runtime_error("std one"), "a.cpp:3: f()");
    util::ReportException(BadDataException("ours"), "a.cpp:4: g()");
    try
    {
        throw BadCoderException("as std");
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, "a.cpp:5: h()"); // static type picks the overload
    }
    util::ReportUnknownException("a.cpp:6: k()");

    const util::StringList expected = {
        "Caught exception: std one, a.cpp:3: f()",
        "Caught Exception: ours, a.cpp:4: g()",
        "Caught exception: as std, a.cpp:5: h()",
        "Caught an unknown exception: a.cpp:6: k()",
    };
    EXPECT_EQ(capture.Texts(), expected);
    for (const auto& entry : capture.Entries())
        EXPECT_EQ(entry.level, logging::LOG_WARNING);
}

// Negative values throw and others are doubled: 3 gives 6, -1 throws. The line is stored first, so
// the caller has it even when the call does not return.
int PassedOnTwice(int value, long& line)
{
    line = __LINE__ + 1;
    return PASS_ON(value < 0 ? throw BadDataException("negative") : value * 2);
}

TEST(PassOn, ResultPassesAndAnExceptionIsNotedAndRethrownUnchanged)
{
    testsupport::LogCapture capture;
    long line = 0;
    EXPECT_EQ(6, PassedOnTwice(3, line));
    EXPECT_TRUE(capture.Entries().empty());

    std::string what;
    try
    {
        PassedOnTwice(-1, line);
    }
    catch (const BadDataException& e)
    {
        what = e.what();
    }
    EXPECT_EQ("negative", what);
    // The exception is thrown without THROW, so no warning is logged and the note made by PASS_ON
    // is the single entry.
    ASSERT_EQ(1u, capture.Entries().size());
    EXPECT_EQ(logging::LOG_DETAIL, capture.Entries()[0].level);
    EXPECT_EQ("Exception passed on at " + std::string(__FILE__) + ":" + std::to_string(line) +
                  ": int {anonymous}::PassedOnTwice(int, long int&)",
              capture.Entries()[0].text);
}

} // namespace
