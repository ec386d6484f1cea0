#include <GL/glew.h>

#include "DrawFrame.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/JointDrawing.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "rendering/Renderer.h"
#include "rendering/TextureFixture.h"
#include "script/TypedAttributes.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec4;
using util::String;

using apptest::Frame;
using apptest::GLState;
const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;
const Vec2 kCenter(32, 24);

bool Lit(const Frame& frame, int x, int y)
{
    const unsigned char* p = frame.At(x, y);
    return p[0] + p[1] + p[2] > 0;
}

// Width and height of the box around every lit pixel; 0 for none.
Vec2 LitExtent(const Frame& frame)
{
    int left = kWidth, right = -1, bottom = kHeight, top = -1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (Lit(frame, x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
    return right < 0 ? Vec2(0, 0) : Vec2(float(right - left + 1), float(top - bottom + 1));
}

// Within a few levels of each channel, for filtered texels.
bool Near(const Frame& frame, int x, int y, Vec4 color)
{
    const unsigned char* p = frame.At(x, y);
    const float expected[] = {color.x, color.y, color.z};
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(expected[i] * 255 + 0.5f)) > 6)
            return false;
    return true;
}

// The texture names bound while it lives; the calls still reach GL.
class BindRecorder
{
public:
    BindRecorder() : m_saved(rendering::GL().BindTexture)
    {
        s_saved = m_saved;
        s_bound.clear();
        rendering::GL().BindTexture = [](unsigned int target, unsigned int id)
        {
            s_bound.insert(id);
            s_saved(target, id);
        };
    }
    ~BindRecorder() { rendering::GL().BindTexture = m_saved; }
    BindRecorder(const BindRecorder&) = delete;
    BindRecorder& operator=(const BindRecorder&) = delete;

    static bool Bound(unsigned int id) { return s_bound.count(id) != 0; }

private:
    using BindCall = void (*)(unsigned int, unsigned int);
    BindCall m_saved;
    static inline BindCall s_saved = nullptr;
    static inline std::set<unsigned int> s_bound;
};

// Joints drawn in a 64 x 48 window, one world unit a pixel with (0, 0) at the lower-left
// corner, over black; the work directory holds the committed joint images.
class JointDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        Files()->CreateDirectories(WorkDir() + "data/textures");
        for (const char* name :
             {"fixjoint", "ring", "hinge_motor", "hinge_motor_cw", "hinge_motor_ccw",
              "hinge_motor_brake", "hinge_inner", "hinge_background", "hinge_balls"})
        {
            const String file = String("data/textures/") + name + ".png";
            Files()->WriteTextFile(WorkDir() + file,
                                   testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/") + file));
        }
        ForgetJointTextures();
        m_view.MapWorldToPixels(kWidth, kHeight);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        glColor4f(1, 1, 1, 1);
        Clear();
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        ForgetJointTextures();
        m_scene.ClearScene();
        app::App::GetInstance()->GetBackground().FindVariable("skyColor")->ResetToDefault();
        TextureWorkDirTest::TearDown();
    }

    // The handles outlive the texture manager that each test makes anew.
    static void ForgetJointTextures()
    {
        app::s_fixJointTexture.Reset(nullptr);
        app::s_ringTexture.Reset(nullptr);
        for (rendering::TextureProxy& handle : app::s_hingeTextures)
            handle.Reset(nullptr);
    }
    static void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Draws into a cleared frame and checks that the GL state came back as it was.
    static Frame DrawChecked(app::Entity& entity, const std::string& what)
    {
        Clear();
        const GLState before = GLState::Read();
        const Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
        app::EntityDrawInfo info;
        info.pixelSize = 1;
        entity.Draw(info);
        EXPECT_EQ(before.Text(), GLState::Read().Text()) << what;
        EXPECT_EQ(cached, rendering::Renderer::GetInstance()->GetColor()) << what;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError()) << what;
        return Frame::Read();
    }
    // A box in the scene, so that it has a body, of the given colour and depth.
    physics::GeomPtr AddBox(Vec2 center, Vec4 color, float depth)
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(40, 40), center))));
        box->SetColor(color);
        box->SetZDepth(depth);
        m_scene.AddEntity(box);
        return box->GetGeom();
    }
    static physics::GeomPtr World()
    {
        return physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom().Get());
    }
    // A joint of the given size at the window's centre, both anchors there, connected.
    template <class Joint>
    util::SharedPtr<Joint> Join(float size, const physics::GeomPtr& geom0,
                                const physics::GeomPtr& geom1)
    {
        const util::SharedPtr<Joint> joint(new Joint(size));
        Vec4 white(1, 1, 1, 1);
        joint->SetColor(white);
        for (int end = 0; end < 2; ++end)
        {
            joint->m_geoms[end] = end == 0 ? geom0 : geom1;
            joint->m_localPos[end] =
                math::TransformPoint(joint->m_geoms[end]->GetWorldTransformInv(), kCenter);
        }
        joint->UpdateWorldPos();
        m_scene.AddEntity(joint);
        joint->Reconnect();
        return joint;
    }

    app::Scene& m_scene = *app::Scene::GetInstance();
    testsupport::CameraView m_view;
    testsupport::LogCapture m_log;
};

