/*
 * Draws polygons and planes into a real window and checks the pixels, the GL calls and the GL
 * state they leave. A polygon goes by the stencil until its mesh's maps are built, then by a
 * shader or, with shaders off, the alpha test. The fixture maps one world unit to one pixel, so
 * outlines can be compared directly with the frame that is read back. Recording or replacing
 * entries of the GL function table shows which method ran and which uniforms it set. Borders,
 * fitted textures, the bare shape and the debug overlays have tests of their own.
 */
#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"

#include "app/App.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "geom/Intersection.h"
#include "physics/mesh/PolygonManager.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "script/TypedAttributes.h"
#include "support/Contours.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using app::PlaneEntity;
using app::PolyEntity;
using app::PolyEntityPtr;
using math::Vec2;
using math::Vec4;
using rendering::ShaderManager;
using testsupport::Contour;
using util::String;

using apptest::Frame;

// The tests also use literal pixels, such as row 24 as the middle of the window, and these must
// follow if the frame size changes.
const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// The outline with two holes that every method draws.
geom::SurfaceList TwoHoles()
{
    // The outline runs counter-clockwise and the holes clockwise, with y upwards. All corners lie
    // on whole pixels, and the gaps are several pixels wide, so plenty of pixels remain on both
    // sides of each edge.
    return {Contour({{8, 6}, {56, 6}, {56, 42}, {8, 42}}),
            Contour({{14, 12}, {14, 36}, {26, 36}, {26, 12}}),
            Contour({{32, 12}, {32, 22}, {50, 22}, {50, 12}})};
}

// The distance from p to the nearest edge of the outline.
float EdgeDistance(const geom::SurfaceList& surfaces, const Vec2& p)
{
    // For each edge, p is projected onto the line and t is clamped to the segment. For p = (20,
    // 24) and the edge from (14, 12) to (14, 36), t = (12 * 24) / 576 = 0.5, the nearest point is
    // (14, 24) and the distance 6. A repeated corner would make an edge of length 0 and a division
    // by 0.
    float best = INFINITY;
    for (const math::Vec2List& contour : surfaces)
        for (size_t i = 0; i < contour.size(); ++i)
        {
            const Vec2& a = contour[i];
            // The modulo joins the last corner to the first, so contours are listed without
            // repeating their start.
            const Vec2& b = contour[(i + 1) % contour.size()];
            const Vec2 ab = b - a;
            const float t = std::clamp(math::Dot(p - a, ab) / ab.SqrLength(), 0.0f, 1.0f);
            best = std::min(best, (a + t * ab - p).Length());
        }
    return best;
}

