#include "support/ConfigRoundTrip.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{

struct Program
{
    util::String name;
    util::String text;
};

// The script corpus, the seeds of both fuzz targets and the programs whose saves did not load.
std::vector<Program> Corpus()
{
    std::vector<Program> programs = {
        {"wrapped operand", "keepMe = 42; g = {h - 0 - 0xEAEEE5EE}"},
        {"wrapped in a function", "f = (a)=>{a - 0xFFFFFFFF}"},
        {"negative values", "n = -5; l = [-1, -2.5, [-0x7FFFFFFF]]; Cfg.offset = [-3, 4]"},
        {"endless when called", "g = {g; g}"},
        {"a local function", "g = {h = {1}; h}; g"},
        {"self references", "math.acc_me = math; Cfg.me = Cfg; kept = 1"},
        {"a binding", "Cfg.count = {7}; Cfg.title = \"a\\\"b\\n\""},
        {"a deep list", "l = 0; " +
                            []
                            {
                                util::String text;
                                for (int i = 0; i < 2000; ++i)
                                    text += "l = [l]; ";
                                return text;
                            }() +
                            "m = 1"},
    };
    util::FileSystem& files = *util::FileSystem::GetInstance();
    for (const char* directory :
         {"data/programs/", "../../fuzz/corpus/script/", "../../fuzz/corpus/config/"})
        for (const util::String& name : files.GetFiles(directory, "*"))
            if (!util::EndsWith(name, ".out"))
                programs.push_back({directory + name, files.ReadTextFile(directory + name)});
    return programs;
}

// Programs may declare operators, which stay in the root scope for good: the corpus runs in
// a child process of its own, which names every program whose configuration did not read back.
TEST(ConfigRoundTripTest, EverySavedConfigurationLoadsBackToTheSameText)
{
    const std::vector<Program> programs = Corpus();
    ASSERT_GE(programs.size(), 30u);
    const testsupport::ScratchDir scratch;
    EXPECT_EXIT(
        {
            testsupport::ConfigRoundTrip roundTrip(scratch / "config.cfg", false);
            int failures = 0;
            for (const Program& program : programs)
            {
                const util::String failure = roundTrip.Check(program.text);
                if (failure.empty())
                    continue;
                ++failures;
                std::fprintf(stderr, "%s: %s\n", program.name.c_str(), failure.c_str());
            }
            std::_Exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The configuration writer writes from the objects, not through their syntax tree: after each
// program of the corpus and the load of what it saved, both give the same text and reports.
TEST(ConfigRoundTripTest, RootScopeIsWrittenAsItsSyntaxTreeWritesIt)
{
    const std::vector<Program> programs = Corpus();
    const testsupport::ScratchDir scratch;
    EXPECT_EXIT(
        {
            testsupport::ConfigRoundTrip roundTrip(scratch / "config.cfg", false);
            const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
            int failures = 0;
            for (const Program& program : programs)
            {
                roundTrip.Check(program.text);
                const util::String difference = testsupport::WritingDifference(*root);
                if (difference.empty())
                    continue;
                ++failures;
                std::fprintf(stderr, "%s: %s\n", program.name.c_str(), difference.c_str());
            }
            std::_Exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
