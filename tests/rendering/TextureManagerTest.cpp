/*
 * Tests the texture cache: how names and image types map to handles, when a handle gets its
 * texture, and when the cache lets it go. Load only finds or makes a handle; the image is read and
 * uploaded at the handle's first Get(), and a missing or unreadable image then shows the default
 * texture. The tests therefore compare handles to judge the cache, m_resource to see whether
 * something is loaded, and pixels read back from GL to see which image it was. Ageing is driven by
 * setting g_frameTime by hand, and reference counts reveal how many cache entries hold a handle.
 */
#include "rendering/TextureManager.h"
#include "TextureFixture.h"
#include "support/LogCapture.h"
#include "util/FrameTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using rendering::ImageManager;
using rendering::Texture;
using rendering::TextureManager;
using rendering::TextureProxy;
using renderingtest::Pixel;
using util::String;
using TextureMentor = util::Mentor<Texture>;

// RGBA with mipmaps, repeating in both directions and linear in all three filters; the sampling
// words are clampS, clampT, minLinear, magLinear and mipmapLinear.
const Texture::ImageType kStandard = {GL_RGBA, true, {0, 0, 1, 1, 1}};

// Pins exact hash values, so a change in the arithmetic, its 32-bit wrapping or the order of the
// words shows here.
TEST(TextureManagerKey, HashesNameAndTypeAsGiven)
{
    // s = 0x3025F862 over "abc", 0x513999DE after the factor, then the type's words.
    const TextureManager::ImagePair pair = {"abc", kStandard};
    EXPECT_EQ(0x513992B1u, TextureManager::ImagePairHasher()(pair));
    // Bytes from 0x80 count as negative.
    const TextureManager::ImagePair high = {"\xE9", {0, false, {0, 0, 0, 0, 0}}};
    // With all the type's words zero, only the character's share is left: 0xE9 is -23 as a signed
    // char, which is 0xFFFFFFE9 in 32 bits, times the factor.
    EXPECT_EQ(0xFFFFFFE9u * 0xCB1AB31Fu, TextureManager::ImagePairHasher()(high));
}

// The texture fixture with the frame clock at zero.
class TextureManagerTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        // Flush compares times in seconds, so the tests can state ages directly, such as 30 or 31.
        g_frameTime = 0;
    }
    void TearDown() override
    {
        // The clock is a global and would otherwise carry its value into later tests.
        g_frameTime = 0;
        TextureWorkDirTest::TearDown();
    }

    // Asked for anew at each use, because the fixture forgets the service around each test and a
    // kept pointer would outlive its manager.
    static TextureManager* Manager() { return TextureManager::GetInstance(); }
};

// Slashes, backslashes and letter case do not matter in a name, but each field of the type does.
// No such file exists, and the handles are still made and cached.
TEST_F(TextureManagerTest, OneHandlePerNormalisedNameAndType)
{
    const TextureProxy icon = Manager()->Load("gui\\Icon.PNG", kStandard);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->m_resource) << "loaded by Load";
    EXPECT_EQ(icon, Manager()->Load("gui/icon.png", kStandard));
    EXPECT_EQ(icon, Manager()->Load("GUI/ICON.png", kStandard));

    // Each type differs from the standard one in one field.
    std::vector<Texture::ImageType> types(7, kStandard);
    types[0].internalFormat = GL_ALPHA;
    types[1].mipmap = false;
    types[2].sampling.clampS = 1;
    types[3].sampling.clampT = 1;
    types[4].sampling.minLinear = 0;
    types[5].sampling.magLinear = 0;
    // 1 and 2 both switch the filter on, yet they make different keys: the words are compared as
    // given.
    types[6].sampling.mipmapLinear = 2;
    // Grows with each type, so a new handle is compared with all earlier ones and not just with
    // the standard one.
    std::vector<TextureProxy> handles{icon};
    for (size_t i = 0; i < types.size(); ++i)
    {
        const TextureProxy handle = Manager()->Load("gui/icon.png", types[i]);
        for (const TextureProxy& other : handles)
            EXPECT_NE(other, handle) << "type " << i;
        handles.push_back(handle);
        EXPECT_EQ(handle, Manager()->Load("gui\\ICON.png", types[i])) << "type " << i;
    }
}

