/*
 * Checks how image names become cache keys and file paths, and how the manager caches, reloads,
 * frees and limits what it loads. The tests write files below a work directory or register them in
 * memory, ask the shared manager for them and compare pointers to tell a cached image from a new
 * one. Fixtures with and without alpha take turns under one name, so HasAlpha tells which bytes
 * were read. The manager's cache and the scene budget outlive a single test, so they are reset
 * around the tests that touch them. Warnings are captured and counted, since a failure is to be
 * reported once and then remembered.
 */
#include "rendering/ImageManager.h"
#include "RenderingTestHelpers.h"
#include "rendering/SceneImageBudget.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{

using rendering::ImageManager;
using rendering::ImgPtr;
using util::String;
using util::StringList;

// The manager is one instance for the whole program, so images and remembered failures would leak
// from test to test without the clearing on both sides.
class ImageManagerTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        Manager()->ClearCache();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so no entry made from this test's files is
        // left for the next one.
        Manager()->ClearCache();
        WorkDirTest::TearDown();
    }

    static ImageManager* Manager() { return ImageManager::GetInstance(); }

    // Registers bytes as a file held in memory, as if it came from the archive scene.vxz. The name
    // is relative, yet such a file is found under the work directory's path.
    void AddExtraFile(const String& name, const String& bytes)
    {
        Files()->AddExtraFile(name, bytes.data(), bytes.size(), "scene.vxz");
    }

    // A file below the work directory with the given bytes, its directories made.
    void WriteFile(const String& relativePath, const String& bytes = "")
    {
        // Plain concatenation: WorkDir() has to end with a separator, as the paths expected in the
        // tests also assume.
        const std::filesystem::path path = WorkDir() + relativePath;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the caller asks for the image.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static String Fixture(const String& name)
    {
        return testsupport::ReadDiskFile(renderingtest::DataPath(name));
    }

    // Compares whole messages, not parts of them, so a text that differs in one character counts
    // as absent.
    static size_t Count(const testsupport::LogCapture& log, const String& text)
    {
        const StringList texts = log.Texts();
        return size_t(std::count(texts.begin(), texts.end(), text));
    }
};

