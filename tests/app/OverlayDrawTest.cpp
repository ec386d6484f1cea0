#include <GL/glew.h>

#include "DrawFrame.h"
#include "SceneDrawFixture.h"
#include "app/App.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/ForceRenderingAttribs.h"
#include "app/scene/Group.h"
#include "app/scene/Overlays.h"
#include "app/scene/SceneDrawer.h"
#include "gui/LookAndFeel.h"
#include "physics/body/Body.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/Contact.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Image.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "script/Parser.h"
#include "support/FrameBuffer.h"
#include "support/GLWindow.h"
#include "util/Color.h"
#include "util/Hashers.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using apptest::Frame;
using math::Vec2;
using math::Vec4;
using renderingtest::GLRecorder;

const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

bool Near(int expected, int actual)
{
    return std::abs(expected - actual) <= 3;
}

// World (x, y) is the read-back pixel (x, y); black sky, lines and points 3 pixels wide, the
// scale switched off unless a test looks for it.
class OverlayDrawTest : public apptest::SceneDrawTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::TextureManager::GetInstance();
        rendering::ShaderManager::s_shadersOn = false;
        apptest::UseView(m_view, kWidth, kHeight);
        m_app.SetHovered(false);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        Set(m_app.GetBackground(), "skyColor", "[0, 0, 0, 1]");
        Set("drawScaleIndicator", "false");
    }
    void TearDown() override
    {
        for (const char* name : {"drawScaleIndicator", "drawSelectionOBB", "drawBodyCenters",
                                 "drawCollisions", "drawCables"})
            m_app.FindVariable(name)->ResetToDefault();
        m_app.GetBackground().FindVariable("skyColor")->ResetToDefault();
        Drawer().m_contacts.clear();
        for (const physics::BodyPtr& body : m_bodies)
            body->SetGeoms(physics::GeomSet());
        m_sim.Clear();
        // The scale's test draws into a wider area; a frame leaves depth writes off.
        apptest::UseView(m_view, kWidth, kHeight);
        glDepthMask(GL_TRUE);
        m_scene.GetCamera().Reset();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        rendering::ShaderManager::s_shadersOn = true;
    }

    // A body of one small box at the point, in the world.
    physics::BodyPtr AddBody(Vec2 position)
    {
        const physics::GeomPtr box(new physics::Box(Vec2(0.9f, 0.2f), position));
        const physics::BodyPtr body(new physics::Body());
        physics::GeomSet geoms;
        geoms.insert(box);
        body->SetGeoms(geoms);
        m_bodies.push_back(body);
        m_geoms.push_back(box);
        m_sim.AddBody(body);
        return body;
    }
    physics::GeomPtr GeomOf(const physics::BodyPtr& body) const
    {
        for (size_t i = 0; i < m_bodies.size(); ++i)
            if (m_bodies[i] == body)
                return m_geoms[i];
        return physics::GeomPtr();
    }

    // Three links 10 apart from the point on, pinned midway, as one cable in the world.
    physics::CablePtr AddCable(Vec2 start)
    {
        physics::AbstractBodyList bodies;
        std::vector<physics::GeomPtr> geoms;
        for (int i = 0; i < 3; ++i)
        {
            const physics::BodyPtr body = AddBody(start + Vec2(10.0f * float(i), 0));
            bodies.push_back(body);
            geoms.push_back(GeomOf(body));
        }
        physics::HingeList hinges;
        for (int i = 0; i < 2; ++i)
        {
            hinges.push_back(physics::HingePtr(
                new physics::Hinge(geoms[i], geoms[i + 1], start + Vec2(10.0f * float(i) + 5, 0))));
            m_sim.AddConstraint(hinges.back());
        }
        const physics::CablePtr cable(new physics::Cable(bodies, hinges));
        m_sim.AddCable(cable);
        return cable;
    }

    std::vector<physics::BodyPtr> m_bodies;
    std::vector<physics::GeomPtr> m_geoms;
};

