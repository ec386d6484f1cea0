/*
 * Passes lists of file names to the GUI's drop handler and checks what the scene, the load
 * requests and the undo stack hold afterwards. The fixture points the working directory at a
 * scratch folder, opens a small GL window and writes real PNG files for the drops. What a drop
 * does depends on its files and on the pointer: a scene or script in first place is loaded, an
 * image over a shape textures it, and images over empty space become boxes. The application and
 * its services are shared between tests, so the fixture puts their state back when it is
 * destroyed.
 */
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/undo/Undoer.h"
#include "rendering/GL.h"
#include "rendering/Image.h"
#include "rendering/ImageManager.h"
#include "rendering/PNGManager.h"
#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Mentor.h"
#include "util/Random.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

// Files dropped on the window, with real images in a GL window.
namespace
{

using math::Vec2;
using util::String;
using util::StringList;

// Set up in two stages: the constructor redirects paths and empties the scene, and SetUp opens the
// window, since a fatal assertion cannot be used in a constructor. If the window fails to open,
// the test body is skipped, but the destructor still restores the paths.
class ShellDropsTest : public apptest::SceneTest
{
protected:
    ShellDropsTest() : m_app(*app::App::GetInstance()), m_gui(m_app.GetGUI())
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        m_oldWorkDir = Files().GetWorkDir();
        Files().SetWorkDir(m_scratch.Path() + "/");
        // The tests count boxes and entities from zero, so anything already in the scene has to go
        // first.
        m_scene.RemoveAllEntities();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(64, 48)) << m_window.Failure();
        rendering::SetGLLoaded();
        renderingtest::ForgetService<rendering::ImageManager>();
        renderingtest::ForgetService<rendering::TextureManager>();
    }
    ~ShellDropsTest() override
    {
        // Members are destroyed after this body, so the GL window still exists while the texture
        // manager is forgotten.
        renderingtest::ForgetService<rendering::TextureManager>();
        renderingtest::ForgetService<rendering::ImageManager>();
        util::Mentor<rendering::Texture>::s_default = rendering::TextureProxy();
        app::FileInfo::GetInstance()->m_filePath.clear();
        Files().SetWorkDir(m_oldWorkDir);
        app::Serializer::GetInstance()->BeginReading();
        m_scene.ResetScene();
    }

    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }
    // Writes a PNG of the given size into the scratch folder and returns its full path. No pixels
    // are filled in, because the tests depend only on the name and the proportions.
    String Image(const char* name, uint32_t width = 2, uint32_t height = 2) const
    {
        const String path = m_scratch / name;
        rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, height));
        rendering::PNGManager::GetInstance()->SaveImage(image, true, path);
        return path;
    }
    // Keeps the scene's entity order, which the tests rely on when they match boxes[i] to the i-th
    // dropped image. Entities that are not boxes are passed over.
    std::vector<util::SharedPtr<app::BoxEntity>> Boxes() const
    {
        std::vector<util::SharedPtr<app::BoxEntity>> boxes;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (const auto box = util::SharedPtrDynamicCast<app::BoxEntity>(entity))
                boxes.push_back(box);
        return boxes;
    }
    size_t Steps() const { return app::Undoer::GetInstance()->GetUndoStack().size(); }

    apptest::PublishedSceneObjects m_published;
    testsupport::ScratchDir m_scratch;
    testsupport::GLWindow m_window;
    String m_oldWorkDir;
    // Must stay declared before m_gui, whose initializer calls through it; members are initialized
    // in the order of declaration.
    app::App& m_app;
    app::AppGUI& m_gui;
};