// Drawing in world units of one pixel from the lower-left corner, as the scene's camera sees
// it, with a stencil and a depth buffer, black behind, in a work directory that holds the
// program's shaders.
class PolyDrawTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the shaders and pictures go into the work directory
        // it sets up.
        TextureWorkDirTest::SetUp();
        // Everything below needs the window's GL context, so a failure to open ends the setup
        // here.
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        GLint stencilBits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        ASSERT_GT(stencilBits, 0) << "the stencil method needs a stencil buffer";
        rendering::SetGLLoaded();
        // GL programs belong to a context. Dropping the shader manager keeps one from an earlier
        // test's window from being used in this one.
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        apptest::InstallShaders({"line", "polygon", "polygonTextured", "plane", "planeTextured"});
        // The camera and the fixed-function projection must agree on one unit per pixel, or
        // programs and plain GL would draw the same shape in different places.
        m_view.MapWorldToPixels(kWidth, kHeight);
        m_window.UsePixelProjection();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Clear();
    }
    void TearDown() override
    {
        // The window is a member and still open here, so GL calls remain possible. The flags and
        // the polygon manager's contents are process-wide and would otherwise carry over into the
        // next test.
        glDisable(GL_BLEND);
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        rendering::g_textureSettings.hqPolygons = false;
        physics::PolygonManager::GetInstance()->Flush();
        TextureWorkDirTest::TearDown();
    }

    // Clears depth and stencil along with the colour: several cases draw into the same window, and
    // marks left in the stencil by one would alter the fill of the next.
    static void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClearDepth(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // Red, without a border unless asked; the maps built when asked.
    static PolyEntityPtr MakePolygon(const geom::SurfaceList& surfaces, bool mapsBuilt)
    {
        // The mesh may be stored shifted; MakePolygonMesh reports the shift, and the polygon is
        // placed by it, so the corners appear at the coordinates the test gave.
        Vec2 offset;
        const physics::PolygonMeshPtr mesh =
            physics::MakePolygonMesh(surfaces, physics::PolygonMesh::LAZY_MAPS, &offset);
        // With LAZY_MAPS the mesh starts without its maps, and this call is what moves a polygon
        // from the stencil method to the others.
        if (mapsBuilt)
            mesh->CalculateMaps();
        const PolyEntityPtr entity(
            new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
        entity->FindVariable("drawBorder")->SetValue(script::ToObject(false));
        Vec4 red(1, 0, 0, 1);
        entity->SetColor(red);
        return entity;
    }

    // A pixel size of 1 matches the projection set up by the fixture.
    static app::EntityDrawInfo Info(bool shaders)
    {
        app::EntityDrawInfo info;
        info.pixelSize = 1;
        info.useShaders = shaders;
        return info;
    }

    // The name of the call that tells the method: the stencil, the alpha test or a program.
    static std::vector<std::string> CallNames(const std::function<void()>& draw)
    {
        // The recorder lives only for this call, so just the calls made by draw() are listed. Each
        // record is a name followed by its arguments; cutting at the first space leaves the name,
        // and a record without a space is kept whole.
        renderingtest::GLRecorder recorder(true);
        draw();
        std::vector<std::string> names;
        for (const std::string& call : recorder.Calls())
            names.push_back(call.substr(0, call.find(' ')));
        return names;
    }
    // Compares whole names, so a longer name that merely begins the same does not count.
    static bool Has(const std::vector<std::string>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    testsupport::GLWindow m_window;
    testsupport::CameraView m_view;
    testsupport::LogCapture m_log;
};

// Each method fills what the even-odd rule fills, holes empty, away from the edge pixels.
TEST_F(PolyDrawTest, EveryMethodMatchesTheEvenOddMask)
{
    // The telltale is a GL call that gives the chosen method away, since the pixels alone should
    // look alike for all three.
    struct Case
    {
        const char* name;
        bool shaders;
        bool mapsBuilt;
        const char* telltale;
    };
    // In the first case shaders are on and yet the stencil is expected: without the maps there is
    // no distance texture for a program to read.
    const Case cases[] = {
        {"stencil, no maps yet, shaders on", true, false, "StencilFunc"},
        {"alpha test, shaders off", false, true, "AlphaFunc"},
        {"shader", true, true, "UseProgramObjectARB"},
    };
    const geom::SurfaceList surfaces = TwoHoles();
    for (const Case& c : cases)
    {
        Clear();
        const PolyEntityPtr entity = MakePolygon(surfaces, c.mapsBuilt);
        const std::vector<std::string> names = CallNames([&] { entity->Draw(Info(c.shaders)); });
        EXPECT_TRUE(Has(names, c.telltale)) << c.name;
        // Drawing must not build the maps on the side, or the first case would turn into another
        // one on the next frame.
        EXPECT_EQ(c.mapsBuilt, entity->GetPolygon()->GetMesh()->MapsCalculated())
            << c.name << ": drawing never builds the maps";
        const Frame frame = Frame::Read();
        int compared = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // Pixels are judged at their centres, half a unit from the corner that x and y
                // name.
                const Vec2 centre(x + 0.5f, y + 0.5f);
                // Smoothing at the edges differs between the methods, so pixels this close to an
                // edge are not compared.
                if (EdgeDistance(surfaces, centre) < 1.5f)
                    continue;
                ++compared;
                // The centre (20.5, 24.5) lies in the outline and in the first hole, so it counts
                // as outside and must be black; (30.5, 30.5) lies between the holes and must be
                // red.
                const bool inside = geom::PointInSurface(surfaces, centre) == 1;
                const int red = frame.Red(x, y);
                ASSERT_TRUE(inside ? red >= 250 : red <= 5)
                    << c.name << ": pixel (" << x << ", " << y << ") red " << red;
            }
        // Guards against a skip rule or an outline that leaves next to nothing to compare, which
        // would let the test pass without saying much.
        EXPECT_GT(compared, 1000) << c.name;
    }
}

// A border wider than the distance texture can tell stops at 127/256 of its range: the
// band along the outline has that width, the rest is the fill colour.
TEST_F(PolyDrawTest, AWideBorderStopsAtItsLimit)
{
    // Set before the meshes are made and their maps built; TearDown switches it off again.
    rendering::g_textureSettings.hqPolygons = true;
    app::App::GetInstance()->FindVariable("borderWidth")->SetValue(script::ToObject(100.0f));
    struct Case
    {
        const char* name;
        bool shaders;
    };
    const Case cases[] = {{"alpha test", false}, {"shader", true}};
    // Row 24 runs through the middle of the square, far from its lower and upper edges, and x = 32
    // is the middle of that row.
    const geom::SurfaceList square = {Contour({{4, 4}, {60, 4}, {60, 44}, {4, 44}})};
    for (const Case& c : cases)
    {
        Clear();
        const PolyEntityPtr entity = MakePolygon(square, true);
        entity->FindVariable("drawBorder")->SetValue(script::ToObject(true));
        entity->Draw(Info(c.shaders));
        const physics::PolygonMesh& mesh = *entity->GetPolygon()->GetMesh();
        // The width the border is expected to stop at, in world units and so in pixels: a range of
        // 16 would give 16 * 127 / 256, about 7.9.
        const float limit = mesh.GetDistanceRange() * 127 / 256;
        ASSERT_LT(limit, 15) << "the band must leave an inside";
        // Makes sure that the width asked for really exceeds the limit; otherwise the band would
        // show the setting and not the clamp.
        ASSERT_LT(limit, app::GeomEntity::GetBorderWidth()) << c.name;
        const Frame frame = Frame::Read();
        int band = 0;
        // Walks inwards from the left edge until the fill begins at red 200. Pixels above 100 on
        // the way count as border; darker ones at the edge do not. Stopping before 32 keeps the
        // walk in the left half.
        for (int x = 4; x < 32 && frame.Red(x, 24) < 200; ++x)
            band += frame.Red(x, 24) > 100;
        // The tolerance allows for a partly covered pixel at either end of the band.
        EXPECT_NEAR(limit, band, 1.5) << c.name;
        EXPECT_GE(frame.Red(32, 24), 250) << c.name << ": the fill inside the band";
    }
    // The border width belongs to the App and not to the fixture, so TearDown does not reset it
    // and it has to be put back here.
    app::App::GetInstance()->FindVariable("borderWidth")->SetValue(script::ToObject(0.1f));
}

// The ground line through the middle of the window fills exactly its lower half, with the
// shader and without.
TEST_F(PolyDrawTest, TheGroundFillsTheLowerHalf)
{
    for (const bool shaders : {false, true})
    {
        Clear();
        // The plane is y - 24 = 0 with its normal upwards, and the ground is what lies below it:
        // rows 0 to 23 are filled, row 24 is not.
        const util::SharedPtr<PlaneEntity> ground(new PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, -24)))));
        ground->FindVariable("drawBorder")->SetValue(script::ToObject(false));
        Vec4 red(1, 0, 0, 1);
        ground->SetColor(red);
        const std::vector<std::string> names = CallNames([&] { ground->Draw(Info(shaders)); });
        EXPECT_EQ(shaders, Has(names, "UseProgramObjectARB"));
        const Frame frame = Frame::Read();
        // No tolerance and no skipped pixels here: the line runs along a pixel boundary, so no
        // pixel is partly covered.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(y < 24 ? 255 : 0, frame.Red(x, y))
                    << (shaders ? "shader" : "plain GL") << ": pixel (" << x << ", " << y << ")";
    }
}