// Ten screen centimetres of these many world units give a bar of a power of ten a tenth to a
// whole of them, L / px - lineWidth pixels between the ends' ticks, which add half a line
// each: the lit run along the bar is L / px. The bar ends 32 units from the lower right
// corner of an area wider than the window; a thumbnail has none.
TEST_F(OverlayDrawTest, TheScaleBarIsAPowerOfTenOfMetres)
{
    const int width = 128;
    const testsupport::FrameBuffer frameBuffer(width, kHeight);
    ASSERT_TRUE(frameBuffer.IsComplete());
    const struct
    {
        const char* name;
        float tenCentimetres;
        float length;
        const char* label;
    } rows[] = {
        {"half a unit", 0.5f, 0.1f, "0.1 m"},
        {"five units", 5, 1, "1 m"},
        {"fifty units", 50, 10, "10 m"},
    };
    Set("drawScaleIndicator", "true");
    for (const auto& row : rows)
    {
        const float zoom = 86 / 2.54f / (row.tenCentimetres / 10);
        apptest::UseView(m_view, width, kHeight, zoom);
        const float cm = m_app.GetCentimeter();
        EXPECT_FLOAT_EQ(row.length, app::GetScaleBarLength(cm)) << row.name;
        EXPECT_EQ(row.label, app::GetScaleBarLabel(app::GetScaleBarLength(cm))) << row.name;
        for (const bool thumbnail : {false, true})
        {
            Drawer().Draw(thumbnail);
            std::vector<unsigned char> pixels(size_t(width) * kHeight * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            // The bar's row, 32 units above the bottom.
            int lit = 0, right = -1;
            for (int x = 0; x < width; ++x)
                if (pixels[(size_t(32) * width + x) * 4] > 128)
                {
                    ++lit;
                    right = x;
                }
            if (thumbnail)
            {
                EXPECT_EQ(0, lit) << row.name << ", thumbnail";
                continue;
            }
            EXPECT_NEAR(row.length * zoom, lit, 2) << row.name;
            EXPECT_NEAR(width - 32, right, 2) << row.name;
        }
    }
}

// Only what moves gets a line of five steps' motion in green and a light green point.
TEST_F(OverlayDrawTest, TheBodyLayerShowsMovingBodiesOnly)
{
    Set("drawBodyCenters", "true");
    const physics::BodyPtr still = AddBody(Vec2(10, 10));
    still->m_static = true;
    const physics::BodyPtr immovable = AddBody(Vec2(10, 24));
    immovable->m_massInv = 0;
    const physics::BodyPtr moving = AddBody(Vec2(10, 38));
    for (const physics::BodyPtr& body : {still, immovable, moving})
        body->m_vel = Vec2(200, 0);
    // 200 units a second for 5 steps of 0.01 s.
    ASSERT_FLOAT_EQ(0.05f, app::GetVelocityLineTime());
    Drawer().Draw(false);
    const Frame frame = Frame::Read();
    const struct
    {
        const char* name;
        int x, y;
        int rgb[3];
    } rows[] = {
        {"the moving body's point, over its line", 10, 38, {92, 242, 92}},
        {"its line", 16, 38, {0, 128, 0}},
        {"past the line's end", 23, 38, {0, 0, 0}},
        {"the static body", 10, 10, {0, 0, 0}},
        {"the static body's line", 16, 10, {0, 0, 0}},
        {"the body of no inverse mass", 10, 24, {0, 0, 0}},
        {"its line", 16, 24, {0, 0, 0}},
    };
    for (const auto& row : rows)
    {
        const unsigned char* p = frame.At(row.x, row.y);
        EXPECT_TRUE(Near(row.rgb[0], p[0]) && Near(row.rgb[1], p[1]) && Near(row.rgb[2], p[2]))
            << row.name << ": " << frame.Text(row.x, row.y);
    }
}

// The point of a contact is white while it is younger than half a simulated second, then red;
// the clear starts the time again.
TEST_F(OverlayDrawTest, AContactsPointShowsItsAge)
{
    Set("drawCollisions", "true");
    const physics::BodyPtr a = AddBody(Vec2(20, 24)), b = AddBody(Vec2(44, 24));
    const struct
    {
        const char* name;
        bool clear;
        double now;
        double start;
        bool white;
    } rows[] = {
        {"fresh", false, 10, 9.8, true},
        {"older than half a second", false, 10, 9.4, false},
        {"made at 0, late in the run", false, 10, 0, false},
        {"made at 0 after a clear", true, 10, 0, true},
    };
    for (const auto& row : rows)
    {
        m_sim.m_time = row.now;
        if (row.clear)
            m_sim.Clear();
        const physics::ContactPtr contact(new physics::Contact(
            a.Get(), GeomOf(a).Get(), b.Get(), GeomOf(b).Get(), 0, Vec2(32, 24), Vec2(1, 0), 0));
        contact->m_startTime = row.start;
        Drawer().m_contacts = {contact};
        Drawer().Draw(false);
        const Frame frame = Frame::Read();
        EXPECT_EQ(row.white ? "255 255 255" : "255 0 0", frame.Text(32, 24)) << row.name;
    }
}

// An idle cable (no pull in the last step) is left out and the next is drawn all the same, in
// the colour its address gives it.
TEST_F(OverlayDrawTest, EveryCableThatPulledIsDrawnInItsOwnColour)
{
    Set("drawCables", "true");
    const physics::CablePtr idle = AddCable(Vec2(12, 12));
    const physics::CablePtr pulling = AddCable(Vec2(12, 36));
    ASSERT_EQ(2u, m_sim.GetCables().size());
    pulling->m_lineAccImpulse = 1;
    pulling->m_lineActive = false;
    util::Random random(util::DefaultHasher()(pulling.Get()));
    const math::Vec3 color = util::RandomColor(random);
    std::string first;
    for (int frameIndex = 0; frameIndex < 2; ++frameIndex)
    {
        Drawer().Draw(false);
        const Frame frame = Frame::Read();
        // Half the colour over the black sky, on the strip between the hinges.
        const unsigned char* p = frame.At(20, 36);
        EXPECT_TRUE(Near(int(color.x * 127.5f), p[0]) && Near(int(color.y * 127.5f), p[1]) &&
                    Near(int(color.z * 127.5f), p[2]))
            << "frame " << frameIndex << ": " << frame.Text(20, 36);
        EXPECT_EQ("0 0 0", frame.Text(20, 12)) << "the idle cable, frame " << frameIndex;
        if (frameIndex == 0)
            first = frame.Text(20, 36);
        else
            EXPECT_EQ(first, frame.Text(20, 36)) << "the same colour again";
    }
}

// The box of the selection in translucent blue, where it has an area.
TEST_F(OverlayDrawTest, TheSelectionBoxNeedsAnArea)
{
    Set("drawSelectionOBB", "true");
    const struct
    {
        const char* name;
        std::vector<Vec2> points;
        const char* inside;
    } rows[] = {
        {"empty", {}, "0 0 0"},
        {"a single point", {Vec2(24, 20)}, "0 0 0"},
        {"three points", {Vec2(12, 10), Vec2(52, 10), Vec2(12, 38)}, "0 0 128"},
    };
    for (const auto& row : rows)
    {
        m_scene.m_selection->m_particles.clear();
        for (const Vec2& point : row.points)
            m_scene.m_selection->AddParticle(
                physics::ParticlePtr(new physics::Particle(point, Vec2(0, 0))));
        Drawer().Draw(false);
        const std::string inside = Frame::Read().Text(24, 20);
        EXPECT_TRUE(inside == row.inside || (row.inside[4] == '1' && inside == "0 0 127"))
            << row.name << ": " << inside;
    }
}

// Records of one pair: a point, a force and a friction each.
app::ContactInfo Record(Vec2 point, Vec2 force, float friction = 0.5f)
{
    return app::ContactInfo{point, Vec2(0, 1), Vec2(-1, 0), force, friction};
}

TEST(CombineContactsTest, NearbyContactsOfEqualFrictionBecomeOne)
{
    const struct
    {
        const char* name;
        app::ContactInfo a, b;
        size_t count;
        Vec2 force;
        Vec2 point;
    } rows[] = {
        {"close, equal friction", Record(Vec2(0, 0), Vec2(0, 3)), Record(Vec2(0.3f, 0), Vec2(0, 1)),
         1, Vec2(0, 4), Vec2(0.075f, 0)},
        {"close, no force at all", Record(Vec2(0, 0), Vec2(0, 0)),
         Record(Vec2(0.3f, 0), Vec2(0, 0)), 2, Vec2(0, 0), Vec2(0, 0)},
        {"close, other friction", Record(Vec2(0, 0), Vec2(0, 3)),
         Record(Vec2(0.3f, 0), Vec2(0, 1), 0.7f), 2, Vec2(0, 3), Vec2(0, 0)},
        {"too far apart", Record(Vec2(0, 0), Vec2(0, 3)), Record(Vec2(0.5f, 0), Vec2(0, 1)), 2,
         Vec2(0, 3), Vec2(0, 0)},
    };
    for (const auto& row : rows)
    {
        app::ContactInfoList contacts;
        contacts.push_back(row.a);
        contacts.push_back(row.b);
        app::CombineContacts(contacts, 0.4f);
        ASSERT_EQ(row.count, contacts.size()) << row.name;
        EXPECT_NEAR(row.force.y, contacts[0].force.y, 1e-6f) << row.name;
        EXPECT_NEAR(row.point.x, contacts[0].point.x, 1e-6f) << row.name;
        EXPECT_EQ(Vec2(0, 1), contacts[0].normal) << row.name;
        EXPECT_EQ(Vec2(-1, 0), contacts[0].tangent) << row.name;
    }
}

// Three records within reach of each other become one, the last taking the merged one's place.
TEST(CombineContactsTest, AMergedRecordTakesInTheNextToo)
{
    app::ContactInfoList contacts;
    for (const float x : {0.0f, 0.1f, 0.2f})
        contacts.push_back(Record(Vec2(x, 0), Vec2(0, 1)));
    contacts.push_back(Record(Vec2(5, 0), Vec2(0, 1)));
    app::CombineContacts(contacts, 0.4f);
    ASSERT_EQ(2u, contacts.size());
    EXPECT_NEAR(3, contacts[0].force.y, 1e-6f);
    EXPECT_NEAR(0.1f, contacts[0].point.x, 1e-6f);
    EXPECT_EQ(Vec2(5, 0), contacts[1].point);
}

TEST(ArrowLabelTest, TheFlagsChooseTheLabel)
{
    const struct
    {
        bool drawName, drawValue;
        const char* label;
    } rows[] = {
        {false, false, ""},
        {true, false, "name"},
        {false, true, "1.25 N"},
        {true, true, "name = 1.25 N"},
    };
    for (const auto& row : rows)
    {
        app::ArrowStyle style(gui::LookAndFeel::GetInstance()->GetTextStyle());
        style.drawName = row.drawName;
        style.drawValue = row.drawValue;
        EXPECT_EQ(row.label, app::GetArrowLabel(style, Vec2(0.75f, -1), "name", "N"))
            << "name " << row.drawName << ", value " << row.drawValue;
    }
}

// From the start up to the neck the texture's shaft, above it the head: along y, 10 long, 4
// wide, the neck 0.4 x 0.46 of the length below the tip.
TEST(ArrowStripTest, TheNeckSplitsTheTextureAt046)
{
    GLRecorder recorder;
    app::DrawArrowStrip(Vec2(0, 0), Vec2(0, 10));
    const std::vector<std::string> expected = {
        "Begin " + std::to_string(GL_TRIANGLE_STRIP),
        "TexCoord2f 0 0",
        "Vertex2f -2 0",
        "TexCoord2f 1 0",
        "Vertex2f 2 0",
        "TexCoord2f 0 0.46",
        "Vertex2f -2 " + GLRecorder::Number(10 - 0.4f * 10 * 0.46f),
        "TexCoord2f 1 0.46",
        "Vertex2f 2 " + GLRecorder::Number(10 - 0.4f * 10 * 0.46f),
        "TexCoord2f 0 1",
        "Vertex2f -2 10",
        "TexCoord2f 1 1",
        "Vertex2f 2 10",
        "End",
    };
    EXPECT_EQ(expected, recorder.Calls());
}

// An arrow picture as the arrows expect it: a narrow shaft up to v = 0.46, a head above it
// that narrows to its tip; white, nearest texels.
rendering::TextureProxy MakeArrowTexture()
{
    return rendering::TextureProxy(new util::Mentor<rendering::Texture>(
        []
        {
            const int side = 32;
            const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(side, side));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    const float u = (float(x) + 0.5f) / side, v = (float(y) + 0.5f) / side;
                    const float halfWidth = v < 0.46f ? 0.15f : (1 - v) / 0.54f * 0.5f;
                    const unsigned char a = std::fabs(u - 0.5f) < halfWidth ? 255 : 0;
                    image->GetPixels()(size_t(x), size_t(y)) =
                        rendering::ImageRGBA32::Pixel(255, 255, 255, a);
                }
            const rendering::Texture::ImageType type{GL_RGBA, false,
                                                     rendering::Texture::Sampling{1, 1, 0, 0, 0}};
            return new rendering::Texture(image, type);
        }));
}

