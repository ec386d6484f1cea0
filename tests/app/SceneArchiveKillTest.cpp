#include "app/entities/Entity.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "support/KillDuringSaves.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/Zip.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using util::String;

// Every version names itself at both ends and has a length of its own, so a text holding
// parts of two versions, or a cut one, matches none.
String Version(int n)
{
    const String number = std::to_string(n);
    const size_t fill = 200000 + size_t(n) * 7919 % 400000;
    return "// version " + number + "\n" + String(fill, char('a' + n % 26)) + "\n// end " + number +
           "\n";
}

bool IsWholeVersion(const String& text)
{
    if (text.compare(0, 11, "// version ") != 0)
        return false;
    return text == Version(std::atoi(text.c_str() + 11));
}

// A save killed at any moment leaves the archive before it or the one it was writing, whole
// and vouched for by its checksums; never a cut one. The case runs in a process of its own,
// so that the child it forks shares no other case's threads.
TEST(SceneArchiveKillTest, AKilledSaveLeavesAWholeArchive)
{
    testsupport::ScratchDir dir;
    const String path = dir / "scene.vxz";
    const std::vector<app::EntityPtr> none;
    app::WriteSceneFile(Version(0), path, none);
    testsupport::KillDuringSaves(
        12, 85, [&](int n) { app::WriteSceneFile(Version(n), path, none); },
        [&](int round)
        {
            const testsupport::ProgramResult tested =
                testsupport::RunProgram({"unzip", "-t", path});
            EXPECT_EQ(0, tested.exitCode) << "round " << round << ": " << tested.output;
            const util::SharedPtr<util::Zip> archive = util::Zip::Open(path, 0);
            EXPECT_EQ((util::StringList{"scene.vxn", "checksums.txt"}), archive->GetContentList())
                << "round " << round;
            util::VectorPOD<char> text;
            archive->ReadFile("scene.vxn", text);
            EXPECT_TRUE(IsWholeVersion(String(text.begin(), text.end()))) << "round " << round;
            testsupport::LogCapture log;
            app::Serializer::VerifyChecksums(archive);
            EXPECT_EQ(util::StringList(), log.Texts({logging::LOG_WARNING})) << "round " << round;
        });
}

} // namespace