// A plane of colour alpha 0 without a border draws nothing and sets no uniform.
TEST_F(PolyDrawTest, AnInvisiblePlaneSetsNoUniform)
{
    const util::SharedPtr<PlaneEntity> plane(new PlaneEntity(
        util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, -24)))));
    plane->FindVariable("drawBorder")->SetValue(script::ToObject(false));
    Vec4 clear(1, 0, 0, 0);
    plane->SetColor(clear);
    // Searching for a part of the name catches the setters of every uniform type; the absence of
    // Begin shows that no geometry was sent either.
    for (const std::string& name : CallNames([&] { plane->Draw(Info(true)); }))
        EXPECT_TRUE(name.find("Uniform") == std::string::npos && name != "Begin") << name;
}

// The GL state a draw finds is the one it leaves: enables, blending, matrices, bindings, the
// program, the colour and the renderer's cache of it.
TEST_F(PolyDrawTest, EveryDrawLeavesTheGLStateAsItFoundIt)
{
    // Every value by name, so that a difference names what was left changed.
    using State = std::vector<std::pair<std::string, float>>;
    // Reads in a fixed order with a fixed number of entries, so that two results can be compared
    // index by index.
    const auto read = []
    {
        State s;
        const std::pair<const char*, GLenum> caps[] = {{"blend", GL_BLEND},
                                                       {"depth test", GL_DEPTH_TEST},
                                                       {"stencil test", GL_STENCIL_TEST},
                                                       {"alpha test", GL_ALPHA_TEST},
                                                       {"texture 2D", GL_TEXTURE_2D}};
        for (const auto& cap : caps)
            s.emplace_back(cap.first, float(glIsEnabled(cap.second)));
        const std::pair<const char*, GLenum> integers[] = {
            {"blend source", GL_BLEND_SRC},
            {"blend destination", GL_BLEND_DST},
            {"bound texture", GL_TEXTURE_BINDING_2D},
            {"active unit", GL_ACTIVE_TEXTURE_ARB},
            {"program", GL_CURRENT_PROGRAM},
            {"matrix mode", GL_MATRIX_MODE},
            {"stencil function", GL_STENCIL_FUNC},
            {"depth mask", GL_DEPTH_WRITEMASK},
            {"alpha function", GL_ALPHA_TEST_FUNC},
            {"model-view depth", GL_MODELVIEW_STACK_DEPTH},
            {"texture environment", GL_TEXTURE_ENV_MODE}};
        for (const auto& name : integers)
        {
            GLint value = 0;
            // The texture environment belongs to the texture unit and is read with glGetTexEnviv
            // instead of glGetIntegerv.
            if (name.second == GL_TEXTURE_ENV_MODE)
                glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
            else
                glGetIntegerv(name.second, &value);
            s.emplace_back(name.first, float(value));
        }
        // Enables and bindings are kept per unit, so unit 1 must be made active to be read. This
        // has to come after the active unit was recorded above, and it leaves unit 0 active
        // whatever the draw had left.
        glActiveTextureARB(GL_TEXTURE1_ARB);
        s.emplace_back("unit 1 texture 2D", float(glIsEnabled(GL_TEXTURE_2D)));
        GLint unit1 = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit1);
        s.emplace_back("unit 1 bound texture", float(unit1));
        glActiveTextureARB(GL_TEXTURE0_ARB);
        // Large enough for a matrix; the colour uses the first four values only.
        float values[16];
        glGetFloatv(GL_CURRENT_COLOR, values);
        for (int i = 0; i < 4; ++i)
            s.emplace_back("colour " + std::to_string(i), values[i]);
        // The renderer remembers the colour it set last. If a draw changed GL's colour behind its
        // back, a later SetColor could wrongly find nothing to do, so the cache is compared as
        // well.
        const Vec4 cached = rendering::Renderer::GetInstance()->GetColor();
        for (int i = 0; i < 4; ++i)
            s.emplace_back("cached colour " + std::to_string(i), (&cached.x)[i]);
        glGetFloatv(GL_MODELVIEW_MATRIX, values);
        for (int i = 0; i < 16; ++i)
            s.emplace_back("model-view " + std::to_string(i), values[i]);
        glGetFloatv(GL_TEXTURE_MATRIX, values);
        for (int i = 0; i < 16; ++i)
            s.emplace_back("texture matrix " + std::to_string(i), values[i]);
        return s;
    };
    // Texture and selection together take the plane through its texture and border paths, the ones
    // that touch the most state.
    const auto texturedPlane = [this]
    {
        WritePicture("data/textures/stripes.png", 4, 4, 7);
        const util::SharedPtr<PlaneEntity> plane(new PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, -24)))));
        plane->FindVariable("texture")->SetValue(script::ToObject(String("stripes.png")));
        plane->m_selected = true;
        return plane;
    };
    struct Case
    {
        const char* name;
        // A function, so that each entity is made inside the loop with the fixture's context
        // ready.
        std::function<app::EntityPtr()> make;
        bool shaders;
    };
    const Case cases[] = {
        {"polygon by stencil", [] { return MakePolygon(TwoHoles(), false); }, true},
        {"polygon by alpha test", [] { return MakePolygon(TwoHoles(), true); }, false},
        {"polygon by shader", [] { return MakePolygon(TwoHoles(), true); }, true},
        {"bordered polygon by alpha test",
         []
         {
             // MakePolygon switches the border off, but a selected entity gets one all the same.
             const PolyEntityPtr p = MakePolygon(TwoHoles(), true);
             p->m_selected = true;
             return p;
         },
         false},
        {"plane by shader", texturedPlane, true},
        {"plane by plain GL", texturedPlane, false},
    };
    for (const Case& c : cases)
    {
        // Made before the first reading, so whatever construction does to GL is not charged to the
        // draw.
        const app::EntityPtr entity = c.make();
        // Differs from the blending the fixture sets up. A draw that put the usual function back,
        // instead of the one it found, would be noticed.
        glBlendFunc(GL_ONE, GL_ZERO);
        // The cache and GL agree before, as in a frame.
        rendering::Renderer::GetInstance()->SetColor(Vec4(0.25f, 0.5f, 0.75f, 1));
        glColor4f(0.25f, 0.5f, 0.75f, 1);
        const State before = read();
        entity->Draw(Info(c.shaders));
        const State after = read();
        // Every difference is reported by name rather than stopping at the first, so one run shows
        // all that a draw left changed.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(before[i].second, after[i].second) << c.name << ": " << before[i].first;
        // Back to the fixture's blending before the next entity is made.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
}