// An arrow 40 long and 16 wide up from (32, 4): its shaft narrow, its head wide from the neck
// at 36.6 on; a shorter one than the style's least draws nothing.
TEST_F(OverlayDrawTest, AnArrowShowsTheShaftThenTheHead)
{
    app::ArrowStyle style(gui::LookAndFeel::GetInstance()->GetTextStyle());
    style.texture = MakeArrowTexture();
    style.minSquaredLength = 100;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // World y upward in pixels, as the drawer's frame has it.
    m_window.UseGUIProjection();
    glTranslatef(0, kHeight, 0);
    glScalef(1, -1, 1);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        GLRecorder recorder(true);
        app::DrawArrow(style, Vec2(32, 4), Vec2(0, 9), "F", "N");
        EXPECT_TRUE(recorder.Calls().empty()) << "below the least length";
        app::DrawArrow(style, Vec2(32, 4), Vec2(0, 40), "F", "N");
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    const Frame frame = Frame::Read();
    const struct
    {
        const char* name;
        int x, y;
        bool lit;
    } rows[] = {
        {"the shaft's middle", 32, 20, true},     {"beside the shaft", 26, 20, false},
        {"the head near the neck", 28, 38, true}, {"beside the head", 20, 38, false},
        {"the head's middle", 32, 40, true},      {"past the tip", 32, 46, false},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(Near(row.lit ? 166 : 0, frame.Red(row.x, row.y)))
            << row.name << ": " << frame.Text(row.x, row.y);
}

// The normal arrows of one pair, each strip's tip read off its recorded vertices: two contacts
// closer than 0.4 screen centimetres become one arrow, two farther apart stay two; either
// order of the bodies points them up, away from the floor.
TEST_F(OverlayDrawTest, ContactArrowsCombineNearbyContactsAndPointUp)
{
    const physics::BodyPtr a = AddBody(Vec2(20, 4)), b = AddBody(Vec2(20, 16));
    app::ArrowStyle style(gui::LookAndFeel::GetInstance()->GetTextStyle());
    style.minSquaredLength = 1e-6f;
    style.scale = 0.01f;
    const app::ForceRenderingAttribs& forces = m_app.GetForces();
    ASSERT_GT(0.4f * m_app.GetCentimeter(), 5);
    ASSERT_LT(0.4f * m_app.GetCentimeter(), 30);
    const struct
    {
        const char* name;
        bool swapped;
        float secondX;
        size_t arrows;
    } rows[] = {
        {"close", false, 25, 1},
        {"close, the bodies the other way round", true, 25, 1},
        {"far apart", false, 50, 2},
    };
    for (const auto& row : rows)
    {
        std::vector<physics::ContactPtr> contacts;
        for (const float x : {20.0f, row.secondX})
        {
            const physics::BodyPtr& first = row.swapped ? b : a;
            const physics::BodyPtr& second = row.swapped ? a : b;
            const Vec2 normal = row.swapped ? Vec2(0, -1) : Vec2(0, 1);
            contacts.push_back(physics::ContactPtr(
                new physics::Contact(first.Get(), GeomOf(first).Get(), second.Get(),
                                     GeomOf(second).Get(), 0, Vec2(x, 10), normal, 0)));
            contacts.back()->m_accNormalImpulse = 0.01f;
            contacts.back()->m_accTangentImpulse = 0;
            contacts.back()->m_friction = 0.5f;
        }
        GLRecorder recorder;
        Drawer().DrawContactArrows(contacts, forces, style);
        std::vector<std::string> tips;
        const std::vector<std::string>& calls = recorder.Calls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == "Begin " + std::to_string(GL_TRIANGLE_STRIP))
                tips.push_back(calls[i + 10]);
        ASSERT_EQ(row.arrows, tips.size()) << row.name;
        // 1 N a contact (0.01 Ns in 0.01 s) for every arrow, 0.01 units a newton.
        const float y = 10 + 0.01f * float(3 - row.arrows);
        for (const std::string& tip : tips)
            EXPECT_NE(std::string::npos, tip.find(" " + GLRecorder::Number(y)))
                << row.name << ": " << tip;
    }
}

