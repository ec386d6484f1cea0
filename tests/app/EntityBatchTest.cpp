/*
 * Draws small scenes twice through the application's scene drawer, first with every entity drawn
 * alone and then with batches enabled, and requires the two frames to match pixel by pixel. The
 * fixture prepares shaders, textures and a fixed view, and its builder functions fill the scene
 * singleton with boxes, circles, polygons and planes. Each case of the test is a function that
 * calls those builders on an emptied scene. The batch switch, the circle textures and the scene
 * are global state, so they are set before drawing and put back after the test.
 */
#include <GL/glew.h>

#include "DrawFrame.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/CircleDrawing.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/EntityBatch.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/scene/SceneDrawer.h"
#include "gui/LookAndFeel.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/TextureFixture.h"
#include "script/Parser.h"
#include "support/CameraView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using math::Vec4;
using rendering::ShaderManager;
using util::String;

using apptest::Frame;
const int kWidth = apptest::kFrameWidth;
const int kHeight = apptest::kFrameHeight;

// Scene frames drawn with and without the entity batches, in a 64 x 48 window with the
// program's shaders, the circle textures and a picture of four colours in the work directory.
class EntityBatchTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        // A shader manager left by an earlier test is dropped first, so that the one used here
        // starts after the shader files below have been written.
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        Files()->CreateDirectories(ShaderManager::GetShaderDir());
        // Copies a vertex and a fragment shader for each of the eleven names, 22 files in all. A
        // shader that the drawing code newly needs has to be added to this list, because the test
        // reads from its own work directory.
        for (const char* name :
             {"line", "box", "boxTextured", "boxBatch", "circle", "circleBatch", "circleTextured",
              "polygon", "polygonTextured", "plane", "planeTextured"})
            for (const char* ending : {".vert", ".frag"})
                Files()->WriteTextFile(
                    ShaderManager::GetShaderDir() + name + ending,
                    testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/shaders/default/") +
                                              name + ending));
        Files()->CreateDirectories(WorkDir() + "data/textures");
        // Four different pixels make the picture's orientation visible: if one drawing path turned
        // or mirrored it, the frames would differ.
        rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(2, 2));
        image->GetPixels()(0, 0) = rendering::ImageRGBA32::Pixel(255, 0, 0, 255);
        image->GetPixels()(1, 0) = rendering::ImageRGBA32::Pixel(0, 255, 0, 255);
        image->GetPixels()(0, 1) = rendering::ImageRGBA32::Pixel(0, 0, 255, 255);
        image->GetPixels()(1, 1) = rendering::ImageRGBA32::Pixel(255, 255, 255, 255);
        rendering::PNGManager::GetInstance()->SaveImage(image, true,
                                                        WorkDir() + "data/textures/four.png");
        // These textures are globals, so any held from an earlier test are released before new
        // ones are created.
        app::s_circleTexture.Reset(nullptr);
        app::s_cakeTexture.Reset(nullptr);
        app::CircleEntity::CreateTextures();
        apptest::UseView(m_view, kWidth, kHeight);
        m_app.SetHovered(false);
        Set(m_app, "drawScaleIndicator", "false");
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, which leaves the test body early, so the
        // globals are restored here and not at the end of the test.
        app::EntityBatch::s_enabled = true;
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_scene.m_selectionChanged = false;
        m_app.FindVariable("drawScaleIndicator")->ResetToDefault();
        // The matrix belongs to the GL context and outlives the fixture, so identity is loaded for
        // whatever draws next.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        app::s_circleTexture.Reset(nullptr);
        app::s_cakeTexture.Reset(nullptr);
        renderingtest::ForgetService<ShaderManager>();
        ShaderManager::s_shadersOn = true;
        TextureWorkDirTest::TearDown();
    }

    // The value is run as script code, so a string needs quotes of its own, as in "\"four.png\"",
    // while true or false is passed bare.
    static void Set(script::Reflected& object, const char* name, const char* code)
    {
        object.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    // The scene's frame as the drawer leaves it, the batches on or off.
    static Frame DrawFrame(bool batched)
    {
        // The switch keeps this value after the call; TearDown turns it back on.
        app::EntityBatch::s_enabled = batched;
        app::App::GetInstance()->GetSceneDrawer().Draw(false);
        return Frame::Read();
    }

    // A bordered box of the size and colour, turned by the angle.
    util::SharedPtr<app::BoxEntity> AddBox(Vec2 at, Vec2 size, float angle, Vec4 color)
    {
        const util::SharedPtr<physics::Box> box(new physics::Box(size, at));
        // The rotation is given twice, as cosine and sine in the transform and as the plain angle,
        // and the two must agree. For 0.3 they are about 0.955 and 0.296.
        box->SetTransform(physics::Transform(std::cos(angle), std::sin(angle), at.x, at.y), angle);
        const util::SharedPtr<app::BoxEntity> entity(new app::BoxEntity(box));
        Add(entity, color);
        return entity;
    }
    util::SharedPtr<app::CircleEntity> AddCircle(Vec2 at, float radius, Vec4 color)
    {
        const util::SharedPtr<app::CircleEntity> entity(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(radius, at))));
        Add(entity, color);
        return entity;
    }
    // A hexagon of the radius.
    util::SharedPtr<app::PolyEntity> AddHexagon(Vec2 at, float radius, Vec4 color)
    {
        math::Vec2List outline;
        // Corners lie 60 degrees (1.0471976 radians) apart, and the extra 0.2 keeps every edge off
        // the axes. With radius 8 the first corner is near (7.84, 1.59).
        for (int i = 0; i < 6; ++i)
            outline.push_back(radius * Vec2(std::cos(float(i) * 1.0471976f + 0.2f),
                                            std::sin(float(i) * 1.0471976f + 0.2f)));
        // MakePolygonMesh fills in the offset, which the polygon is built with; SetTransform then
        // places it at the wanted point without a turn (cosine 1, sine 0).
        Vec2 offset;
        const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, &offset);
        const physics::PolygonPtr polygon(new physics::Polygon(mesh, offset));
        polygon->SetTransform(physics::Transform(1, 0, at.x, at.y), 0);
        const util::SharedPtr<app::PolyEntity> entity(new app::PolyEntity(polygon));
        Add(entity, color);
        return entity;
    }
    void AddPlane(Vec4 color)
    {
        const util::SharedPtr<app::PlaneEntity> entity(new app::PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0.2f, 1, 6)))));
        Add(entity, color);
    }
    // The colour is taken by value because SetColor writes its rounded components back into the
    // vector it is given; the caller's colour stays untouched.
    void Add(const util::SharedPtr<app::GeomEntity>& entity, Vec4 color)
    {
        entity->SetColor(color);
        Set(*entity, "drawBorder", "true");
        m_scene.AddEntity(entity);
    }
    // Overlapping turned boxes, some of them translucent.
    std::vector<app::EntityPtr> AddBoxes(int count, float y)
    {
        std::vector<app::EntityPtr> boxes;
        // Centres are 7.3 apart while boxes are 11 wide, so neighbours overlap, and odd ones have
        // alpha 0.6, so a changed drawing order would show. Box 1, for example, sits at (13.3, y +
        // 3), turned by 0.37.
        for (int i = 0; i < count; ++i)
            boxes.push_back(AddBox(
                Vec2(6 + 7.3f * float(i), y + 3 * float(i % 3)), Vec2(11, 7), 0.37f * float(i),
                Vec4(0.1f * float(i % 10), 0.8f, 1 - 0.07f * float(i), i % 2 ? 0.6f : 1)));
        return boxes;
    }

    // Both references are bound when the fixture is constructed, before SetUp. Forgetting the
    // application service in SetUp would leave m_app referring to the old one.
    app::App& m_app = *app::App::GetInstance();
    app::Scene& m_scene = *app::Scene::GetInstance();
    testsupport::CameraView m_view;
};

