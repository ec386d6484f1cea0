/*
 * Runs a table of file names through app::GetSceneShortName and compares each result with the
 * short name expected for it.
 */
#include "app/base/FileNames.h"

#include "util/FileSystem.h"

#include <gtest/gtest.h>

namespace
{

TEST(FileNamesTest, TheShortNameDropsTheSceneDirectoryAndTheEnding)
{
    // The rows are built on the directory the file system reports, so no fixed path is assumed.
    const util::String sceneDir = util::FileSystem::GetInstance()->GetSceneDir();
    const struct
    {
        const char* name;
        util::String fileName;
        util::String shortName;
    } rows[] = {
        {"in the scene directory, ending in capitals", sceneDir + "a.VXZ", "a"},
        {"in the scene directory", sceneDir + "tower.vxn", "tower"},
        {"a bare name", "bridge.vxn", "bridge"},
        {"an ending in capitals", "Car.VXZ", "Car"},
        {"a subdirectory stays", sceneDir + "vexolets/wheel.vxz", "vexolets/wheel"},
        {"another directory stays", "/tmp/other/b.vxz", "/tmp/other/b"},
        {"another ending stays", "notes.txt", "notes.txt"},
        {"only the last ending goes", "a.vxn.vxz", "a.vxn"},
        {"no name", "", ""},
    };
    // The row's name is printed on failure, because every row shares this one check.
    for (const auto& row : rows)
        EXPECT_EQ(row.shortName, app::GetSceneShortName(row.fileName)) << row.name;
}

} // namespace