// The sum of every shape's pull, unless the point lies inside a shape or near a plane,
// wherever in the list that one comes.
TEST(SumAttractionForcesTest, NoPullInsideAShapeOrNearAPlane)
{
    const physics::GeomPtr left(new physics::Circle(1, Vec2(-5, 0)));
    const physics::GeomPtr right(new physics::Circle(1, Vec2(5, 0)));
    left->SetAttraction(1);
    right->SetAttraction(2);
    const physics::GeomPtr floor(new physics::Plane(math::Vec3(0, 1, 0)));
    const Vec2 above(1, 3);
    const Vec2 sum = left->AttractionForce(above) + right->AttractionForce(above) +
                     floor->AttractionForce(above);
    ASSERT_GT(sum.Length(), 0);
    const struct
    {
        const char* name;
        Vec2 point;
        float radius;
        Vec2 expected;
    } rows[] = {
        {"above the floor", above, 2, sum},
        {"within the radius of the floor", above, 4, Vec2(0, 0)},
        {"inside the right circle", Vec2(5, 0.5f), 0.1f, Vec2(0, 0)},
    };
    for (const auto& row : rows)
    {
        const Vec2 force = app::SumAttractionForces({left, right, floor}, row.point, row.radius);
        EXPECT_NEAR(row.expected.x, force.x, 1e-6f) << row.name;
        EXPECT_NEAR(row.expected.y, force.y, 1e-6f) << row.name;
    }
}

} // namespace