// The integer uniforms a draw sets, by name: each lookup by name comes right before its set.
class IntUniforms
{
public:
    IntUniforms()
    {
        // The table is copied before its entries are replaced; copied later, s_real would hold the
        // replacements and they would call themselves without end.
        s_real = rendering::GL();
        s_values.clear();
        // The table holds plain function pointers, so the replacements cannot capture anything and
        // keep their state in static members. Only one object of this class may therefore be in
        // use at a time.
        rendering::GL().GetUniformLocationARB = [](unsigned int program, const char* name)
        {
            s_name = name;
            return s_real.GetUniformLocationARB(program, name);
        };
        rendering::GL().Uniform1iARB = [](int location, int value)
        {
            // A location is just a number, so the value is filed under the name looked up last.
            // This holds as long as each set follows its own lookup; cached locations would file
            // values under the wrong name.
            s_values[s_name] = value;
            s_real.Uniform1iARB(location, value);
        };
    }
    // Gives -1 for a uniform that was not set, a value no case expects, so a missing set fails
    // instead of passing for 0.
    int Get(const std::string& name) const
    {
        const auto it = s_values.find(name);
        return it == s_values.end() ? -1 : it->second;
    }

private:
    // Being a member, it is constructed before the constructor's body changes the table and
    // destroyed with this object.
    renderingtest::ScopedGLTable m_table;
    static inline rendering::GLFunctions s_real;
    static inline std::string s_name;
    static inline std::map<std::string, int> s_values;
};

