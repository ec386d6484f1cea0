#include "AppFixture.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "math/Math.h"
#include "script/ValueConversions.h"
#include "support/CameraView.h"
#include "util/Color.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

// The screen-size units and the colours of new entities.
namespace
{

using math::Vec3;
using math::Vec4;

class AppSizesTest : public apptest::AppFixture
{
protected:
    ~AppSizesTest() override { SetSky(Vec4(0.3f, 0.4f, 1, 1)); }

    static app::App& Application() { return *app::App::GetInstance(); }
    static void SetSky(const Vec4& sky)
    {
        Application().GetBackground().FindVariable("skyColor")->SetValue(script::ToObject(sky));
    }

    testsupport::CameraView m_view;
};

// Every size is worked out from the camera at the call, so a zoom shows in the next one;
// the centimetre in single precision, as the entities' own sizes are.
TEST_F(AppSizesTest, TheScreenUnitsFollowTheCameraAtEveryCall)
{
    app::Camera& camera = app::Scene::GetInstance()->GetCamera();
    const struct
    {
        const char* name;
        float zoom;
    } views[] = {{"default view", 150}, {"zoomed in", 400}, {"zoomed out", 3}};
    for (const auto& view : views)
    {
        camera.SetZoom(view.zoom);
        testsupport::CameraView::Settle();
        const float pixel = Application().GetPixelSize();
        ASSERT_FLOAT_EQ(1 / view.zoom, pixel) << view.name;
        const float centimeter = pixel * 86.0f / 2.54f;
        EXPECT_EQ(centimeter, Application().GetCentimeter()) << view.name;
        EXPECT_EQ(centimeter, Application().GetCentimeter2()) << view.name;
        EXPECT_EQ(centimeter * 0.1f, Application().GetBorderWidth()) << view.name;
        EXPECT_EQ(2 * pixel, Application().GetTwoPixels()) << view.name;
    }
    Run("App.DPI = 254; App.borderWidth = 2");
    EXPECT_EQ(Application().GetPixelSize() * 100, Application().GetCentimeter());
    EXPECT_EQ(Application().GetCentimeter() * 2, Application().GetBorderWidth());
}

// The first grey whose luminance reaches the value, so that a row sits on the limit itself
// and not on a rounding of it.
Vec3 GreyOfLuminance(float luminance)
{
    float level = luminance;
    while (util::Luminance(Vec3(level, level, level)) < luminance)
        level = std::nextafter(level, 2.0f);
    return Vec3(level, level, level);
}

TEST(ColorsTooSimilarTest, LuminancesOrColoursCloserThanAFifthAreTooSimilar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3 black(0, 0, 0);
    const struct
    {
        const char* name;
        Vec3 a;
        Vec3 b;
        bool tooSimilar;
    } rows[] = {
        {"equal colours", Vec3(0.2f, 0.7f, 0.1f), Vec3(0.2f, 0.7f, 0.1f), true},
        {"luminances 0.199 apart", black, Vec3(0.199f, 0.199f, 0.199f), true},
        {"luminances 0.2 apart", black, GreyOfLuminance(0.2f), false},
        {"luminances 0.199 apart, the other way", Vec3(0.199f, 0.199f, 0.199f), black, true},
        {"far apart in colour, near in luminance", Vec3(1, 0, 0), Vec3(0, 0.5f, 0.1f), true},
        {"black and white", black, Vec3(1, 1, 1), false},
        {"a NaN component", Vec3(nan, 0, 0), black, false},
        {"a NaN on the other side", black, Vec3(0, 0, nan), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.tooSimilar, app::ColorsTooSimilar(row.a, row.b)) << row.name;
}

// A new colour is drawn again while it is too similar to the sky, however often it takes.
TEST_F(AppSizesTest, NewColoursStandOutAgainstTheSky)
{
    const struct
    {
        const char* name;
        Vec4 sky;
    } skies[] = {
        {"black", Vec4(0, 0, 0, 1)},
        {"white", Vec4(1, 1, 1, 1)},
        {"the default sky", Vec4(0.3f, 0.4f, 1, 1)},
    };
    for (const auto& row : skies)
    {
        SetSky(row.sky);
        Application().SetRandom(std::make_unique<util::Random>(1234));
        const Vec3 sky(row.sky.x, row.sky.y, row.sky.z);
        int similar = 0, translucent = 0;
        for (int i = 0; i < 10000; ++i)
        {
            const Vec4 color = Application().GetNewColor();
            similar += app::ColorsTooSimilar(Vec3(color.x, color.y, color.z), sky);
            translucent += color.w != 1;
        }
        EXPECT_EQ(0, similar) << row.name;
        EXPECT_EQ(0, translucent) << row.name;
    }
    // A NaN sky is too similar to nothing: the first draw is taken.
    SetSky(Vec4(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1));
    Application().SetRandom(std::make_unique<util::Random>(77));
    util::Random same(77);
    const Vec3 first = app::RandomColor(Application());
    EXPECT_TRUE(first == util::RandomColor(same));
    const Vec3 expected = util::RandomColor(same);
    const Vec4 color = Application().GetNewColor();
    EXPECT_TRUE(Vec3(color.x, color.y, color.z) == expected);
}

} // namespace
