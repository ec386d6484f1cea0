/*
 * Derives the data directory from a program path. Known build folders are cut off the path, and
 * for other programs the file name is looked up instead. The function reports that name on
 * standard output, so the tests capture the output as well as the result to see which way was
 * taken.
 */
#include "os/OS.h"

#include "util/LexCast.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
util::String OwnProgramPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink adds no terminating zero and returns -1 on failure, so the string is built from the
    // length, or left empty.
    return length > 0 ? util::String(buffer, size_t(length)) : util::String();
}
} // namespace

TEST(InstallDirTest, BuildOutputFoldersPointAtTheDataTree)
{
    // Windows sub-paths match in any case, and the part that is kept retains its own: C:\DEV\TRUNK
    // stays in capitals before the added install folder. A relative build path gives "./" and not
    // an empty string, which stands for not found.
    const struct
    {
        const char* programPath;
        const char* installDir;
    } cases[] = {
        // The longer sub-path wins over "Debug\VexoD.exe".
        {"C:\\dev\\trunk\\Vexo Debug\\VexoD.exe", "C:\\dev\\trunk\\install\\"},
        {"C:\\DEV\\TRUNK\\DEBUG\\VEXOD.EXE", "C:\\DEV\\TRUNK\\install\\"},
        {"D:\\x\\Tarnelo Closed Beta\\VexoF.exe", "D:\\x\\install\\"},
        {"/home/ann/vexo/build/release/vexo", "/home/ann/vexo/"},
        {"/home/ann/vexo/build/vexo", "/home/ann/vexo/"},
        {"/home/ann/vexo/build-h6/vexo", "/home/ann/vexo/"},
        {"/home/ann/vexo/build-h6/tests/test_os", "/home/ann/vexo/"},
        {"build/sanitize/vexo", "./"},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.installDir, os::GetInstallDir(c.programPath)) << c.programPath;
        const util::String output = testing::internal::GetCapturedStdout();
        // Only the Windows build sub-paths skip the lookup and say nothing.
        const util::String name = c.programPath;
        // A backslash marks the Windows rows.
        if (name.find('\\') == util::String::npos)
            EXPECT_EQ("exe name = " + name.substr(name.rfind('/') + 1) + "\n", output)
                << c.programPath;
        else
            EXPECT_EQ("", output) << c.programPath;
    }
}

TEST(InstallDirTest, OtherProgramsAreLookedUpByTheirFileName)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ("", os::GetInstallDir("C:\\Games\\Sim\\sim.exe"));
    EXPECT_EQ("exe name = sim.exe\n", testing::internal::GetCapturedStdout());

    // This test program under its own name: a directory that holds it.
    const util::String own = OwnProgramPath();
    ASSERT_FALSE(own.empty());
    const util::String name = own.substr(own.rfind('/') + 1);
    testing::internal::CaptureStdout();
    const util::String dir = os::GetInstallDir(name);
    EXPECT_EQ("exe name = " + name + "\n", testing::internal::GetCapturedStdout());
    // Must stop here when empty, since back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ('/', dir.back());
    EXPECT_TRUE(util::StartsWith(own, dir)) << dir << " for " << own;
}