// Each scene's frame is the same to the last bit whether runs of entities are drawn together
// or every entity alone: boxes in their order over each other, the kinds that draw alone
// between them, and boxes that a selection, a texture, a text or a ruler sets apart.
TEST_F(EntityBatchTest, ABatchedFrameIsTheFrameOfEntitiesDrawnAlone)
{
    const struct
    {
        const char* name;
        std::function<void(EntityBatchTest&)> build;
    } cases[] = {
        {"boxes", [](EntityBatchTest& t) { t.AddBoxes(9, 10); }},
        {"circles",
         [](EntityBatchTest& t)
         {
             // The two remainders give every mix of cake and border: circle 0 has only a border, 1
             // only a cake, 2 both and 9 neither.
             for (int i = 0; i < 10; ++i)
             {
                 const auto circle =
                     t.AddCircle(Vec2(5 + 5.7f * float(i), 14 + 4 * float(i % 4)), 3 + float(i % 5),
                                 Vec4(0.1f * float(i), 0.9f, 0.4f, 1));
                 circle->GetGeom()->SetAngle(0.7f * float(i));
                 circle->SetDrawCake(i % 3 != 0);
                 if (i % 4 == 1)
                     Set(*circle, "drawBorder", "false");
             }
         }},
        {"circles among boxes",
         [](EntityBatchTest& t)
         {
             t.AddBoxes(4, 8);
             t.AddCircle(Vec2(20, 14), 6, Vec4(0.9f, 0.3f, 0.1f, 1));
             t.AddCircle(Vec2(30, 20), 5, Vec4(0.2f, 0.3f, 0.9f, 0.5f));
             t.AddBoxes(4, 16);
         }},
        {"polygons among boxes",
         [](EntityBatchTest& t)
         {
             t.AddBoxes(3, 20);
             t.AddHexagon(Vec2(18, 24), 8, Vec4(0.5f, 0.9f, 0.2f, 1));
             t.AddBoxes(5, 26);
         }},
        {"a plane under boxes",
         [](EntityBatchTest& t)
         {
             t.AddPlane(Vec4(0.6f, 0.4f, 0.2f, 1));
             t.AddBoxes(8, 4);
         }},
        {"selected boxes",
         [](EntityBatchTest& t)
         {
             const std::vector<app::EntityPtr> boxes = t.AddBoxes(8, 12);
             // Selects boxes 0, 3 and 6 of the eight, which leaves short runs of unselected ones
             // between them: 1 and 2, 4 and 5, then 7.
             for (size_t i = 0; i < boxes.size(); i += 3)
                 t.m_scene.m_selection->m_entities.insert(boxes[i]);
         }},
        {"a textured box, a text and a ruler",
         [](EntityBatchTest& t)
         {
             // Plain boxes are added before and after the special ones, so the scene mixes both
             // sorts.
             t.AddBoxes(3, 10);
             Set(*t.AddBox(Vec2(25, 20), Vec2(16, 12), 0.3f, Vec4(1, 1, 1, 1)), "texture",
                 "\"four.png\"");
             Set(*t.AddBox(Vec2(40, 24), Vec2(16, 12), -0.2f, Vec4(0.3f, 0.3f, 0.3f, 1)), "ruler",
                 "true");
             Set(*t.AddBox(Vec2(44, 14), Vec2(16, 12), 0.1f, Vec4(0.4f, 0.2f, 0.3f, 1)), "text",
                 "\"ab\"");
             t.AddBoxes(4, 18);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_scene.ClearScene();
        // The selection is a separate set of entities, so it is emptied too; otherwise boxes
        // selected in one case would carry over into the next.
        m_scene.m_selection->m_entities.clear();
        c.build(*this);
        const Frame alone = DrawFrame(false);
        const Frame batched = DrawFrame(true);
        int drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                // The pixel at (0, kHeight - 1) stands for the background, and pixels that differ
                // from it count as drawn.
                drawn += alone.Text(x, y) != alone.Text(0, kHeight - 1);
                // Stops the whole test at the first differing pixel, so one position is reported
                // instead of thousands; the trace above names the case.
                ASSERT_EQ(alone.Text(x, y), batched.Text(x, y)) << x << ", " << y;
            }
        // Two blank frames would match as well, so more than an eighth of the window, 384 of its
        // 3072 pixels, must differ from the background.
        EXPECT_GT(drawn, kWidth * kHeight / 8);
    }
}

} // namespace