// "TexturedBorder" is false only for a drawn border with a texture that has transparent
// pixels, for polygons and planes alike.
TEST_F(PolyDrawTest, OnlyABorderOnATransparentTextureIsLeftUntextured)
{
    WritePicture("data/textures/solid.png", 4, 4, 8);
    // Each pixel has alpha 128, so the picture counts as transparent throughout.
    rendering::ImageRGBA32Ptr seeThrough(new rendering::ImageRGBA32(4, 4));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            seeThrough->GetPixels()(x, y) = renderingtest::Pixel(200, 100, 50, 128);
    rendering::PNGManager::GetInstance()->SaveImage(seeThrough, true,
                                                    WorkDir() + "data/textures/glass.png");
    struct Case
    {
        const char* name;
        bool plane;
        const char* texture;
        bool border;
        // The expected uniform. It is 0 only where a border and the transparent picture meet;
        // changing either one brings back 1.
        int texturedBorder;
    };
    const Case cases[] = {
        {"polygon, opaque, border", false, "solid.png", true, 1},
        {"polygon, opaque, no border", false, "solid.png", false, 1},
        {"polygon, transparent, border", false, "glass.png", true, 0},
        {"polygon, transparent, no border", false, "glass.png", false, 1},
        {"plane, opaque, border", true, "solid.png", true, 1},
        {"plane, transparent, border", true, "glass.png", true, 0},
        {"plane, transparent, no border", true, "glass.png", false, 1},
    };
    for (const Case& c : cases)
    {
        app::GeomEntityPtr entity;
        if (c.plane)
            entity.Reset(new PlaneEntity(
                util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, -24)))));
        else
            entity = MakePolygon(TwoHoles(), true);
        entity->FindVariable("drawBorder")->SetValue(script::ToObject(c.border));
        entity->FindVariable("texture")->SetValue(script::ToObject(String(c.texture)));
        // Made after the entity is set up and destroyed at the end of the round, so it sees this
        // draw's uniforms and starts empty for the next.
        const IntUniforms uniforms;
        entity->Draw(Info(true));
        EXPECT_EQ(c.texturedBorder, uniforms.Get("TexturedBorder")) << c.name;
        if (!c.plane)
        {
            // A polygon's program reads the distance texture from unit 0 and the picture from unit
            // 1; swapped units would show the distances as colours.
            EXPECT_EQ(0, uniforms.Get("DistSampler")) << c.name;
            EXPECT_EQ(1, uniforms.Get("TexSampler")) << c.name;
        }
    }
}

