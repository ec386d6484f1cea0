#include <GL/glew.h>

#include <GL/glu.h>

#include "DrawFrame.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "math/Matrix4.h"
#include "rendering/GL.h"
#include "script/ValueConversions.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::BoundingBox2;
using math::Mat3;
using math::Vec2;

const float kNaN = math::NaN();
const float kInf = math::REAL_INFINITY;

std::string Text(const Vec2& v)
{
    std::ostringstream text;
    text << "(" << v.x << ", " << v.y << ")";
    return text.str();
}

void ExpectNear(const Vec2& expected, const Vec2& actual, float tolerance, const std::string& name)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << name << ": " << Text(actual);
    EXPECT_NEAR(expected.y, actual.y, tolerance) << name << ": " << Text(actual);
}

// The difference of two angles, in (-pi, pi].
double AngleBetween(double a, double b)
{
    return std::remainder(a - b, 2 * math::kPiDouble);
}

// A fresh camera beside the scene's, whose default window and view the fixture keeps.
class CameraTest : public apptest::SceneTest
{
protected:
    static void SetScript(app::Camera& camera, const char* name, const script::ObjectPtr& value)
    {
        camera.FindVariable(name)->SetValue(value);
    }
    static void SetFactor(app::Camera& camera, float factor)
    {
        SetScript(camera, "smoothFactor", script::ToObject(factor));
    }

    testsupport::LogCapture m_log;
};