// Loading by the short name also caches the full path and both forms without and with the
// extension, so that one file is not uploaded once for each spelling.
TEST_F(TextureManagerTest, AFoundFileIsCachedUnderItsAliases)
{
    const String path = WritePicture("data/textures/gui/button.png", 2, 2);
    const TextureProxy handle = Manager()->Load("gui/button", kStandard);
    // Cuts the four characters of ".png".
    const String base = path.substr(0, path.size() - 4);
    for (const String& alias :
         {path, base, String("gui/button.png"), String("GUI/Button"), String("gui\\button.PNG")})
        EXPECT_EQ(handle, Manager()->Load(alias, kStandard)) << alias;
    // The directory belongs to the name, so the bare file name is a different key.
    EXPECT_NE(handle, Manager()->Load("button.png", kStandard));
    EXPECT_EQ(renderingtest::PixelText(*Picture(2, 2, 7)), Pixels(handle));
}

TEST_F(TextureManagerTest, EmptyNamesAndTexturesOffGiveTheDefaultUncached)
{
    // Called for its effect: creating the manager sets s_default, which the fixture empties after
    // each test.
    Manager();
    const TextureProxy fallback = TextureMentor::s_default;
    ASSERT_TRUE(fallback);
    // Taken with the local copy already counted, so a cache entry for the default would show as a
    // higher number later.
    const int32_t references = fallback->GetRefCount();
    EXPECT_EQ(fallback, Manager()->Load("", kStandard));
    rendering::g_textureSettings.textures = false;
    WritePicture("data/textures/wood.png", 2, 2);
    EXPECT_EQ(fallback, Manager()->Load("wood", kStandard));
    EXPECT_EQ(references, fallback->GetRefCount()) << "the default was cached";
    rendering::g_textureSettings.textures = true;
    // Had the default been stored under "wood" while textures were off, it would be returned here
    // too.
    EXPECT_NE(fallback, Manager()->Load("wood", kStandard));

    const util::SharedPtr<Texture> texture = fallback->Get();
    EXPECT_EQ(64u, texture->GetWidth());
    EXPECT_EQ(64u, texture->GetHeight());
    EXPECT_TRUE(texture->GetImageType() == kStandard);
    // The default is a white square of 64 by 64 at about half opacity.
    const std::vector<Pixel> white(64 * 64, Pixel(255, 255, 255, 127));
    EXPECT_EQ(renderingtest::PixelText(64, 64, white), renderingtest::PixelText(*texture->Read()));
}

TEST_F(TextureManagerTest, LoadAllGivesAMissingImageItsTextureOnceItsFileAppears)
{
    testsupport::LogCapture log;
    // Nothing is found under this name, so the handle is its own but shows the default texture.
    // That makes it one that LoadAll has to try again.
    const TextureProxy later = Manager()->Load("later", kStandard);
    const TextureProxy present =
        Manager()->Load(WritePicture("data/textures/here.png", 1, 1), kStandard);
    EXPECT_EQ(TextureMentor::s_default->Get(), later->Get());
    EXPECT_TRUE(log.Contains("Failed to find image \"later\""));
    // The bare address identifies the texture; the handle keeps it alive.
    const Texture* real = present->Get().Get();

    // As a scene archive brings it: an in-memory file, and the image cache cleared.
    util::VectorPOD<char> png;
    const rendering::ImageRGBA32Ptr picture = Picture(4, 2, 40);
    rendering::PNGManager::GetInstance()->SavePNG(picture->GetPixels().GetData().data(), 4, 2, true,
                                                  png);
    Files()->AddExtraFile("data/textures/later.png", png.data(), png.size(), "scene.zip");
    ImageManager::GetInstance()->ClearCache();
    Manager()->LoadAll();
    EXPECT_EQ(renderingtest::PixelText(*picture), Pixels(later));
    EXPECT_EQ(real, present->m_resource.Get()) << "a real texture was loaded again";
}

// A texture whose file cannot be read (what the file holds decides, not its name) is the
// missing texture, and the error names the file.
TEST_F(TextureManagerTest, AnUnreadableFileGivesTheMissingTexture)
{
    util::VectorPOD<char> png;
    const rendering::ImageRGBA32Ptr picture = Picture(8, 8, 3);
    rendering::PNGManager::GetInstance()->SavePNG(picture->GetPixels().GetData().data(), 8, 8, true,
                                                  png);
    const struct
    {
        const char* name;
        // Kept with its length, because image data can hold zero bytes: the second row is the
        // first half of a valid PNG.
        String bytes;
        const char* reason;
    } rows[] = {
        {"gif", testsupport::ReadDiskFile(renderingtest::DataPath("red.gif")),
         "it is a GIF image; PNG, TGA, BMP and JPEG images are read"},
        {"cut", String(png.data(), png.size() / 2), "PNG error: the data ends early"},
        {"empty", "", "the file is empty"},
    };
    for (const auto& row : rows)
    {
        const String path = WorkDir() + "data/textures/" + row.name + ".png";
        Files()->CreateDirectories(WorkDir() + "data/textures");
        Files()->WriteBinaryFile(path, row.bytes.data(), row.bytes.size());
        testsupport::LogCapture log;
        // Load finds the file by its name and succeeds; the contents are judged only in Get() on
        // the next line.
        const TextureProxy handle = Manager()->Load(row.name, kStandard);
        EXPECT_EQ(TextureMentor::s_default->Get(), handle->Get()) << row.name;
        EXPECT_EQ(
            (std::vector<String>{"Failed to load image \"" + path + "\" from data: " + row.reason}),
            log.Texts({logging::LOG_ERROR}))
            << row.name;
        EXPECT_TRUE(log.Contains("Failed to load image \"" + path + "\"")) << row.name;
    }
}