// The pictures fill a square of the hinge's size, twice that with a motor; the selection
// ring reaches 0.4 times the size beyond them; a hinge of at most 4 pixels or a clear one
// shows the ring only.
TEST_F(JointDrawTest, AHingeDrawsInsideTheSquareOfItsPictures)
{
    const physics::GeomPtr box = AddBox(kCenter, Vec4(0, 1, 0, 1), 1);
    const struct
    {
        const char* name;
        float size;
        bool motor, marked;
        float alpha;
        float expectedSide;
    } rows[] = {
        {"plain", 16, false, false, 1, 16},
        {"motor", 16, true, false, 1, 32},
        {"plain, marked", 16, false, true, 1, 22.4f},
        {"motor, marked", 16, true, true, 1, 38.4f},
        {"tiny, marked: the ring alone", 4, false, true, 1, 5.6f},
        {"clear with a motor, marked: the ring alone", 16, true, true, 0, 22.4f},
    };
    for (const auto& row : rows)
    {
        const auto hinge = Join<app::HingeEntity>(row.size, box, World());
        hinge->m_motor = row.motor;
        hinge->m_selected = row.marked;
        Vec4 color(1, 1, 1, row.alpha);
        hinge->SetColor(color);
        const Frame frame = DrawChecked(*hinge, row.name);
        const Vec2 extent = LitExtent(frame);
        EXPECT_LE(extent.x, row.expectedSide + 1) << row.name;
        EXPECT_GE(extent.x, row.expectedSide - 3) << row.name;
        EXPECT_LE(extent.y, row.expectedSide + 1) << row.name;
        EXPECT_GE(extent.y, row.expectedSide - 3) << row.name;
        m_scene.RemoveEntity(hinge);
    }
}

