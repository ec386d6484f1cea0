#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/entities/BoxEntity.h"
#include "logging/Log.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "util/Maker.h"

#include <gtest/gtest.h>

// The open scene's file information and the defaults of what is made from now on.
namespace
{

using util::String;

class FileInfoDefaultsTest : public apptest::SceneTest
{
protected:
    FileInfoDefaultsTest()
    {
        if (!Root()->HasVariable("Defaults"))
        {
            script::Reflected::Publish(script::ReflectedPtr(app::Defaults::GetInstance()));
            m_publishedDefaults = true;
        }
    }
    ~FileInfoDefaultsTest() override
    {
        app::FileInfo& info = *app::FileInfo::GetInstance();
        info.m_version->ResetToDefault();
        info.m_filePath.clear();
        app::Defaults::GetInstance()->FindVariable("borders")->ResetToDefault();
        if (m_publishedDefaults)
            Root()->RemoveVariable("Defaults");
    }

    static script::ReflectedPtr Root() { return script::Parser::GetInstance()->GetRootScope(); }
    static String Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }

    apptest::PublishedSceneObjects m_published;
    testsupport::LogCapture m_log;
    bool m_publishedDefaults = false;
};

// A file of a newer format is read all the same, with one hint to update.
TEST_F(FileInfoDefaultsTest, ANewerVersionLogsOneErrorAndOlderOnesNone)
{
    const String newer = String("Loading scene from a newer version of Vexo. Go to ") +
                         util::kMakerWebAddress + " and download the latest version!";
    const struct
    {
        const char* code;
        util::StringList errors;
    } rows[] = {
        {"FileInfo.version = 5", {newer}},    {"FileInfo.version = 4", {}},
        {"FileInfo.version = 3", {}},         {"FileInfo.version = -1", {}},
        {"FileInfo.version = 1000", {newer}},
    };
    for (const auto& row : rows)
    {
        m_log.Clear();
        Run(row.code);
        EXPECT_EQ(row.errors, m_log.Texts({logging::LOG_ERROR})) << row.code;
    }
}

// A clear empties the texts and keeps what the last loaded file declared and its name.
TEST_F(FileInfoDefaultsTest, AClearKeepsTheVersionAndTheFileName)
{
    app::FileInfo& info = *app::FileInfo::GetInstance();
    Run("FileInfo.title = \"Bridge\"; FileInfo.version = 3");
    info.m_filePath = "scenes/bridge.vxz";
    m_scene.ClearScene();
    EXPECT_EQ("", info.m_title.Get());
    EXPECT_EQ(3, info.m_version.Get());
    EXPECT_EQ("scenes/bridge.vxz", info.m_filePath);
}

// "borders" is read when an entity is made: the boxes made before keep their border.
TEST_F(FileInfoDefaultsTest, BordersDecideOnlyForEntitiesMadeAfterwards)
{
    const auto before = AddedBox(math::Vec2(0, 0));
    Run("Defaults.borders = false");
    const auto after = AddedBox(math::Vec2(3, 0));
    const auto drawsBorder = [](const app::EntityPtr& box)
    { return script::ObjectToValue<bool>(box->FindVariable("drawBorder")->GetValue()); };
    EXPECT_TRUE(drawsBorder(before));
    EXPECT_FALSE(drawsBorder(after));
}

} // namespace
