#include "app/Camera.h"

#include "gui/GUI.h"
#include "script/TypedAttributes.h"

#include "util/Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using math::BoundingBox2;
using math::Vec2;

void ExpectNear(const Vec2& expected, const Vec2& actual, const char* name)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3f) << name;
    EXPECT_NEAR(expected.y, actual.y, 1e-3f) << name;
}

// World y points up, GUI y down; the pan sits at the centre of the 800 x 600 view.
TEST(CameraTest, TheViewMapsThePanToTheCentreAtTheZoom)
{
    app::Camera camera;
    EXPECT_EQ(150, camera.GetZoom());
    EXPECT_EQ(Vec2(0, 0), camera.GetPan());
    camera.SetPan(Vec2(2, 1));
    const struct
    {
        const char* name;
        Vec2 world;
        Vec2 gui;
    } rows[] = {
        {"the pan", Vec2(2, 1), Vec2(400, 300)},
        {"a metre right", Vec2(3, 1), Vec2(550, 300)},
        {"a metre up", Vec2(2, 2), Vec2(400, 150)},
        {"the origin", Vec2(0, 0), Vec2(100, 450)},
    };
    for (const auto& row : rows)
    {
        ExpectNear(row.gui, math::TransformPointAffine(camera.GetWorldToGUI(), row.world),
                   row.name);
        ExpectNear(row.world, math::TransformPointAffine(camera.GetGUIToWorld(), row.gui),
                   row.name);
    }
    const BoundingBox2 visible = camera.GetVisibleBox();
    ExpectNear(Vec2(2 - 400 / 150.0f, 1 - 300 / 150.0f), visible.min, "visible min");
    ExpectNear(Vec2(2 + 400 / 150.0f, 1 + 300 / 150.0f), visible.max, "visible max");

    camera.Reset();
    EXPECT_EQ(Vec2(0, 0), camera.GetPan());
    ExpectNear(Vec2(400, 300), math::TransformPointAffine(camera.GetWorldToGUI(), Vec2(0, 0)),
               "after the reset");
}

TEST(CameraTest, ShowingABoxCentresItAndFitsItIntoTheView)
{
    const struct
    {
        const char* name;
        BoundingBox2 box;
        Vec2 pan;
        math::real zoom;
    } rows[] = {
        {"wider than the view", BoundingBox2(Vec2(0, 0), Vec2(16, 3)), Vec2(8, 1.5f), 50},
        {"taller than the view", BoundingBox2(Vec2(-1, -2), Vec2(1, 4)), Vec2(0, 1), 100},
        {"a point keeps the zoom", BoundingBox2(Vec2(5, 5), Vec2(5, 5)), Vec2(5, 5), 150},
        {"an empty box changes nothing", BoundingBox2(), Vec2(0, 0), 150},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        camera.ShowBox(row.box);
        ExpectNear(row.pan, camera.GetPan(), row.name);
        EXPECT_NEAR(row.zoom, camera.GetZoom(), 1e-3f) << row.name;
        const BoundingBox2 visible = camera.GetVisibleBox();
        if (row.box.min.x <= row.box.max.x)
        {
            EXPECT_LE(visible.min.x, row.box.min.x + 1e-3f) << row.name;
            EXPECT_GE(visible.max.x, row.box.max.x - 1e-3f) << row.name;
            EXPECT_LE(visible.min.y, row.box.min.y + 1e-3f) << row.name;
            EXPECT_GE(visible.max.y, row.box.max.y - 1e-3f) << row.name;
        }
    }
}

TEST(CameraTest, TheMatricesCanBeSetAndTheViewResized)
{
    app::Camera camera;
    camera.SetWorldToGUI(math::Mat3(10, 0, 5, 0, -10, 50, 0, 0, 1));
    ExpectNear(Vec2(15, 40), math::TransformPointAffine(camera.GetWorldToGUI(), Vec2(1, 1)), "set");
    ExpectNear(Vec2(1, 1), math::TransformPointAffine(camera.GetGUIToWorld(), Vec2(15, 40)),
               "its inverse");
    camera.SetViewSize(Vec2(300, 200));
    ExpectNear(Vec2(150, 100), math::TransformPointAffine(camera.GetWorldToGUI(), Vec2(0, 0)),
               "the resized view follows the pan again");
    const BoundingBox2 visible = camera.GetVisibleBox();
    ExpectNear(Vec2(-1, -200 / 300.0f), visible.min, "resized visible min");
}