// A scene file or configuration script first opens through the loader, by its own name with
// slashes; the other files are ignored.
TEST_F(ShellDropsTest, AFirstSceneOrScriptIsOpenedAndTheRestIgnored)
{
    const String image = Image("a.png");
    // The names cover a backslash and extensions in upper, lower and mixed case. None of these
    // files is written to disk: the test looks at the request made, not at a loaded scene.
    const struct
    {
        String first;
        String loaded;
    } rows[] = {
        {m_scratch.Path() + "\\A.VXZ", m_scratch / "A.VXZ"},
        {m_scratch / "setup.cfg", m_scratch / "setup.cfg"},
        {m_scratch / "old.Vxn", m_scratch / "old.Vxn"},
    };
    for (const auto& row : rows)
    {
        // Requests pile up from row to row, so each drop is measured against the count just before
        // it.
        const size_t loads = m_gui.GetLoadRequests().size();
        m_gui.OnFilesDropped({row.first, image, image});
        ASSERT_EQ(loads + 1, m_gui.GetLoadRequests().size()) << row.first;
        EXPECT_EQ(row.loaded, m_gui.GetLoadRequests().back().name) << row.first;
        EXPECT_FALSE(m_gui.GetLoadRequests().back().quiet) << row.first;
        EXPECT_EQ(row.loaded, app::FileInfo::GetInstance()->m_filePath) << row.first;
        EXPECT_TRUE(Boxes().empty()) << row.first;
        EXPECT_EQ("UndoLoadScene", app::Undoer::GetInstance()->GetUndoTop()->GetName());
    }
}

TEST_F(ShellDropsTest, AnImageOnAShapeBecomesItsTexture)
{
    // Placed at the pointer, so that the drop lands on it.
    const auto circle = MakeCircle(m_app.GetMousePos(), 1);
    m_scene.AddEntity(circle);
    const String image = Image("wood.png");
    const size_t steps = Steps();
    m_gui.OnFilesDropped({image, Image("other.png")});
    EXPECT_EQ(image, circle->GetTextureName());
    EXPECT_TRUE(Boxes().empty());
    // Two images were dropped, but the first alone is used: one step, its name on the circle, and
    // no box for the second.
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ("UndoTexture", app::Undoer::GetInstance()->GetUndoTop()->GetName());
    app::Undoer::GetInstance()->Undo();
    ASSERT_EQ(1u, m_scene.m_entityList.size());
    // The shape is looked up in the scene again after the undo instead of going on with the old
    // pointer, since the undo need not bring back the same object.
    const auto restored = util::SharedPtrDynamicCast<app::GeomEntity>(m_scene.m_entityList[0]);
    ASSERT_TRUE(restored);
    EXPECT_EQ(String(), restored->GetTextureName());

    // A file that is no image leaves the shape alone.
    std::ofstream(m_scratch / "notes.txt") << "text";
    m_gui.OnFilesDropped({m_scratch / "notes.txt"});
    EXPECT_EQ(steps, Steps());
    EXPECT_EQ(String(), restored->GetTextureName());
}