// The fitted texture keeps its aspect and spans the box's long side; a 2:1 texture on a box
// twice as high as wide is turned. Without a usable texture only the colour changes.
TEST_F(PolyDrawTest, AFittedTextureSpansTheLongSide)
{
    WritePicture("data/textures/wide.png", 8, 4, 3);
    const PolyEntityPtr entity = MakePolygon({Contour({{0, 0}, {1, 0}, {1, 2}, {0, 2}})}, false);
    // A turned body shows whether the fit works in the box's own frame: one made in world axes
    // would not line up with the sides.
    entity->GetGeom()->SetAngle(0.3f);
    const math::Mat3 before = entity->GetTextureMatrix();
    entity->FitTexture();
    EXPECT_EQ(before, entity->GetTextureMatrix()) << "no texture";
    // Without a texture the colour still becomes white, although the matrix stays.
    EXPECT_EQ(Vec4(1, 1, 1, 1), entity->GetColor());
    entity->FindVariable("texture")->SetValue(script::ToObject(String("wide.png")));
    entity->FitTexture();

    // The box's corners in its own frame, the long side along its local y.
    const math::Mat3 local = entity->GetLocalTransform();
    // Takes points of the box's own frame, centred on the box, to texture coordinates.
    const math::Mat3 fit = entity->GetTextureMatrix();
    math::Vec2List corners;
    entity->AddPoints(corners);
    float sMin = INFINITY, sMax = -INFINITY, tMin = INFINITY, tMax = -INFINITY;
    for (const Vec2& corner : corners)
    {
        // Two steps: local brings the corner into the box's own frame, and fit brings it from
        // there to texture coordinates.
        const Vec2 st = math::TransformPoint(fit, math::TransformPoint(local, corner));
        sMin = std::min(sMin, st.x);
        sMax = std::max(sMax, st.x);
        tMin = std::min(tMin, st.y);
        tMax = std::max(tMax, st.y);
    }
    // Box and texture both have sides of 2:1, so the whole texture is used and both directions run
    // from 0 to 1.
    EXPECT_NEAR(0, sMin, 1e-4);
    EXPECT_NEAR(1, sMax, 1e-4);
    EXPECT_NEAR(0, tMin, 1e-4);
    EXPECT_NEAR(1, tMax, 1e-4);
    // Turned: going up the long side moves along the texture's width.
    const Vec2 a = math::TransformPoint(fit, Vec2(0, -1));
    // These points are already in the box's own frame, where the long side of 2 reaches from -1 to
    // 1, so local is not applied. The absolute value below accepts a quarter turn either way.
    const Vec2 b = math::TransformPoint(fit, Vec2(0, 1));
    EXPECT_NEAR(1, std::fabs(b.x - a.x), 1e-4) << "the long side spans the texture's width";
    EXPECT_NEAR(0, b.y - a.y, 1e-4);
    const math::Mat3 fitted = entity->GetTextureMatrix();
    // Fitting twice must give the same matrix exactly, so the result cannot build on the matrix
    // already there.
    entity->FitTexture();
    EXPECT_EQ(fitted, entity->GetTextureMatrix());
}