// The inner disc takes the colour of the shape nearer the back, the sky's for the world
// geometry, whichever end it is.
TEST_F(JointDrawTest, JointsTakeTheColourOfTheShapeBeneath)
{
    app::App::GetInstance()
        ->GetBackground()
        .FindVariable("skyColor")
        ->SetValue(script::ToObject(Vec4(0, 0, 1, 1)));
    const float back = 1;
    const physics::GeomPtr red = AddBox(kCenter, Vec4(1, 0, 0, 1), back + 2);
    const physics::GeomPtr green = AddBox(kCenter, Vec4(0, 1, 0, 1), back + 1);
    const struct
    {
        const char* name;
        physics::GeomPtr end0, end1;
        Vec4 expected;
    } rows[] = {
        {"end 1 beneath", red, green, Vec4(0, 1, 0, 1)},
        {"end 0 beneath", green, red, Vec4(0, 1, 0, 1)},
        {"the world beneath", red, World(), Vec4(0, 0, 1, 1)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto hinge = Join<app::HingeEntity>(32, row.end0, row.end1);
        // Halfway between the white disc behind the pin and the inner disc's rim.
        const Frame hinged = DrawChecked(*hinge, row.name);
        EXPECT_TRUE(Near(hinged, 32, 24 + 11, row.expected)) << hinged.Text(32, 35);
        m_scene.RemoveEntity(hinge);

        const auto fixJoint = Join<app::FixJointEntity>(24, row.end0, row.end1);
        const Frame fixed = DrawChecked(*fixJoint, row.name);
        EXPECT_TRUE(Near(fixed, 32, 24, row.expected)) << fixed.Text(32, 24);
        m_scene.RemoveEntity(fixJoint);
    }
}

// A running motor shows which way it turns, counter-clockwise for a positive speed, the sense
// reversed when end 1 lies beneath; a motor below 1e-7 in either sense brakes.
TEST_F(JointDrawTest, TheMotorPictureShowsTheTurnOrTheBrake)
{
    const float back = 1;
    const physics::GeomPtr lower = AddBox(kCenter, Vec4(1, 0, 0, 1), back);
    const physics::GeomPtr upper = AddBox(kCenter, Vec4(0, 1, 0, 1), back + 1);
    const struct
    {
        const char* name;
        float speed;
        bool swapped;
        app::HingeImage expected;
    } rows[] = {
        {"forward", 2, false, app::kHingeMotorCCW},
        {"backward", -2, false, app::kHingeMotorCW},
        {"forward, end 1 beneath", 2, true, app::kHingeMotorCW},
        {"backward, end 1 beneath", -2, true, app::kHingeMotorCCW},
        {"still", 0, false, app::kHingeMotorBrake},
        {"almost still", -5e-8f, false, app::kHingeMotorBrake},
    };
    const app::HingeImage turns[] = {app::kHingeMotorCW, app::kHingeMotorCCW,
                                     app::kHingeMotorBrake};
    for (const auto& row : rows)
    {
        const auto hinge =
            Join<app::HingeEntity>(16, row.swapped ? upper : lower, row.swapped ? lower : upper);
        hinge->m_motor = true;
        ASSERT_TRUE(hinge->m_hinge) << row.name;
        hinge->m_hinge->m_motorSpeed = row.speed;
        DrawChecked(*hinge, row.name);
        // Loading a picture binds it: every one is loaded before the binds are recorded.
        unsigned int ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = app::s_hingeTextures[turns[i]]->Get()->GetID();
        const BindRecorder binds;
        DrawChecked(*hinge, row.name);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(turns[i] == row.expected, BindRecorder::Bound(ids[i]))
                << row.name << ", picture " << turns[i];
        m_scene.RemoveEntity(hinge);
    }
}

// Without its image the marker shows the default texture, half-transparent white, and the
// loss is logged.
TEST_F(JointDrawTest, AMissingImageDrawsTheDefaultTexture)
{
    std::filesystem::remove(WorkDir() + "data/textures/fixjoint.png");
    const physics::GeomPtr lower = AddBox(kCenter, Vec4(1, 0, 0, 1), 1);
    const physics::GeomPtr upper = AddBox(kCenter, Vec4(0, 1, 0, 1), 2);
    const auto fixJoint = Join<app::FixJointEntity>(24, upper, lower);
    const Frame frame = DrawChecked(*fixJoint, "no image");
    EXPECT_TRUE(Near(frame, 32, 24, Vec4(0.5f, 0, 0, 1))) << frame.Text(32, 24);
    EXPECT_TRUE(m_log.Contains("Failed to find image \"fixjoint\""))
        << testing::PrintToString(m_log.Texts());
}

// Hidden joints and invisible ones issue no GL call.
TEST_F(JointDrawTest, HiddenOrInvisibleJointsDrawNothing)
{
    const physics::GeomPtr box = AddBox(kCenter, Vec4(1, 0, 0, 1), 1);
    const auto hinge = Join<app::HingeEntity>(16, box, World());
    const auto fixJoint = Join<app::FixJointEntity>(16, box, World());
    const util::SharedPtr<app::FixJointEntity> loose(new app::FixJointEntity(16));
    Vec4 white(1, 1, 1, 1), clear(1, 1, 1, 0);
    loose->SetColor(white);
    hinge->SetColor(clear);
    fixJoint->SetColor(clear);
    for (const app::EntityPtr& joint :
         {app::EntityPtr(hinge), app::EntityPtr(fixJoint), app::EntityPtr(loose)})
    {
        renderingtest::GLRecorder recorder(true);
        joint->Draw(app::EntityDrawInfo());
        EXPECT_TRUE(recorder.Calls().empty())
            << joint->GetReflectedName() << ": " << testing::PrintToString(recorder.Calls());
    }

    // While the simulation runs, joints show only when the GUI says so.
    hinge->SetColor(white);
    fixJoint->SetColor(white);
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    simulation.m_running = true;
    for (const bool shown : {false, true})
    {
        gui.FindVariable("drawHingesWhenRunning")->SetValue(script::ToObject(shown));
        for (const app::EntityPtr& joint : {app::EntityPtr(hinge), app::EntityPtr(fixJoint)})
        {
            renderingtest::GLRecorder recorder(true);
            joint->Draw(app::EntityDrawInfo());
            EXPECT_EQ(shown, !recorder.Calls().empty())
                << joint->GetReflectedName() << ", shown while running " << shown;
        }
    }
    gui.FindVariable("drawHingesWhenRunning")->ResetToDefault();
    simulation.m_running = false;
}

} // namespace