// 256 x 256 is 65536 pixels and stays however old it is, while 257 x 256, 65792 pixels, goes once
// it has been unused for more than 30 seconds.
TEST_F(TextureManagerTest, FlushForgetsOnlyLargeTexturesUnusedForHalfAMinute)
{
    Manager()->AddImage("Small", Picture(256, 256, 1));
    Manager()->AddImage("big", Picture(257, 256, 2));
    Manager()->AddImage("unloaded", Picture(300, 300, 3));
    const TextureProxy small = Manager()->Load("small", kStandard);
    const TextureProxy big = Manager()->Load("big", kStandard);
    const TextureProxy unloaded = Manager()->Load("unloaded", kStandard);
    small->Get();
    big->Get();
    unloaded->Get();
    // Leaves a handle without a texture, whose size Flush can learn only by loading it again.
    unloaded->Unload();

    g_frameTime = 30;
    Manager()->Flush();
    EXPECT_EQ(big, Manager()->Load("big", kStandard)) << "dropped at 30 s";

    // Load at 30 s did not renew the handle, or it would be just 1 second old here: Get() counts
    // as use, Load does not.
    g_frameTime = 31;
    Manager()->Flush();
    EXPECT_NE(big, Manager()->Load("big", kStandard));
    EXPECT_TRUE(unloaded->m_resource) << "judged without loading";
    EXPECT_NE(unloaded, Manager()->Load("unloaded", kStandard));
    EXPECT_EQ(small, Manager()->Load("small", kStandard));

    g_frameTime = 3600;
    Manager()->Flush();
    EXPECT_EQ(small, Manager()->Load("small", kStandard));
    // The dropped handles still work for their holders.
    EXPECT_EQ(257u, big->Get()->GetWidth());
}

// The cache holds a handle once for each alias, and one pass removes a single entry, so a handle
// with four aliases needs four passes to leave.
TEST_F(TextureManagerTest, FlushDropsOneAliasOfAHandlePerPass)
{
    // Loaded before the file exists, so "wide" is taken by another handle until the file's aliases
    // replace it.
    const TextureProxy wide = Manager()->Load("wide", kStandard);
    const TextureProxy later =
        Manager()->Load(WritePicture("data/textures/wide.png", 257, 256), kStandard);
    ASSERT_NE(wide, later);
    // The path, the path without extension, "wide" (replacing the first handle) and
    // "wide.png", besides the one held here.
    EXPECT_EQ(5, later->GetRefCount());
    later->Get();
    for (int pass = 1; pass <= 4; ++pass)
    {
        // Starting from 5 references the passes leave 4, 3, 2 and 1, the last being the one held
        // by this test.
        g_frameTime += 31;
        Manager()->Flush();
        EXPECT_EQ(5 - pass, later->GetRefCount()) << "pass " << pass;
    }
}

TEST_F(TextureManagerTest, ATextureLoadedAgainHasThePixelsItHadBefore)
{
    const TextureProxy handle =
        Manager()->Load(WritePicture("data/textures/stone.png", 5, 3, 99), kStandard);
    const String before = Pixels(handle);
    // Unload drops the texture but keeps the handle, and the next Get() reads the file again.
    handle->Unload();
    EXPECT_FALSE(handle->m_resource);
    EXPECT_EQ(before, Pixels(handle));
    // Made again (possibly where the old one lay: the address tells nothing).
    EXPECT_TRUE(handle->m_resource);
}