// The texture keeps its aspect: the side that limits it spans [0, 1], the other part of it,
// both centred on the box; the box's long side runs along the texture's long side, and
// along its height for a square texture.
TEST_F(PolyDrawTest, AFittedTextureKeepsItsAspect)
{
    WritePicture("data/textures/wide.png", 8, 4, 3);
    WritePicture("data/textures/tall.png", 4, 8, 4);
    WritePicture("data/textures/square.png", 4, 4, 5);
    struct Case
    {
        const char* name;
        float width, height;
        const char* texture;
        // Tells whether the box's long side should run along s, the texture's width, or along t,
        // its height.
        bool longSideAlongS;
        // The share of the texture covered along the box's long side and across it. A 2:1 texture
        // on a 1 by 4 box is laid 4 long and 2 high, so the long side covers 1 and the short side
        // 1 / 2 = 0.5.
        float longRange, shortRange;
    };
    const Case cases[] = {
        {"wide texture, tall box", 1, 2, "wide.png", true, 1, 1},
        {"wide texture, wide box", 2, 1, "wide.png", true, 1, 1},
        {"tall texture, tall box", 1, 2, "tall.png", false, 1, 1},
        {"square texture, wide box", 2, 1, "square.png", false, 1, 0.5f},
        {"square texture, tall box", 1, 2, "square.png", false, 1, 0.5f},
        {"wide texture, very tall box", 1, 4, "wide.png", true, 1, 0.5f},
    };
    for (const Case& c : cases)
    {
        const PolyEntityPtr entity = MakePolygon(
            {Contour({{0, 0}, {c.width, 0}, {c.width, c.height}, {0, c.height}})}, false);
        entity->FindVariable("texture")->SetValue(script::ToObject(String(c.texture)));
        entity->FitTexture();
        // Combines both steps into one matrix, with the local transform applied first, so the test
        // can use the corners' own coordinates.
        const math::Mat3 toTexture = entity->GetTextureMatrix() * entity->GetLocalTransform();
        const auto at = [&](float x, float y)
        { return math::TransformPoint(toTexture, Vec2(x, y)); };
        // The middle of the box must meet the middle of the texture even where only half of one
        // side is used: the unused part is split evenly.
        const Vec2 centre = at(c.width / 2, c.height / 2);
        EXPECT_NEAR(0.5f, centre.x, 1e-4) << c.name;
        EXPECT_NEAR(0.5f, centre.y, 1e-4) << c.name;
        const bool tall = c.height > c.width;
        // Both directions are measured through the middle of the box, and which of them is the
        // long one depends on the case.
        const Vec2 along = tall ? at(c.width / 2, c.height) - at(c.width / 2, 0)
                                : at(c.width, c.height / 2) - at(0, c.height / 2);
        const Vec2 across = tall ? at(c.width, c.height / 2) - at(0, c.height / 2)
                                 : at(c.width / 2, c.height) - at(c.width / 2, 0);
        const float alongS = std::fabs(along.x), alongT = std::fabs(along.y);
        EXPECT_EQ(c.longSideAlongS, alongS > alongT) << c.name;
        EXPECT_NEAR(c.longRange, std::max(alongS, alongT), 1e-4) << c.name;
        // The long side moves along one texture axis only; anything left on the other would mean a
        // skewed or half-turned picture.
        EXPECT_NEAR(0, std::min(alongS, alongT), 1e-4) << c.name;
        EXPECT_NEAR(c.shortRange, std::max(std::fabs(across.x), std::fabs(across.y)), 1e-4)
            << c.name;
    }
}

