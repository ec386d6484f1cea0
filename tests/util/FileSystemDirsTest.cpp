/*
 * Checks the directories that the FileSystem singleton derives from the path of the running
 * program. SetWorkDir asks a static finder callback for the install directory, so the finder has
 * to be set first, and it prints the result to stdout. Work directory and finder outlive a test,
 * which is why the second test puts the finder back.
 */
#include "os/OS.h"
#include "support/LogCapture.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

TEST(FileSystemDirsTest, DirectoriesHangBelowTheWorkDirWithSlashes)
{
    util::FileSystem* fs = util::FileSystem::GetInstance();
    util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
    testing::internal::CaptureStdout();
    // The program's own folder is replaced by its sibling install/, backslashes become slashes and
    // the result ends with a slash, so the other directories can be appended directly.
    fs->SetWorkDir("C:\\dev\\trunk\\Vexo Debug\\VexoD.exe");
    EXPECT_EQ("workdir =  C:/dev/trunk/install/\n", testing::internal::GetCapturedStdout());

    const util::String work = "C:/dev/trunk/install/";
    const struct
    {
        const char* name;
        util::String dir;
        util::String expected;
    } cases[] = {
        {"work", fs->GetWorkDir(), work},
        {"config", fs->GetConfigDir(), work},
        {"screenshot", fs->GetScreenshotDir(), work + "screenshots/"},
        {"material", fs->GetMaterialDir(), work + "materials/"},
        {"film", fs->GetFilmDir(), work + "films/"},
        {"texture", fs->GetTextureDir(), work + "textures/"},
        {"scene", fs->GetSceneDir(), work + "scenes/"},
        {"vexolet", fs->GetVexoletDir(), work + "scenes/vexolets/"},
        {"data", fs->GetDataDir(), work + "data/"},
        {"font", fs->GetFontDir(), work + "data/fonts/"},
        {"language", fs->GetLanguageDir(), work + "data/language/"},
        {"shader", fs->GetShaderDir(), work + "data/shaders/"},
        {"data texture", fs->GetDataTextureDir(), work + "data/textures/"},
        {"GUI texture", fs->GetGUITextureDir(), work + "data/textures/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.dir) << c.name;

    // A program that cannot be found leaves every path relative to the current directory.
    testing::internal::CaptureStdout();
    fs->SetWorkDir("no-such-program");
    // The text is dropped; capturing it only keeps it out of the test's output.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("", fs->GetWorkDir());
    EXPECT_EQ("scenes/vexolets/", fs->GetVexoletDir());
}

TEST(FileSystemDirsTest, SettingTheWorkDirWithoutTheInstallDirFinderIsACodeError)
{
    util::FileSystem* fs = util::FileSystem::GetInstance();
    // The failed call below must leave the work directory as it was.
    const util::String before = fs->GetWorkDir();
    util::FileSystem::SetInstallDirFinder(nullptr);
    {
        testsupport::LogCapture log;
        EXPECT_THROW(fs->SetWorkDir("C:\\dev\\trunk\\Vexo Debug\\VexoD.exe"), BadCoderException);
        EXPECT_FALSE(log.Entries().empty());
    }
    // The finder is static, so without this a later SetWorkDir in the same process would throw as
    // well.
    util::FileSystem::SetInstallDirFinder(&os::GetInstallDir);
    EXPECT_EQ(before, fs->GetWorkDir());
}
