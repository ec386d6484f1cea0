#include "app/entities/EntityDrawInfo.h"
#include "ColorText.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/Background.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

using apptest::Text;
using math::Vec3;
using math::Vec4;

// Entities of an emptied scene under an application made anew, its sky set by the test.
class EntityDrawInfoTest : public apptest::SceneTest
{
protected:
    ~EntityDrawInfoTest() override
    {
        renderingtest::ForgetService<app::App>();
        rendering::ShaderManager::s_shadersOn = m_shadersOn;
    }

    static void SetSky(const Vec4& sky)
    {
        app::App::GetInstance()
            ->GetBackground()
            .FindVariable("skyColor")
            ->SetValue(script::ToObject(sky));
    }

    const bool m_shadersOn = rendering::ShaderManager::s_shadersOn;
    // The application's GUI looks for fonts and images that no test provides.
    testsupport::LogCapture m_log;
};

// The frame's record reads the shader setting and the sky: selected borders are white against
// a dark sky and grey against a light one, where black would be the contrast.
TEST_F(EntityDrawInfoTest, TheHighlightStandsOutAgainstTheSky)
{
    const struct
    {
        const char* name;
        Vec4 sky;
        bool shaders;
        Vec3 contrast;
        Vec3 highlight;
    } rows[] = {
        {"the default sky", Vec4(0.3f, 0.4f, 1, 1), false, Vec3(1, 1, 1), Vec3(1, 1, 1)},
        {"a black sky", Vec4(0, 0, 0, 1), true, Vec3(1, 1, 1), Vec3(1, 1, 1)},
        {"a white sky", Vec4(1, 1, 1, 1), false, Vec3(0, 0, 0), Vec3(0.5f, 0.5f, 0.5f)},
    };
    for (const auto& row : rows)
    {
        SetSky(row.sky);
        rendering::ShaderManager::s_shadersOn = row.shaders;
        const app::EntityDrawInfo info;
        EXPECT_EQ(row.shaders, info.useShaders) << row.name;
        EXPECT_EQ(Text(row.contrast), Text(info.contrastColor)) << row.name;
        EXPECT_EQ(Text(row.highlight), Text(info.highlightColor)) << row.name;
        EXPECT_EQ(0, info.mode) << row.name;
        EXPECT_TRUE(info.transform == math::Mat3()) << row.name;
        EXPECT_TRUE(info.inverseTransform == math::Mat3()) << row.name;
    }
}

// Selection wins over the pointer, the pointer over the entity's own colour; only a plain
// border takes the colour's alpha, and only without "opaqueBorders".
TEST_F(EntityDrawInfoTest, TheBorderColourFollowsSelectionPointerAndOpacity)
{
    SetSky(Vec4(1, 1, 1, 1));
    const app::EntityDrawInfo info;
    const struct
    {
        const char* name;
        bool selected;
        bool highlighted;
        bool opaqueBorders;
        Vec4 border;
    } rows[] = {
        {"selected", true, false, false, Vec4(0.5f, 0.5f, 0.5f, 1)},
        {"selected under the pointer", true, true, true, Vec4(0.5f, 0.5f, 0.5f, 1)},
        {"under the pointer", false, true, false, Vec4(0.04f, 0.08f, 0.12f, 1)},
        {"plain, opaque borders", false, false, true, Vec4(0.1f, 0.2f, 0.3f, 1)},
        {"plain, borders as the colour", false, false, false, Vec4(0.1f, 0.2f, 0.3f, 0.4f)},
    };
    for (const auto& row : rows)
    {
        const apptest::RecordingEntityPtr entity = MakeRecording();
        Vec4 color(0.2f, 0.4f, 0.6f, 0.4f);
        entity->SetColor(color);
        entity->FindVariable("opaqueBorders")->SetValue(script::ToObject(row.opaqueBorders));
        entity->m_selected = row.selected;
        entity->m_highlighted = row.highlighted;
        EXPECT_EQ(Text(row.border), Text(app::GetBorderColor(info, *entity))) << row.name;
    }
}

} // namespace