// Each image a box 400 screen pixels tall in the image's proportions, scattered around the
// pointer by the application's generator; the last one selected; one step for all.
TEST_F(ShellDropsTest, ImagesOnEmptySpaceBecomeBoxesAroundThePointer)
{
    // Two generators with the same seed give the same numbers, so the test can work out where the
    // first box must land.
    m_app.SetRandom(std::unique_ptr<util::Random>(new util::Random(7)));
    util::Random expected(7);
    const Vec2 mouse = m_app.GetMousePos();
    const math::real pixel = m_scene.GetCamera().GetPixelSize();
    const math::real centimeter = m_app.GetCentimeter();
    const size_t steps = Steps();
    std::ofstream(m_scratch / "notes.txt") << "text";
    // The returned path is not needed, because the drop names this file with a backslash instead.
    Image("tall.png", 50, 100);
    // The backslashed name is found once the drop mends its slashes; the text file is skipped.
    m_gui.OnFilesDropped(
        {Image("wide.png", 200, 100), m_scratch / "notes.txt", m_scratch.Path() + "\\tall.png"});
    const std::vector<util::SharedPtr<app::BoxEntity>> boxes = Boxes();
    ASSERT_EQ(2u, boxes.size());
    // The height is fixed at 400 pixels and the width follows: 200 by 100 is scaled by 4 to 800 by
    // 400, and 50 by 100 likewise to 200 by 400. The box stores half extents, hence the halves
    // below.
    const Vec2 sizes[] = {Vec2(800 * pixel, 400 * pixel), Vec2(200 * pixel, 400 * pixel)};
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const math::OBB2D& box = boxes[i]->GetBox()->GetLocalBox();
        EXPECT_NEAR(sizes[i].x / 2, box.halfExtents.x, 1e-4f * sizes[i].x) << i;
        EXPECT_NEAR(sizes[i].y / 2, box.halfExtents.y, 1e-4f * sizes[i].y) << i;
        const Vec2 at = math::TransformPoint(boxes[i]->GetGeom()->GetWorldTransform(), Vec2(0, 0));
        if (i == 0)
        {
            // The first box takes the generator's first two draws; a new entity's colour
            // draws from it too, so later boxes are only checked to lie near the pointer.
            const math::real a = expected.GetNormal();
            const math::real b = expected.GetNormal();
            // The first draw goes to y and the second to x. With draws of 0.5 and then -1, the
            // centre lies 5 centimeters left of the pointer along x and 2.5 along y.
            const Vec2 centre = mouse + 5 * centimeter * Vec2(b, a);
            EXPECT_NEAR(centre.x, at.x, 1e-4f);
            EXPECT_NEAR(centre.y, at.y, 1e-4f);
        }
        else
        {
            const Vec2 first =
                math::TransformPoint(boxes[0]->GetGeom()->GetWorldTransform(), Vec2(0, 0));
            EXPECT_LT((at - mouse).Length(), 5 * centimeter * 8) << i;
            // Different centres show that the second box has an offset of its own and does not
            // reuse the first one's.
            EXPECT_GT((at - first).Length(), 0) << i;
        }
    }
    EXPECT_EQ(m_scratch / "wide.png", boxes[0]->GetTextureName());
    const app::Group& selection = *m_scene.m_selection;
    EXPECT_EQ(1u, selection.m_entities.size());
    EXPECT_TRUE(selection.m_entities.find(boxes[1]) != selection.m_entities.end());
    ASSERT_EQ(steps + 1, Steps());
    EXPECT_EQ("UndoTexture", app::Undoer::GetInstance()->GetUndoTop()->GetName());
    app::Undoer::GetInstance()->Undo();
    // A single undo takes back both boxes, matching the one step counted above.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShellDropsTest, ThreeImagesMakeThreeBoxesAndTheThirdAloneIsSelected)
{
    m_gui.OnFilesDropped({Image("a.png"), Image("b.png"), Image("c.png")});
    const std::vector<util::SharedPtr<app::BoxEntity>> boxes = Boxes();
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(1u, m_scene.m_selection->m_entities.size());
    EXPECT_TRUE(m_scene.m_selection->m_entities.find(boxes[2]) !=
                m_scene.m_selection->m_entities.end());
    // The whole list is compared, so three images must leave exactly one step and nothing else.
    EXPECT_EQ(StringList{"UndoTexture"}, apptest::UndoNames());
    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShellDropsTest, NoImageAndNoFilesMakeNothing)
{
    std::ofstream(m_scratch / "notes.txt") << "text";
    // The element types are written out because a braced list in a range-for needs one common
    // type. The cases are an empty drop, a file that is no image, and an image name with no file
    // behind it.
    for (const StringList& files :
         {StringList{}, StringList{m_scratch / "notes.txt"}, StringList{m_scratch / "missing.png"}})
    {
        testsupport::LogCapture quiet;
        m_gui.OnFilesDropped(files);
        EXPECT_TRUE(m_scene.m_entityList.empty()) << files.size();
        // Compared with zero and not with an earlier count, so the test needs an undo stack that
        // is empty at its start.
        EXPECT_EQ(0u, Steps()) << files.size();
    }
}

} // namespace