TEST_F(TextureManagerTest, ConfinedNamesReachOnlyTheSearchDirectories)
{
    const String outside = WritePicture("secret.png", 2, 2);
    WritePicture("data/textures/scene/wood.png", 2, 2, 11);
    // Puts the outside file into the cache under its full path, so the confined request below must
    // be refused even though the name is already known.
    const TextureProxy user = Manager()->Load(outside, kStandard);
    user->Get();

    testsupport::LogCapture log;
    // An absolute path, a climb at the start, and a climb hidden behind a directory that exists.
    for (const String& name : {outside, String("../secret.png"), String("scene/../../secret")})
    {
        // The default handle itself is returned, not a handle of its own that merely shows the
        // default texture.
        EXPECT_EQ(TextureMentor::s_default,
                  Manager()->Load(name, kStandard, ImageManager::CONFINED))
            << name;
        EXPECT_TRUE(log.Contains("Failed to find image \"" + name + "\"")) << name;
    }
    const TextureProxy wood = Manager()->Load("scene\\wood", kStandard, ImageManager::CONFINED);
    EXPECT_EQ(renderingtest::PixelText(*Picture(2, 2, 11)), Pixels(wood));
}

// Images under the textures and language directories are loaded ahead; hidden directories, fonts
// and files that are no images are left out, without a word in the log.
TEST_F(TextureManagerTest, PreloadAllLoadsTheProgramsOwnImages)
{
    WritePicture("data/textures/mouse.png", 1, 1);
    WritePicture("data/textures/gui/4px.png", 1, 1);
    WritePicture("data/textures/.hidden/skip.png", 1, 1);
    WritePicture("data/language/en.png", 1, 1);
    WritePicture("data/fonts/font.png", 1, 1);
    Files()->WriteTextFile(WorkDir() + "data/textures/notes.txt", "not an image");
    testsupport::LogCapture log;
    Manager()->PreloadAll();

    const String language = Files()->GetLanguageDir() + "en.png";
    for (const String& name : {String("mouse"), String("gui/4px"), language})
    {
        const TextureProxy handle = Manager()->Load(name, kStandard);
        // Load does not fill m_resource, so a texture found here was put there by PreloadAll.
        ASSERT_TRUE(handle->m_resource) << name;
        EXPECT_NE(TextureMentor::s_default->m_resource, handle->m_resource) << name;
    }
    for (const String& name :
         {String(".hidden/skip"), String("notes.txt"), Files()->GetFontDir() + "font.png"})
        EXPECT_FALSE(Manager()->Load(name, kStandard)->m_resource) << name;
    EXPECT_TRUE(log.Entries().empty()) << log.Texts()[0];
}

TEST_F(TextureManagerTest, ImageLoadersAnswerNullAndNameThemselves)
{
    testsupport::LogCapture log;
    EXPECT_EQ(nullptr, rendering::TextureFromImage(rendering::ImageRGBA32Ptr(), kStandard));
    EXPECT_EQ(nullptr, rendering::TextureFromImageFloat(rendering::ImageFloatPtr(), kStandard));
    const struct
    {
        const char* signature;
    } loaders[] = {
        {"rendering::Texture* rendering::TextureFromImage(rendering::ImageRGBA32Ptr, "
         "rendering::Texture::ImageType)"},
        {"rendering::Texture* rendering::TextureFromImageFloat(rendering::ImageFloatPtr, "
         "rendering::Texture::ImageType)"}};
    // The log may hold other lines, so only the error reports are kept. They come in the order of
    // the calls and thus match loaders by index.
    std::vector<String> reports;
    for (const auto& entry : log.Entries())
        if (entry.level == logging::LOG_DETAIL && entry.text.compare(0, 7, "Error: ") == 0)
            reports.push_back(entry.text);
    ASSERT_EQ(2u, reports.size());
    for (size_t i = 0; i < 2; ++i)
    {
        const String& report = reports[i];
        const String ending = String(": ") + loaders[i].signature + "\n";
        // Beginning and end are fixed; what stands between them is left open.
        EXPECT_EQ(0u, report.find("Error: Tried to dereference a NULL SharedPtr\n")) << report;
        EXPECT_EQ(report.size() - ending.size(), report.rfind(ending)) << report;
    }

    // The handles made from images in memory stay out of the cache.
    const rendering::ImageFloatPtr alpha(new rendering::ImageFloat(2, 2));
    const TextureProxy handle =
        TextureManager::FromImage(alpha, {GL_ALPHA, false, {0, 0, 1, 1, 1}});
    // One reference is this handle's own; a cache entry would make it two.
    EXPECT_EQ(1, handle->GetRefCount());
    EXPECT_EQ(2u, handle->Get()->GetWidth());
    const TextureProxy colour = TextureManager::FromImage(Picture(3, 1, 5), kStandard);
    EXPECT_EQ(3u, colour->Get()->GetWidth());
}

} // namespace