// Only the ending after the last dot decides: g.png.x is no image, and png without a dot has no
// extension. The spelling jpeg is not among the five.
TEST(ImageFileNameTest, FiveExtensionsInAnyCaseAreImages)
{
    const struct
    {
        const char* name;
        bool image;
    } cases[] = {{"A.PNG", true}, {"b.raw", true},   {"dir/c.Tga", true},
                 {"d.bmp", true}, {"e.jpg", true},   {"c.gif", false},
                 {"png", false},  {"f.jpeg", false}, {"g.png.x", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.image, rendering::IsImageFileName(c.name)) << c.name;
}

TEST_F(ImageManagerTest, KeysArePathsWithAndWithoutExtensionAndBelowTheDataDirectories)
{
    const String w = WorkDir();
    // The keys come in pairs, without and with extension, and backslashes turn into slashes. A
    // path below data/textures gets a second pair relative to it, one elsewhere below data a pair
    // relative to data. Those directories match in any case, but the keys keep the path's
    // spelling. The user's textures directory gives no short keys.
    const struct
    {
        String path;
        StringList keys;
    } cases[] = {
        {"a.png", {"a", "a.png"}},
        {"dir\\sub\\b.tga", {"dir/sub/b", "dir/sub/b.tga"}},
        {w + "data/textures/wood.png",
         {w + "data/textures/wood", w + "data/textures/wood.png", "wood", "wood.png"}},
        {w + "DATA/Textures/Box.png",
         {w + "DATA/Textures/Box", w + "DATA/Textures/Box.png", "Box", "Box.png"}},
        {w + "data/fonts/x.raw",
         {w + "data/fonts/x", w + "data/fonts/x.raw", "fonts/x", "fonts/x.raw"}},
        {w + "textures/mine.jpg", {w + "textures/mine", w + "textures/mine.jpg"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.keys, ImageManager::MakeKey(c.path)) << c.path;

    // A path without one of the known extensions gives no keys. Comparing the whole list of texts
    // also proves that there is exactly one message.
    for (const char* bad : {"abcd", "ab.c", "x.jpeg", ""})
    {
        testsupport::LogCapture log;
        EXPECT_TRUE(ImageManager::MakeKey(bad).empty()) << bad;
        EXPECT_EQ(StringList{"Bad image path: \"" + String(bad) + "\""}, log.Texts()) << bad;
        EXPECT_EQ(logging::LOG_WARNING, log.Entries().at(0).level) << bad;
    }
}

// The name itself, then the data texture, user texture, data and work directories; without
// an extension png, tga, bmp and jpg in this order; then the last path component alone.
TEST_F(ImageManagerTest, FindImageSearchesTheDirectoriesInOrder)
{
    // The files are empty, which is enough because the search only looks for names and decodes
    // nothing.
    for (const char* file :
         {"data/textures/wood.png", "textures/wood.png", "data/wood.png", "wood.png",
          "textures/stone.png", "data/stone.png", "stone.png", "data/sand.png", "sand.png",
          "clay.png", "textures/both.tga", "textures/both.png", "textures/mix.jpg",
          "textures/mix.bmp", "textures/mix.tga", "data/fonts/x.raw"})
        WriteFile(file);
    const String w = WorkDir();
    // wood lies in all four directories, and stone, sand and clay each start one directory later,
    // so every step of the order decides one row. fonts/x finds nothing although x.raw exists,
    // since raw is not tried for a name without extension.
    const struct
    {
        String name;
        String found;
    } cases[] = {
        {"wood", w + "data/textures/wood.png"},
        {"stone.png", w + "textures/stone.png"},
        {"sand", w + "data/sand.png"},
        {"clay", w + "clay.png"},
        {"both", w + "textures/both.png"},
        {"mix", w + "textures/mix.tga"},
        {w + "textures/wood", w + "textures/wood.png"},
        {"somewhere/else/stone", w + "textures/stone.png"},
        {"somewhere\\else\\stone", w + "textures/stone.png"},
        {"fonts/x.raw", w + "data/fonts/x.raw"},
        {"fonts/x", ""},
        {"both.gif", ""},
        {"png", ""},
        {"nowhere/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, ImageManager::FindImage(c.name, ImageManager::NO_FLAGS)) << c.name;

    // The file exists only in memory, so the two calls differ in nothing but the flag, and the
    // search without it must come back empty.
    AddExtraFile("textures/memory.png", "x");
    EXPECT_EQ(w + "textures/memory.png",
              ImageManager::FindImage("memory", ImageManager::INCLUDE_EXTRA_FILES));
    EXPECT_EQ("", ImageManager::FindImage("memory", ImageManager::NO_FLAGS));
}

TEST_F(ImageManagerTest, ImagesLoadOnceAndAreCachedUnderTheKeysOfTheirPath)
{
    WriteFile("data/textures/wood.png", Fixture("rgba.png"));
    WriteFile("data/textures/box.tga", Fixture("rgba32.tga"));
    testsupport::LogCapture log;
    const ImgPtr wood = Manager()->GetImage("wood.png");
    ASSERT_TRUE(wood);
    EXPECT_EQ(WorkDir() + "data/textures/wood.png", wood->GetName());
    // Equal pointers mean the cached image came back; a second load would have made another
    // object. The name without extension, in capitals or as a full path leads to the same one.
    EXPECT_EQ(wood.Get(), Manager()->GetImage("wood.png").Get());
    EXPECT_EQ(wood.Get(), Manager()->GetImage("WOOD").Get());
    EXPECT_EQ(wood.Get(), Manager()->GetImage(WorkDir() + "data/textures/wood").Get());

    // A backslash stands for "/": textures/box below the data directory.
    const ImgPtr box = Manager()->GetImage("textures\\box");
    ASSERT_TRUE(box);
    EXPECT_EQ(WorkDir() + "data/textures/box.tga", box->GetName());
    EXPECT_EQ(box.Get(), Manager()->GetImage("box.tga").Get());
    // The text after the check is evaluated only when it fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts().front();

    // Reading goes through the in-memory files first.
    AddExtraFile("data/textures/wood.png", Fixture("rgb.png"));
    // Without this the cached picture would be returned and the new bytes never read. The file on
    // disk still has alpha, so a picture without it must come from memory.
    Manager()->ClearCache();
    const ImgPtr fromMemory = Manager()->GetImage("wood");
    ASSERT_TRUE(fromMemory);
    EXPECT_FALSE(fromMemory->HasAlpha());
}

TEST_F(ImageManagerTest, FailuresAreCachedAndWarnedOnceUntilTheCacheIsCleared)
{
    WriteFile("data/textures/broken.png", "not a picture");
    const String brokenPath = WorkDir() + "data/textures/broken.png";
    // An archive's picture, which lies in the work directory.
    AddExtraFile("crate.png", "not a picture");
    testsupport::LogCapture log;
    // Each round asks twice and must warn once. The second round shows that clearing the cache
    // also forgets the failures, so the warnings come again.
    for (int round = 0; round < 2; ++round)
    {
        // Emptied per round, or the second round's counts would include the first round's
        // warnings.
        log.Clear();
        for (int request = 0; request < 2; ++request)
        {
            EXPECT_FALSE(Manager()->GetImage("ghost"));
            EXPECT_FALSE(Manager()->GetImage("broken"));
            EXPECT_FALSE(Manager()->GetImage("crate.png", ImageManager::CONFINED));
        }
        EXPECT_EQ(1u, Count(log, "Failed to find image \"ghost\"")) << round;
        EXPECT_EQ(1u, Count(log, "Failed to load image \"" + brokenPath + "\"")) << round;
        EXPECT_EQ(1u, Count(log, "Failed to load image \"" + WorkDir() + "crate.png\"")) << round;
        // rfind with position 0 tests for a prefix: the loader's own error must name the file,
        // while the reason after it is left open.
        const bool loaderErrorLogged = std::any_of(
            log.Entries().begin(), log.Entries().end(),
            [&](const testsupport::LogCapture::Entry& e)
            {
                return e.level == logging::LOG_ERROR &&
                       e.text.rfind("Failed to load image \"" + brokenPath + "\" from data", 0) ==
                           0;
            });
        EXPECT_TRUE(loaderErrorLogged) << round;
        Manager()->ClearCache();
    }

    // A name that failed is searched again after the cache is cleared.
    WriteFile("textures/ghost.png", Fixture("rgb.png"));
    // The last round ended with a cleared cache, so the earlier miss no longer hides the file
    // written since.
    EXPECT_TRUE(Manager()->GetImage("ghost"));
}

TEST_F(ImageManagerTest, ReloadGivesNewImagesAndLeavesTheOldOnesToTheirHolders)
{
    WriteFile("data/textures/wood.png", Fixture("rgba.png"));
    const ImgPtr before = Manager()->GetImage("wood");
    ASSERT_TRUE(before);
    // The same path now holds a picture without alpha, which tells the reloaded image from the one
    // still held in before.
    WriteFile("data/textures/wood.png", Fixture("rgb.png"));
    {
        testsupport::LogCapture log; // other tests' paths are gone and fail to reload
        Manager()->ReloadImages();
    }
    const ImgPtr after = Manager()->GetImage("wood");
    ASSERT_TRUE(after);
    EXPECT_NE(before.Get(), after.Get());
    // The old image keeps its pixels: reloading puts a new object into the cache and does not
    // rewrite the one a caller holds.
    EXPECT_TRUE(before->HasAlpha());
    EXPECT_FALSE(after->HasAlpha());
    EXPECT_EQ(after.Get(), Manager()->GetImage("wood.png").Get());

    // An image added by hand is reloaded from its path, under every key of it.
    const ImgPtr added(new rendering::ImageRGBA32(1, 1));
    WriteFile("textures/added.png", Fixture("rgba.png"));
    // The image put in is 1 x 1 while the file at its path is 4 pixels wide, so the width checked
    // below shows that the reload read the file.
    Manager()->AddImage(WorkDir() + "textures/added.png", added);
    EXPECT_EQ(added.Get(), Manager()->GetImage(WorkDir() + "textures/added").Get());
    {
        testsupport::LogCapture log;
        Manager()->ReloadImages();
    }
    const ImgPtr reloaded = Manager()->GetImage(WorkDir() + "textures/added.png");
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(4u, reloaded->GetWidth());
}

// An image sits under four keys; it is unused when only those entries hold it.
TEST_F(ImageManagerTest, FreeUnusedDropsTheImagesOnlyTheCacheHolds)
{
    WriteFile("data/textures/wood.png", Fixture("rgba.png"));
    WriteFile("data/textures/box.png", Fixture("rgba.png"));
    // The returned pointer is gone at the end of the statement, leaving wood to the cache alone.
    // box is kept in a variable and so counts as used.
    ASSERT_TRUE(Manager()->GetImage("wood"));
    const ImgPtr box = Manager()->GetImage("box");
    ASSERT_TRUE(box);
    {
        // Takes the first warning about ghost, so that the capture at the end of the test sees
        // only what comes after FreeUnused.
        testsupport::LogCapture log;
        EXPECT_FALSE(Manager()->GetImage("ghost"));
    }
    // Both files change on disk; only a dropped image is read again.
    WriteFile("data/textures/wood.png", Fixture("rgb.png"));
    WriteFile("data/textures/box.png", Fixture("rgb.png"));
    Manager()->FreeUnused();

    // Still the old object, although its file has changed: an image in use is neither dropped nor
    // read again.
    EXPECT_EQ(box.Get(), Manager()->GetImage("box.png").Get());
    const ImgPtr wood = Manager()->GetImage("wood.png");
    ASSERT_TRUE(wood);
    EXPECT_FALSE(wood->HasAlpha());
    // Both names lead to the newly read image, so no key kept the dropped one.
    EXPECT_EQ(wood.Get(), Manager()->GetImage("wood").Get());
    // A remembered miss holds no image and stays: no second warning.
    testsupport::LogCapture log;
    EXPECT_FALSE(Manager()->GetImage("ghost"));
    EXPECT_TRUE(log.Texts().empty());
}

// Names from scene files reach only in-memory files and the search directories.
TEST_F(ImageManagerTest, ConfinedNamesStayInsideTheSearchDirectories)
{
    const ImageManager::Flags confined = ImageManager::CONFINED;
    WriteFile("data/textures/wood.png", Fixture("rgba.png"));
    // A real, readable picture, which the open search finds by its full path. Its refusal below is
    // therefore due to the flag, not to a missing file.
    const String outside = m_scratch / "outside.png";
    std::ofstream(outside, std::ios::binary) << Fixture("rgba.png");
    AddExtraFile("textures/packed.png", Fixture("rgb.png"));
    // The user's settings beside the pictures are no picture of a scene's.
    WriteFile("config.cfg", "App.maxUndo = 3");

    // A user's own file by its full path, which the open search takes and caches.
    EXPECT_TRUE(Manager()->GetImage(outside));
    // The last components matter too: a confined search falls back to them, so a name ending in
    // wood.png would be found. None of these names an image in the search directories; config.cfg
    // does exist in the work directory but has no image extension.
    for (const String& name :
         {outside, String("/etc/x.png"), String("../outside.png"), String("textures/../../outside"),
          String("..\\outside.png"), String("\\etc\\x.png"), renderingtest::DataPath("rgba.png"),
          String("data/rgba.png"), String("config.cfg")})
    {
        // Each name afresh (two rows differ only in their separators); asked twice, it warns
        // once.
        Manager()->ClearCache();
        testsupport::LogCapture log;
        EXPECT_FALSE(Manager()->GetImage(name, confined)) << name;
        EXPECT_FALSE(Manager()->GetImage(name, confined)) << name;
        // The warning shows the name with forward slashes, so the expected text is converted
        // before counting.
        String shown = name;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        EXPECT_EQ(1u, Count(log, "Failed to find image \"" + shown + "\"")) << name;
        // Adding the in-memory files to a confined search must not open a way to these names
        // either.
        EXPECT_EQ("", ImageManager::FindImage(name, confined | ImageManager::INCLUDE_EXTRA_FILES))
            << name;
    }
    // Found in memory without INCLUDE_EXTRA_FILES being passed: GetImage looks there for confined
    // names as well.
    const ImgPtr packed = Manager()->GetImage("packed", confined);
    ASSERT_TRUE(packed);
    EXPECT_EQ(WorkDir() + "textures/packed.png", packed->GetName());
    EXPECT_TRUE(Manager()->GetImage("wood", confined));
    // The unknown directory is dropped and the last component alone is searched, which stays
    // inside the search directories.
    EXPECT_TRUE(Manager()->GetImage("somewhere/wood.png", confined));
    // Dots inside a component are ordinary characters.
    WriteFile("data/textures/a..b.png", Fixture("rgba.png"));
    EXPECT_TRUE(Manager()->GetImage("a..b", confined));
}

// A scene's images share one budget of decoded pixels; what passes it is refused with one
// warning, the program's own images are not counted, and the next scene starts afresh.
TEST_F(ImageManagerTest, TheImagesOfOneSceneShareABudgetOfPixels)
{
    // All five files hold the same picture, so each costs the same number of pixels.
    const String picture = Fixture("rgb.png");
    for (const char* name : {"a", "b", "c", "d", "own"})
        WriteFile(String("textures/") + name + ".png", picture);
    const ImgPtr first = Manager()->GetImage("a", ImageManager::CONFINED);
    ASSERT_TRUE(first);
    const uint64_t pixels = uint64_t(first->GetWidth()) * first->GetHeight();
    // The budget is global. The destructor restores the default and restarts the count however the
    // test ends, also when a failed check leaves it early.
    struct Budget
    {
        ~Budget()
        {
            rendering::SetScenePixelBudget(rendering::DEFAULT_SCENE_PIXEL_BUDGET);
            rendering::StartSceneImageBudget();
        }
    } restore;
    // Room for two and a half pictures: at 4 x 2 pixels each the budget is 8 * 5 / 2 = 20, so a
    // and b use 16 and c would need 24.
    rendering::SetScenePixelBudget(pixels * 5 / 2);
    rendering::StartSceneImageBudget();
    // a was loaded above to learn its size. Only with an empty cache is it decoded again and
    // counted against the new budget.
    Manager()->ClearCache();
    testsupport::LogCapture log;
    EXPECT_TRUE(Manager()->GetImage("a", ImageManager::CONFINED));
    EXPECT_TRUE(Manager()->GetImage("b", ImageManager::CONFINED));
    EXPECT_FALSE(Manager()->GetImage("c", ImageManager::CONFINED));
    EXPECT_FALSE(Manager()->GetImage("d", ImageManager::CONFINED));
    // Asked for without CONFINED, so it loads although the scene's budget has already refused two
    // images.
    EXPECT_TRUE(Manager()->GetImage("own"));
    const StringList warnings = log.Texts({logging::LOG_WARNING});
    // c and d are both refused, yet only c is reported. Searching for part of the text would also
    // catch a warning naming d.
    EXPECT_EQ(1, std::count_if(warnings.begin(), warnings.end(),
                               [](const String& text)
                               { return text.find("pass the budget of") != String::npos; }));
    EXPECT_EQ(1u,
              Count(log, "The scene's images pass the budget of " + std::to_string(pixels * 5 / 2) +
                             " decoded pixels; \"" + WorkDir() +
                             "textures/c.png\" and the images beyond it are not "
                             "loaded"));

    rendering::StartSceneImageBudget();
    // The refusal of c was remembered like any other failure, so a fresh budget alone would not
    // bring the image back.
    Manager()->ClearCache();
    EXPECT_TRUE(Manager()->GetImage("c", ImageManager::CONFINED));
}

} // namespace
