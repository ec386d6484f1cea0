#include "ServiceFixture.h"

#include "util/FileSystem.h"

namespace
{

class ProgramCorpusTest : public testsupport::ServiceFixture
{
};

// Each program under data/programs runs in a scope of its own below the root; its result text
// must equal the file of the same name ending in ".out".
TEST_F(ProgramCorpusTest, EveryProgramGivesItsExpectedOutput)
{
    util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String directory = "data/programs/";
    const util::StringList programs = files.GetFiles(directory, "*.vs");
    ASSERT_GE(programs.size(), 10u);
    for (const util::String& program : programs)
    {
        const util::String stem = program.substr(0, program.size() - 3);
        const util::String expected = files.ReadTextFile(directory + stem + ".out");
        const script::ReflectedPtr scope(new script::Reflected(stem, m_root.Get()));
        EXPECT_EQ(expected,
                  m_parser.ExecuteToString(files.ReadTextFile(directory + program), scope))
            << program;
        // Functions declared there hold the scope as their closure.
        for (const script::VariablePtr& var : scope->GetVariables())
            scope->RemoveVariable(var->GetName());
    }
}

} // namespace
