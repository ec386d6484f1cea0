/*
 * Gives one box entity a series of texture names and checks which picture, if any, its handle then
 * shows. The pictures lie in different places and each is made from its own tag, so comparing
 * pixels tells which file was loaded. The same box goes through every row, so a refused name that
 * follows a good one must not go on showing the earlier picture.
 */
#include "app/entities/BoxEntity.h"
#include "rendering/TextureFixture.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using util::String;

// Entities whose "texture" names a picture, in the texture fixture.
class GeomEntityTextureTest : public renderingtest::TextureWorkDirTest
{
protected:
    // The picture as a scene archive brings it: a file in memory only.
    void AddArchivePicture(const String& name, unsigned char tag)
    {
        // The scratch file only serves to get encoded PNG bytes. The picture is registered under
        // the given name, not under the scratch path.
        const String bytes =
            testsupport::ReadDiskFile(WritePictureAt(m_scratch / "archive.png", 2, 2, tag));
        Files()->AddExtraFile(name, bytes.data(), bytes.size(), "scene.vxz");
    }
    static util::SharedPtr<app::BoxEntity> MakeBox()
    {
        return util::SharedPtr<app::BoxEntity>(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0)))));
    }
};

// Names from scene files reach the search directories, the user texture directory and the
// archive's files, never a file elsewhere; each change of the name drops the old texture.
TEST_F(GeomEntityTextureTest, TheTextureNameReachesOnlyTheSearchDirectories)
{
    // Marks rows that must load nothing, so no real picture may use tag 0.
    const unsigned char kRefused = 0;
    WritePicture("data/textures/wood.png", 2, 2, 11);
    WritePictureAt(Files()->GetTextureDir() + "user.png", 2, 2, 12);
    // Shares its file name with the data texture but has tag 13 instead of 11, so a lookup that
    // dropped the folder would show the wrong pixels.
    WritePictureAt(Files()->GetTextureDir() + "sub/wood.png", 2, 2, 13);
    AddArchivePicture("textures/packed.png", 14);
    // This picture really exists, so its absolute path is refused for where it lies and not
    // because the file is missing.
    const String outside = WritePictureAt(m_scratch / "x.png", 2, 2, 15);

    struct Case
    {
        const char* what;
        String name;
        unsigned char tag;
        String warning;
    };
    // Order matters: "wood.png" comes back last to show that refusals do not stick. The
    // backslashed row expects a forward slash in its warning.
    const Case cases[] = {
        {"a data texture", "wood.png", 11, ""},
        {"the user texture directory", "user.png", 12, ""},
        {"a sub-folder of the user texture directory", "sub/wood.png", 13, ""},
        {"an archive's file in memory", "packed.png", 14, ""},
        {"a system file", "/etc/passwd", kRefused, "Failed to find image \"/etc/passwd\""},
        {"an absolute path to a picture", outside, kRefused,
         "Failed to find image \"" + outside + "\""},
        {"the parent folder", "../x.png", kRefused, "Failed to find image \"../x.png\""},
        {"the parent folder, backslashed", "..\\y.png", kRefused,
         "Failed to find image \"../y.png\""},
        {"a drive letter", "C:/x.png", kRefused, "Failed to find image \"C:/x.png\""},
        {"the data texture again", "wood.png", 11, ""},
    };
    const auto box = MakeBox();
    EXPECT_FALSE(box->GetTexture()) << "a new entity has no texture";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh capture for each row keeps an earlier row's warning from satisfying this one.
        testsupport::LogCapture log;
        box->FindVariable("texture")->SetValue(script::ToObject(c.name));
        const app::GeomEntity::TextureProxy handle = box->GetTexture();
        // Refused names get a handle too, so only the usable texture behind it tells success from
        // refusal.
        ASSERT_TRUE(handle) << "a named texture always has a handle";
        const rendering::TexturePtr texture = rendering::UsableTexture(handle);
        if (c.tag == kRefused)
        {
            EXPECT_FALSE(texture) << "shows only the placeholder";
            EXPECT_TRUE(log.Contains(c.warning)) << testing::PrintToString(log.Texts());
            continue;
        }
        ASSERT_TRUE(texture);
        EXPECT_EQ(renderingtest::PixelText(*Picture(2, 2, c.tag)),
                  renderingtest::PixelText(*texture->Read()));
    }
    box->FindVariable("texture")->SetValue(script::ToObject(String()));
    EXPECT_FALSE(box->GetTexture()) << "an empty name drops the handle";
}

} // namespace