// The bare shape of the water pass: black where the polygon is, from the distance texture,
// and nothing at all before the maps exist.
TEST_F(PolyDrawTest, TheBareShapeNeedsTheMaps)
{
    const geom::SurfaceList surfaces = TwoHoles();
    for (const bool built : {false, true})
    {
        // White, unlike in the other tests, because the shape itself is drawn in black.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const PolyEntityPtr entity = MakePolygon(surfaces, built);
        // The test sets up texturing and blending around DrawShape itself, and restores the
        // fixture's settings afterwards for the next round.
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        const std::vector<std::string> names = CallNames([&] { entity->DrawShape(); });
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        EXPECT_EQ(built, Has(names, "Begin")) << (built ? "built" : "not built");
        // As with Draw, asking for the shape does not build the maps; a polygon without them is
        // simply left out.
        EXPECT_EQ(built, entity->GetPolygon()->GetMesh()->MapsCalculated());
        const Frame frame = Frame::Read();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const Vec2 centre(x + 0.5f, y + 0.5f);
                if (EdgeDistance(surfaces, centre) < 1.5f)
                    continue;
                // Before the maps are built every compared pixel must still be white, inside the
                // outline as well.
                const bool black = built && geom::PointInSurface(surfaces, centre) == 1;
                ASSERT_EQ(black ? 0 : 255, frame.Red(x, y))
                    << (built ? "built" : "not built") << ": pixel (" << x << ", " << y << ")";
            }
    }
}

// The debug overlays: boxes and the bounding circle before the polygon, in world
// coordinates, the vertices after it.
TEST_F(PolyDrawTest, DebugOverlaysComeBeforeAndAfterThePolygon)
{
    // The layers are variables of the App, which outlives the test, so they are switched off again
    // right after the drawing.
    const auto setDebugLayers = [](bool on)
    {
        for (const char* name : {"drawOBBs", "drawMapOBBs", "drawBCs", "drawVertices"})
            app::App::GetInstance()->FindVariable(name)->SetValue(script::ToObject(on));
    };
    setDebugLayers(true);
    const PolyEntityPtr entity = MakePolygon(TwoHoles(), false);
    std::vector<std::string> colours;
    {
        renderingtest::GLRecorder recorder(true);
        entity->Draw(Info(false));
        // Keeps the colour and Begin calls with their arguments, in the order made. Looking for
        // the prefix with rfind at position 0 matches only the start of a record.
        for (const std::string& call : recorder.Calls())
            if (call.rfind("Color4fv", 0) == 0 || call.rfind("Begin", 0) == 0)
                colours.push_back(call);
    }
    setDebugLayers(false);
    // Gives the first occurrence, or the size of the list when the call is absent. Each result is
    // therefore checked against count first, since a missing call would otherwise pass for a very
    // late one.
    const auto position = [&colours](const std::string& call)
    { return std::find(colours.begin(), colours.end(), call) - colours.begin(); };
    const std::string box = "Color4fv 0.2 0.2 0.5 0.2";
    const std::string circle = "Color4fv 0.2 0.5 0.2 0.2";
    const std::string fill = "Color4fv 1 0 0 1";
    // The recorder writes the mode as a number, so the text is built from the constant.
    const std::string points = "Begin " + std::to_string(GL_POINTS);
    const auto count = static_cast<long>(colours.size());
    ASSERT_LT(position(box), count) << testing::PrintToString(colours);
    ASSERT_LT(position(circle), count) << testing::PrintToString(colours);
    ASSERT_LT(position(fill), count) << testing::PrintToString(colours);
    ASSERT_LT(position(points), count) << testing::PrintToString(colours);
    // Overlays in front of the fill would hide it, while vertices before it would be covered.
    // First occurrences are enough for the order, because boxes and circle differ from the fill in
    // colour.
    EXPECT_LT(position(box), position(fill));
    EXPECT_LT(position(circle), position(fill));
    EXPECT_GT(position(points), position(fill));
    // The map box comes with the polygon, two boxes in all.
    EXPECT_EQ(2, std::count(colours.begin(), colours.end(), box));
}

} // namespace