// A pixel is a GUI unit's length in the world, over the GUI's scale: 1/150 m at the start,
// whatever the pan, and it follows a matrix set directly.
TEST(CameraTest, APixelIsAGUIUnitInTheWorldOverTheGUIScale)
{
    gui::GUI& gui = *gui::GUI::GetInstance();
    const auto setScale = [&gui](float scale)
    { gui.FindVariable("scale")->SetValue(script::ToObject(scale)); };
    const struct
    {
        const char* name;
        Vec2 pan;
        math::Mat3 worldToGUI;
        float scale;
        math::real pixelSize;
    } rows[] = {
        {"the start", Vec2(0, 0), math::Mat3(), 1, 1 / 150.0f},
        {"panned", Vec2(30, -7), math::Mat3(), 1, 1 / 150.0f},
        {"twice the GUI scale", Vec2(0, 0), math::Mat3(), 2, 1 / 300.0f},
        {"ten GUI units a metre", Vec2(0, 0), math::Mat3(10, 0, 5, 0, -10, 50, 0, 0, 1), 1, 0.1f},
        {"turned by 30 degrees", Vec2(0, 0),
         math::Mat3(1.7320508f, -1, 0, -1, -1.7320508f, 0, 0, 0, 1), 1, 0.5f},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        camera.SetPan(row.pan);
        if (row.worldToGUI != math::Mat3())
            camera.SetWorldToGUI(row.worldToGUI);
        setScale(row.scale);
        EXPECT_NEAR(row.pixelSize, camera.GetPixelSize(), 1e-6f) << row.name;
    }
    setScale(1);
}

// "pan", "zoom" and "rotation" follow the view, and a script's write moves the view at once.
TEST(CameraTest, TheViewAttributesMirrorTheViewBothWays)
{
    app::Camera camera;
    camera.SetPan(Vec2(2, 1));
    ExpectNear(Vec2(2, 1), script::ObjectToValue<Vec2>(camera.FindVariable("pan")->GetValue()),
               "the pan written back");
    camera.FindVariable("zoom")->SetValue(script::ToObject(75.0f));
    camera.FindVariable("rotation")->SetValue(script::ToObject(0.5f));
    EXPECT_EQ(75, camera.GetZoom());
    EXPECT_EQ(0.5f, camera.GetRotation());
    ExpectNear(Vec2(400, 300), math::TransformPointAffine(camera.GetWorldToGUI(), Vec2(2, 1)),
               "the pan stays at the centre");
    ExpectNear(Vec2(475, 300), math::TransformPointAffine(camera.GetWorldToGUI(), Vec2(3, 1)),
               "a metre at the new zoom");
    camera.FindVariable("pan")->SetValue(script::ToObject(Vec2(-1, 0)));
    EXPECT_EQ(Vec2(-1, 0), camera.GetPan());

    camera.Reset();
    EXPECT_EQ(150, script::ObjectToValue<float>(camera.FindVariable("zoom")->GetValue()));
    EXPECT_EQ(0, script::ObjectToValue<float>(camera.FindVariable("rotation")->GetValue()));
    EXPECT_EQ(0, camera.GetRotation());
}

// Another camera's matrix, or its inverse, gives this one the same view; a matrix without
// an inverse is refused.
TEST(CameraTest, TheViewIsTakenFromAMatrix)
{
    app::Camera source;
    source.SetPan(Vec2(3, -2));
    source.ShowBox(BoundingBox2(Vec2(1, -4), Vec2(5, -2)));
    const struct
    {
        const char* name;
        std::function<void(app::Camera&)> take;
    } rows[] = {
        {"world to GUI", [&](app::Camera& c) { c.SetFromMatrix(source.GetWorldToGUI()); }},
        {"GUI to world", [&](app::Camera& c) { c.SetFromInverseMatrix(source.GetGUIToWorld()); }},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        row.take(camera);
        camera.JumpToTarget();
        ExpectNear(source.GetPan(), camera.GetPan(), row.name);
        EXPECT_NEAR(source.GetZoom(), camera.GetZoom(), 1e-3f) << row.name;
        EXPECT_EQ(0, camera.GetRotation()) << row.name;
    }
    app::Camera camera;
    const math::Mat3 singular(1, 2, 0, 2, 4, 0, 0, 0, 1);
    EXPECT_THROW(camera.SetFromInverseMatrix(singular), BadDataException);
    EXPECT_EQ(150, camera.GetZoom()) << "refused before anything changed";
}

} // namespace