// Where gluProject puts a world point drawn through the matrix, in window pixels with y up,
// under the GUI's projection (0, 0) at the top left over a w x h GUI.
Vec2 Project(const Mat3& worldToGUI, const Vec2& world, const Vec2& gui, const int viewport[4])
{
    const math::Mat4 m = math::ToMat4(worldToGUI);
    double modelview[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            modelview[c * 4 + r] = m.m[r * 4 + c];
    const double w = gui.x, h = gui.y;
    const double projection[16] = {2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    double x = 0, y = 0, z = 0;
    gluProject(world.x, world.y, 0, modelview, projection, viewport, &x, &y, &z);
    return Vec2(float(x), float(y));
}

// Seen through GL as the GUI draws, the pan sits at the viewport's centre and the world
// turns counterclockwise by the rotation, one world unit zoom / min(rx, ry) pixels along both
// axes (rx, ry: GUI units per viewport pixel), so that shapes keep their proportions also in
// a viewport of another shape than the GUI's.
TEST_F(CameraTest, TheMatrixShowsThePanAtTheCentreTurnedAndZoomedAsGLDrawsIt)
{
    testsupport::GLWindow window;
    ASSERT_TRUE(window.Open(apptest::kFrameWidth, apptest::kFrameHeight)) << window.Failure();
    rendering::SetGLLoaded();
    const struct
    {
        const char* name;
        math::Vec2i gui;
        math::Vec2i viewport;
        float zoom;
        Vec2 pan;
        float rotation;
    } rows[] = {
        {"the default view", {800, 600}, {800, 600}, 150, Vec2(0, 0), 0},
        {"panned, zoomed in", {800, 600}, {800, 600}, 1000, Vec2(3, -2), 0},
        {"a quarter turn", {800, 600}, {800, 600}, 40, Vec2(1, 1), math::kPi / 2},
        {"turned back by 3", {1024, 768}, {1024, 768}, 2.5f, Vec2(-100, 50), -3},
        {"a square viewport in a wide GUI", {1024, 768}, {512, 512}, 150, Vec2(1, 2), 0.5f},
        {"a tall viewport", {1024, 768}, {256, 768}, 20, Vec2(-4, 0), -1},
    };
    for (const auto& row : rows)
    {
        m_view.SetWindow(row.gui.x, row.gui.y);
        glViewport(0, 0, row.viewport.x, row.viewport.y);
        const int viewport[4] = {0, 0, row.viewport.x, row.viewport.y};
        const Vec2 gui(float(row.gui.x), float(row.gui.y));
        app::Camera camera;
        const Mat3 matrix = camera.MakeMatrix(row.zoom, row.pan, row.rotation);
        const Vec2 centre = Project(matrix, row.pan, gui, viewport);
        ExpectNear(Vec2(row.viewport.x / 2.0f, row.viewport.y / 2.0f), centre, 1e-2f, row.name);
        const double rx = double(row.gui.x) / row.viewport.x;
        const double ry = double(row.gui.y) / row.viewport.y;
        const double pixels = row.zoom / std::min(rx, ry);
        for (const double direction : {0.0, 1.0, math::kPiDouble / 2, 2.5})
        {
            const Vec2 step(float(std::cos(direction)), float(std::sin(direction)));
            const Vec2 moved = Project(matrix, row.pan + step, gui, viewport) - centre;
            const double angle = direction + row.rotation;
            ExpectNear(Vec2(float(pixels * std::cos(angle)), float(pixels * std::sin(angle))),
                       moved, float(pixels * 1e-4 + 1e-3),
                       std::string(row.name) + ", direction " + std::to_string(direction));
        }
    }
    glViewport(0, 0, apptest::kFrameWidth, apptest::kFrameHeight);
}

// The zoom, pan and rotation read back from a matrix of them, the rotation into (-pi, pi].
TEST_F(CameraTest, TheViewIsReadBackFromItsMatrix)
{
    std::mt19937 random(92);
    std::uniform_real_distribution<float> logZoom(std::log(1.5f), std::log(3000.0f));
    std::uniform_real_distribution<float> coordinate(-1000, 1000);
    std::uniform_real_distribution<float> angle(-10, 10);
    app::Camera camera;
    for (int i = 0; i < 1000; ++i)
    {
        const float zoom = std::exp(logZoom(random));
        const Vec2 pan(coordinate(random), coordinate(random));
        const float rotation = angle(random);
        std::ostringstream name;
        name << "zoom " << zoom << ", pan " << Text(pan) << ", rotation " << rotation;
        camera.SetFromMatrix(camera.MakeMatrix(zoom, pan, rotation));
        EXPECT_NEAR(zoom, camera.GetZoom(), zoom * 1e-5f) << name.str();
        ExpectNear(pan, camera.GetPan(), 2e-3f + 400 / zoom * 1e-5f, name.str());
        EXPECT_LE(std::fabs(AngleBetween(rotation, camera.GetRotation())), 1e-4) << name.str();
        EXPECT_GT(camera.GetRotation(), -math::kPi) << name.str();
        EXPECT_LE(camera.GetRotation(), math::kPi) << name.str();
    }
}

// Every change keeps the zoom in its limits and the rotation in (-pi, pi]; a value that is no
// number is replaced and reported.
TEST_F(CameraTest, AChangeKeepsTheTargetsUsable)
{
    // The zoom steps read the application's "zoomFactor"; the application is made first.
    app::App::GetInstance();
    const struct
    {
        const char* name;
        std::function<void(app::Camera&)> change;
        float zoom;
        float rotation;
        Vec2 pan;
        const char* warning;
    } rows[] = {
        {"a zoom below the least", [](app::Camera& c) { c.SetZoom(0.5f); }, 1.5f, 0, Vec2(), ""},
        {"a zoom above the most", [](app::Camera& c) { c.SetZoom(1e4f); }, 3000, 0, Vec2(), ""},
        {"no zoom", [](app::Camera& c) { c.SetZoom(kNaN); }, 150, 0, Vec2(),
         "Camera: Bad zoom detected"},
        {"an infinite zoom", [](app::Camera& c) { c.SetZoom(kInf); }, 3000, 0, Vec2(), ""},
        {"a step of zoom", [](app::Camera& c) { c.ZoomBy(1); }, 172.30475f, 0, Vec2(), ""},
        {"two steps back", [](app::Camera& c) { c.ZoomBy(-2); }, 113.67874f, 0, Vec2(), ""},
        {"a rotation above pi", [](app::Camera& c) { c.SetRotation(4); }, 150, -2.2831855f, Vec2(),
         ""},
        {"pi", [](app::Camera& c) { c.SetRotation(math::kPi); }, 150, math::kPi, Vec2(), ""},
        {"minus pi", [](app::Camera& c) { c.SetRotation(-math::kPi); }, 150, math::kPi, Vec2(), ""},
        {"many turns", [](app::Camera& c) { c.SetRotation(-20); }, 150, -1.1504436f, Vec2(), ""},
        {"no rotation", [](app::Camera& c) { c.SetRotation(kInf); }, 150, 0, Vec2(),
         "Camera: Bad rotation detected"},
        {"no pan", [](app::Camera& c) { c.SetPan(Vec2(kNaN, 1)); }, 150, 0, Vec2(),
         "Camera: Bad pan detected"},
        {"a pan", [](app::Camera& c) { c.SetPan(Vec2(3, -4)); }, 150, 0, Vec2(3, -4), ""},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        m_log.Clear();
        row.change(camera);
        EXPECT_FLOAT_EQ(row.zoom, camera.GetZoom()) << row.name;
        EXPECT_FLOAT_EQ(row.rotation, camera.GetRotation()) << row.name;
        EXPECT_EQ(row.pan, camera.GetPan()) << row.name;
        const util::StringList warnings = m_log.Texts({logging::LOG_WARNING});
        EXPECT_EQ(*row.warning ? util::StringList{row.warning} : util::StringList(), warnings)
            << row.name;
        EXPECT_TRUE(math::IsFinite(camera.GetGUIToWorld())) << row.name;
    }
}

// World units a screen pixel: the zoom's GUI units are "scale" pixels each, whatever the pan
// and the rotation.
TEST_F(CameraTest, APixelIsTheWorldLengthOfAScreenPixel)
{
    const struct
    {
        const char* name;
        float scale;
        float zoom;
        float rotation;
        float pixelSize;
    } rows[] = {
        {"a fresh camera", 1, 150, 0, 1 / 150.0f},
        {"twice the GUI's scale", 2, 150, 0, 1 / 300.0f},
        {"half the GUI's scale", 0.5f, 150, 0, 1 / 75.0f},
        {"zoomed in", 1, 600, 0, 1 / 600.0f},
        {"turned", 1, 150, 1, 1 / 150.0f},
    };
    for (const auto& row : rows)
    {
        m_view.SetWindow(800, 600, 1 / row.scale);
        app::Camera camera;
        camera.SetZoom(row.zoom);
        camera.SetRotation(row.rotation);
        camera.SetPan(Vec2(30, -7));
        camera.JumpToTarget();
        camera.Update(0);
        EXPECT_NEAR(row.pixelSize, camera.GetPixelSize(), row.pixelSize * 1e-6f) << row.name;
    }
}

// The view closes 10 % of the pan's distance every 0.01 s of frame time, whatever the frames;
// a remainder carries over, and a stall over a second or a factor outside (0, 1) jumps.
TEST_F(CameraTest, ThePanGlidesInStepsOfAHundredthOfASecond)
{
    const struct
    {
        const char* name;
        float smoothFactor;
        std::vector<float> frames;
        float distance;
    } rows[] = {
        {"one step", 0.9f, {0.01f}, 90},
        {"a tenth of a second", 0.9f, std::vector<float>(10, 0.01f), 34.867844f},
        {"three steps in 0.025 s", 0.9f, {0.025f}, 72.9f},
        {"the 0.005 s they ran ahead", 0.9f, {0.025f, 0.0049f}, 72.9f},
        {"and a step after them", 0.9f, {0.025f, 0.0051f}, 65.61f},
        {"no time", 0.9f, {0}, 100},
        {"a stall", 0.9f, {1.5f}, 0},
        {"a factor of 0", 0, {0.01f}, 0},
        {"half each step", 0.5f, {0.02f}, 25},
        {"a factor of 1 would freeze", 1, {0.01f}, 0},
        {"above 1 it would swing out", 1.5f, {0.01f}, 0},
        {"a factor below 0", -0.5f, {0.01f}, 0},
        {"no factor", kNaN, {0.01f}, 0},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        SetFactor(camera, row.smoothFactor);
        camera.SetPan(Vec2(100, 0));
        for (const float dt : row.frames)
            camera.Update(dt);
        EXPECT_NEAR(100 - row.distance, camera.GetViewPan().x, 1e-3f) << row.name;
        EXPECT_EQ(100, camera.GetPan().x) << row.name << ": the target stays";
    }
}

// The zoom glides in log scale, the rotation the shorter way round through pi; each quantity
// whose smoothing is off is shown at its target at once.
TEST_F(CameraTest, ZoomAndRotationGlideTheirOwnWays)
{
    const struct
    {
        const char* name;
        const char* switchedOff;
        float smoothFactor;
        float fromZoom, toZoom;
        float fromRotation, toRotation;
        int steps;
        float zoom;
        float rotation;
        float panX;
    } rows[] = {
        {"halfway in log scale", "", 0.5f, 10, 1000, 0, 0, 1, 100, 0, 50},
        {"a tenth of the way", "", 0.9f, 10, 1000, 0, 0, 1, 15.848932f, 0, 10},
        {"a turn through pi", "", 0.9f, 150, 150, 3, -3, 1, 150, 3.0283185f, 10},
        {"and on across it", "", 0.9f, 150, 150, 3, -3, 10, 150, -3.0987406f, 65.132156f},
        {"no pan smoothing", "smoothPan", 0.5f, 10, 1000, 0, 1, 1, 100, 0.5f, 100},
        {"no zoom smoothing", "smoothZoom", 0.5f, 10, 1000, 0, 1, 1, 1000, 0.5f, 50},
        {"no rotation smoothing", "smoothRotation", 0.5f, 10, 1000, 0, 1, 1, 100, 1, 50},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        SetFactor(camera, row.smoothFactor);
        if (*row.switchedOff)
            SetScript(camera, row.switchedOff, script::ToObject(false));
        camera.SetZoom(row.fromZoom);
        camera.SetRotation(row.fromRotation);
        camera.JumpToTarget();
        camera.SetZoom(row.toZoom);
        camera.SetRotation(row.toRotation);
        camera.SetPan(Vec2(100, 0));
        for (int i = 0; i < row.steps; ++i)
            camera.Update(0.01f);
        EXPECT_NEAR(row.zoom, camera.GetViewZoom(), row.zoom * 1e-5f) << row.name;
        EXPECT_NEAR(row.rotation, camera.GetViewRotation(), 1e-5f) << row.name;
        EXPECT_NEAR(row.panX, camera.GetViewPan().x, 1e-3f) << row.name;
    }
}

// A script's write of "pan", "zoom" or "rotation" moves the view there at once; the limits
// follow at the next update, whose write-back moves nothing.
TEST_F(CameraTest, AScriptWriteMovesTheViewAtOnce)
{
    const struct
    {
        const char* name;
        const char* attribute;
        script::ObjectPtr value;
        float zoomAtOnce;
        float zoom;
        Vec2 pan;
        float rotation;
        const char* warning;
    } rows[] = {
        {"a zoom", "zoom", script::ToObject(10.0f), 10, 10, Vec2(), 0, ""},
        {"a zoom below the least", "zoom", script::ToObject(0.1f), 0.1f, 1.5f, Vec2(), 0, ""},
        {"a pan", "pan", script::ToObject(Vec2(7, 8)), 150, 150, Vec2(7, 8), 0, ""},
        {"a rotation", "rotation", script::ToObject(5.0f), 150, 150, Vec2(), -1.2831855f, ""},
        {"a pan that is no number", "pan", script::ToObject(Vec2(kNaN, kNaN)), 150, 150, Vec2(), 0,
         "Camera: Bad pan detected"},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        SetScript(camera, row.attribute, row.value);
        EXPECT_EQ(row.zoomAtOnce, camera.GetViewZoom()) << row.name << ": at once";
        EXPECT_FLOAT_EQ(row.rotation, camera.GetViewRotation()) << row.name << ": at once";
        if (!*row.warning)
        {
            EXPECT_EQ(row.pan, camera.GetViewPan()) << row.name << ": at once";
        }
        m_log.Clear();
        camera.Update(0.01f);
        EXPECT_EQ(row.zoom, camera.GetZoom()) << row.name;
        EXPECT_EQ(row.zoom, camera.GetViewZoom()) << row.name;
        EXPECT_EQ(row.pan, camera.GetPan()) << row.name;
        EXPECT_EQ(row.pan, camera.GetViewPan()) << row.name;
        EXPECT_FLOAT_EQ(row.rotation, camera.GetViewRotation()) << row.name;
        EXPECT_EQ(row.zoom, script::ObjectToValue<float>(camera.FindVariable("zoom")->GetValue()))
            << row.name << ": written back";
        EXPECT_EQ(*row.warning ? util::StringList{row.warning} : util::StringList(),
                  m_log.Texts({logging::LOG_WARNING}))
            << row.name;
        EXPECT_TRUE(math::IsFinite(camera.GetGUIToWorld())) << row.name;
    }

    // The write-back of a target the view still glides to leaves the view gliding.
    app::Camera camera;
    camera.SetPan(Vec2(100, 0));
    camera.Update(0.01f);
    EXPECT_EQ(Vec2(100, 0), script::ObjectToValue<Vec2>(camera.FindVariable("pan")->GetValue()));
    EXPECT_NEAR(10, camera.GetViewPan().x, 1e-4f);
    // Until the update, a zoom that is no number shows in the target view's matrix.
    m_log.Clear();
    SetScript(camera, "zoom", script::ToObject(kNaN));
    camera.WorldToGUITarget();
    EXPECT_EQ(util::StringList{"Bad matrix in Camera::WorldToGUITarget. m_zoom = NaN, m_pan = "
                               "100 0, m_rotation = 0"},
              m_log.Texts({logging::LOG_WARNING}));
}

// The wheel's zoom keeps the world point under the pointer; a matrix without an inverse is
// refused before anything changes.
TEST_F(CameraTest, ZoomingAtAPointKeepsItsWorldPoint)
{
    app::Camera camera;
    camera.SetPan(Vec2(3, -2));
    camera.SetRotation(0.7f);
    const Vec2 pointer(100, 450);
    const Vec2 before = math::TransformPointAffine(camera.GUIToWorldTarget(), pointer);
    camera.ZoomAt(pointer, 2);
    EXPECT_NEAR(300, camera.GetZoom(), 1e-3f);
    EXPECT_NEAR(0.7f, camera.GetRotation(), 1e-6f);
    ExpectNear(before, math::TransformPointAffine(camera.GUIToWorldTarget(), pointer), 1e-4f,
               "the point under the pointer");

    EXPECT_THROW(camera.SetFromInverseMatrix(Mat3(1, 2, 0, 2, 4, 0, 0, 0, 1)), BadDataException);
    EXPECT_NEAR(300, camera.GetZoom(), 1e-3f);
}

// A box fills a 1000 x 800 application with a margin of 10 %, unturned; one that is not finite
// changes nothing, and a point only pans there.
TEST_F(CameraTest, ShowingABoxFitsItIntoTheApplication)
{
    m_view.SetWindow(1000, 800);
    m_view.SetAppArea(Vec2(1000, 800));
    const struct
    {
        const char* name;
        BoundingBox2 box;
        float zoom;
        Vec2 pan;
        float rotation;
    } rows[] = {
        {"wide", BoundingBox2(Vec2(0, 0), Vec2(100, 10)), 9.0909091f, Vec2(50, 5), 0},
        {"tall", BoundingBox2(Vec2(-1, -2), Vec2(1, 6)), 90.909091f, Vec2(0, 2), 0},
        {"tiny", BoundingBox2(Vec2(0, 0), Vec2(0.01f, 0.01f)), 3000, Vec2(0.005f, 0.005f), 0},
        {"infinite", BoundingBox2(Vec2(0, 0), Vec2(kInf, 1)), 40, Vec2(-3, 4), 1},
        {"empty", BoundingBox2(), 40, Vec2(-3, 4), 1},
        {"a point", BoundingBox2(Vec2(5, 6), Vec2(5, 6)), 40, Vec2(5, 6), 1},
    };
    for (const auto& row : rows)
    {
        app::Camera camera;
        camera.SetZoom(40);
        camera.SetPan(Vec2(-3, 4));
        camera.SetRotation(1);
        m_log.Clear();
        camera.ShowBox(row.box);
        EXPECT_NEAR(row.zoom, camera.GetZoom(), row.zoom * 1e-6f) << row.name;
        ExpectNear(row.pan, camera.GetPan(), 1e-4f, row.name);
        EXPECT_NEAR(row.rotation, camera.GetRotation(), 1e-6f) << row.name;
        EXPECT_EQ(util::StringList(), m_log.Texts({logging::LOG_WARNING})) << row.name;
    }
}

// What the application's area shows: its corners in the world, boxed along the world's axes
// and along the view's turn.
TEST_F(CameraTest, TheVisibleBoxesHoldTheApplicationsCorners)
{
    m_view.SetWindow(300, 150);
    m_view.SetAppArea(Vec2(300, 150));
    app::Camera camera;
    camera.SetPan(Vec2(2, 1));
    camera.SetRotation(math::kPi / 2);
    camera.JumpToTarget();
    const BoundingBox2 box = camera.GetVisibleBox();
    ExpectNear(Vec2(2 - 0.5f, 1 - 1), box.min, 1e-4f, "the box's lower corner");
    ExpectNear(Vec2(2 + 0.5f, 1 + 1), box.max, 1e-4f, "the box's upper corner");
    const math::OBB2D turned = camera.GetVisibleOBB();
    ExpectNear(Vec2(0, 1), turned.axis1, 1e-6f, "the turned box's axis");
    EXPECT_NEAR(300 * 150 / (150.0f * 150), 4 * turned.halfExtents.x * turned.halfExtents.y, 1e-4f);
}

// A tool that drags a group.
class DraggingTool : public app::Tool
{
public:
    util::String GetName() const override { return "dragging"; }
    app::GroupPtr GetActiveGroup() const override { return group; }

    app::GroupPtr group;
};

// The view follows the tracked group in the same update, without lag; with "trackRotation" it
// turns against the group so that the group keeps its look on screen.
TEST_F(CameraTest, TheViewMovesAndTurnsWithTheTrackedGroup)
{
    const struct
    {
        const char* name;
        bool trackRotation;
        float fromAngle, toAngle;
        Vec2 move;
        Vec2 pan;
        float rotation;
    } rows[] = {
        {"moved", false, 0, 0.1f, Vec2(5, 0), Vec2(5, 0), 0},
        {"turned", true, 0, 0.1f, Vec2(0, 0), Vec2(0, 0), -0.1f},
        {"turned across pi", true, 3.1f, -3.1f, Vec2(0, 0), Vec2(0, 0), -0.0831857f},
        {"moved and turned", true, -1, -0.5f, Vec2(-2, 3), Vec2(-2, 3), -0.5f},
    };
    app::Camera& camera = m_scene.GetCamera();
    for (const auto& row : rows)
    {
        camera.FindVariable("trackRotation")->SetValue(script::ToObject(row.trackRotation));
        const auto box = AddedBox(Vec2(1, 1));
        box->GetGeom()->SetAngle(row.fromAngle);
        camera.SetTrackedGroup(MakeGroup({box}));
        camera.Update(0.01f);
        box->GetGeom()->m_pos += row.move;
        box->GetGeom()->SetAngle(row.toAngle);
        camera.Update(0.01f);
        ExpectNear(row.pan, camera.GetPan(), 1e-5f, row.name);
        ExpectNear(row.pan, camera.GetViewPan(), 1e-5f, row.name);
        EXPECT_NEAR(row.rotation, camera.GetRotation(), 1e-5f) << row.name;
        EXPECT_NEAR(row.rotation, camera.GetViewRotation(), 1e-5f) << row.name;
        m_scene.ClearScene();
        testsupport::CameraView::ShowDefault();
    }
    camera.FindVariable("trackRotation")->ResetToDefault();
}

// A group named "tracked" that the scene takes is followed and registered once; while a tool
// drags one of its members the view holds still, and the group's last member gone ends it.
TEST_F(CameraTest, TrackingHoldsForADragAndEndsWithTheLastMember)
{
    app::Camera& camera = m_scene.GetCamera();
    const auto box = AddedBox(Vec2(1, 1));
    const auto other = AddedBox(Vec2(4, 4));
    const app::GroupPtr tracked = MakeGroup({box}, "tracked");
    m_scene.AddGroup(tracked);
    EXPECT_EQ(tracked, camera.GetTrackedGroup());
    EXPECT_TRUE(IsRegistered(tracked));
    const size_t groups = m_scene.m_groups.size();
    m_scene.AddGroup(tracked);
    camera.SetTrackedGroup(tracked);
    EXPECT_EQ(groups, m_scene.m_groups.size()) << "the same group again";

    app::Tools& tools = *app::Tools::GetInstance();
    const util::SharedPtr<DraggingTool> tool(new DraggingTool);
    tools.SelectTool(tool);
    const struct
    {
        const char* name;
        bool dragging;
        app::GroupPtr dragged;
        float panX;
    } rows[] = {
        {"dragging the member", true, MakeGroup({box}), 0},
        {"dragging another shape: the held step too", true, MakeGroup({other}), 2},
        {"holding the member, not dragging", false, MakeGroup({box}), 3},
        {"dragging nothing", true, app::GroupPtr(), 4},
    };
    for (const auto& row : rows)
    {
        tool->SetDrag(row.dragging);
        tool->group = row.dragged;
        box->GetGeom()->m_pos += Vec2(1, 0);
        camera.Update(0.01f);
        EXPECT_NEAR(row.panX, camera.GetPan().x, 1e-5f) << row.name;
    }
    tool->SetDrag(false);
    tools.SelectTool(tools.GetSketchTool());

    tracked->Remove(box);
    camera.Update(0.01f);
    EXPECT_FALSE(camera.GetTrackedGroup());
    EXPECT_FALSE(IsRegistered(tracked));
    EXPECT_EQ(Vec2(4, 0), camera.GetPan()) << "the pan stays where the group left it";
}

} // namespace
