#include "support/KillDuringSaves.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using testsupport::ScratchDir;
using util::String;

const char* const kText = "config.cfg";
const char* const kBinary = "scene.bin";
const char* const kArchive = "scene.vxz";
const char* const kMember = "scene.vxn";

// Every version names itself at both ends and has a length of its own, so a file holding
// parts of two versions, or a cut one, matches none.
String Version(int n)
{
    const String number = std::to_string(n);
    const size_t fill = 20000 + size_t(n) * 7919 % 40000;
    return "version " + number + "\n" + String(fill, char('a' + n % 26)) + "\nend " + number + "\n";
}

bool IsWholeVersion(const String& content)
{
    if (content.compare(0, 8, "version ") != 0)
        return false;
    return content == Version(std::atoi(content.c_str() + 8));
}

String ArchivedVersion(const String& path)
{
    util::SharedPtr<util::Zip> archive = util::Zip::Open(path, 0);
    if (archive->GetContentList() != util::StringList{kMember})
        return String();
    util::VectorPOD<char> bytes;
    archive->ReadFile(kMember, bytes);
    return String(bytes.begin(), bytes.end());
}

void SaveAll(const ScratchDir& dir, int n)
{
    util::FileSystem* fs = util::FileSystem::GetInstance();
    const String text = Version(n);
    fs->WriteTextFile(dir / kText, text);
    fs->WriteBinaryFile(dir / kBinary, text.data(), text.size());
    util::SharedPtr<util::Zip> archive =
        util::Zip::Open(dir / kArchive, util::Zip::OPEN_CREATE | util::Zip::OPEN_TRUNCATE);
    archive->AddFile(kMember, text.data(), text.size());
    archive->Close();
}

// The temporary files beside each target; any other stray file counts under its own name.
std::map<String, int> LeftOver(const ScratchDir& dir)
{
    std::map<String, int> counts;
    for (boost::filesystem::directory_iterator it(dir.Path()), end; it != end; ++it)
    {
        const String name = it->path().filename().string();
        String owner = name;
        for (const char* target : {kText, kBinary, kArchive})
        {
            if (name == target)
                owner.clear();
            else if (name.compare(0, std::strlen(target) + 1, String(target) + ".") == 0)
                owner = target;
        }
        if (!owner.empty())
            ++counts[owner];
    }
    return counts;
}

TEST(SaveKillTest, KilledSavesLeaveWholeFilesAndOneSavesTemporariesAtMost)
{
    ScratchDir dir;
    SaveAll(dir, 0);
    testsupport::KillDuringSaves(
        20, 19, [&](int n) { SaveAll(dir, n); },
        [&](int round)
        {
            for (const char* target : {kText, kBinary})
                EXPECT_TRUE(IsWholeVersion(testsupport::ReadDiskFile(dir / target)))
                    << "round " << round << ": " << target;
            EXPECT_TRUE(IsWholeVersion(ArchivedVersion(dir / kArchive))) << "round " << round;
            // While the zip library writes, its own temporary file stands beside the private
            // empty one that gives it its mode.
            for (const auto& leftOver : LeftOver(dir))
                EXPECT_GE(leftOver.first == kArchive ? 2 : 1, leftOver.second)
                    << "round " << round << ": " << leftOver.first;
        });
}

} // namespace
