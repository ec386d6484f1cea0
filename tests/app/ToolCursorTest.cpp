/*
 * Checks that the selected tool's icon and cursor reach the GUI and the cursor manager, and that
 * the pictures behind them load and can be generated again. The fixture copies the pictures from
 * the source tree into a work directory and selects a stub tool. Its tests then change the stub's
 * names or select a real tool, call Update(0), and read back the GUI's cursor icon and the cursor
 * manager's request. The tools, the GUI and the cursor manager are singletons that outlive a test,
 * so tear-down has to undo what a test left in them.
 */
#include "RemadeImages.h"
#include "app/App.h"
#include "app/tools/BoxTool.h"
#include "app/tools/SketchTool.h"
#include "app/tools/SpringTool.h"
#include "app/tools/Tools.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/TextureFixture.h"
#include "rendering/TextureManager.h"
#include "script/Objects.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{

using util::String;

// Each name is both a texture name and the stem of a PNG under data/textures, so a new entry needs
// its picture there. The fixture's copying, the loading test and the generator test all walk these
// lists.
const char* const kIcons[] = {
    "move",        "clone",  "rotate", "pan", "sketch", "polygon",       "drag",
    "plane",       "circle", "gears",  "box", "chain",  "tool_fixjoint", "hinge",
    "tool_tracer", "scale",  "cut",    "csg", "brush",
};
// The boolean operations' and the simulation switches' pictures, drawn by the same generator.
const char* const kSwitchIcons[] = {
    "csg_cut", "csg_intersection", "csg_difference", "csg_union", "gravity", "air",
};
// The scale tool's cursors, drawn by the same generator.
const char* const kCursors[] = {
    "arrow_north-west",
    "arrow_north-south",
    "arrow_north-east",
    "arrow_west-east",
};
// The undo, redo, play and pause buttons' pictures, drawn by the same generator.
const char* const kButtonIcons[] = {"backward", "forward", "play", "pause"};

// A tool that names the cursor and icon the test gives it.
class NamingTool : public app::Tool
{
public:
    String GetName() const override { return "naming"; }
    String GetIconName() const override { return icon; }
    String GetCursorName() const override { return cursor; }

    String icon;
    String cursor;
};

// The committed icons (and the spring's coil, the spring tool's icon) in the work
// directory's texture folder, under a 64 x 48 window.
class ToolCursorTest : public renderingtest::TextureWorkDirTest
{
protected:
    void SetUp() override
    {
        TextureWorkDirTest::SetUp();
        Files()->CreateDirectories(WorkDir() + "data/textures");
        for (const char* name : kIcons)
            CopyTexture(name);
        for (const char* name : kCursors)
            CopyTexture(name);
        for (const char* name : kButtonIcons)
            CopyTexture(name);
        for (const char* name : kSwitchIcons)
            CopyTexture(name);
        CopyTexture("spring");
        // Makes the stub the active tool, so a test that only changes its names needs no selection
        // of its own.
        m_tools.SelectTool(m_tool);
    }
    void TearDown() override
    {
        // The order matters: the stub is deselected and the setting restored first, so the update
        // runs with a lasting tool and the default setting. The icon is cleared after the update,
        // which may itself have set one.
        m_tools.SelectTool(m_tools.GetSketchTool());
        m_cursors->ResetToDefault();
        m_tools.Update(0);
        gui::GUI::GetInstance()->SetCursorIcon(rendering::TextureProxy());
        TextureWorkDirTest::TearDown();
    }

    // Keeps the relative path on both sides: "box" is read from data/textures/box.png in the
    // source tree and written to the same path in the work directory.
    void CopyTexture(const char* name)
    {
        const String file = String("data/textures/") + name + ".png";
        Files()->WriteTextFile(WorkDir() + file,
                               testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/") + file));
    }
    // The switcher's cursor request; null for none.
    static rendering::TextureProxy RequestedCursor()
    {
        // Requests carry an owner, so those of other owners are skipped.
        for (const gui::CursorManager::CursorRequest& request :
             gui::CursorManager::GetInstance()->GetRequests())
            if (request.owner == app::Tools::GetInstance())
                return request.texture;
        return rendering::TextureProxy();
    }
    static rendering::TextureProxy Icon() { return gui::GUI::GetInstance()->GetCursorIcon(); }
    // The texture manager's handle of the name for the texture's own type.
    static rendering::TextureProxy HandleOf(const String& name, const rendering::TextureProxy& like)
    {
        // Comparing handles works because loading the same name with the same image type gives the
        // same handle. The texture passed in must be usable, as its type is read without a check.
        return rendering::TextureManager::GetInstance()->Load(
            name, rendering::UsableTexture(like)->GetImageType());
    }

    app::Tools& m_tools = *app::Tools::GetInstance();
    // The setting that turns tool icons and cursors on or off; a test may change it freely, since
    // tear-down resets it.
    script::VariablePtr m_cursors =
        app::App::GetInstance()->GetGUI().FindVariable("toolSpecificCursors");
    // Kept here as well as in the switcher so that tests can rename the icon and cursor while the
    // tool is active.
    const util::SharedPtr<NamingTool> m_tool{new NamingTool};
};

TEST_F(ToolCursorTest, TheActiveToolsIconFollowsThePointer)
{
    m_tools.SelectTool(m_tools.GetBoxTool());
    m_tools.Update(0);
    ASSERT_TRUE(rendering::UsableTexture(Icon()));
    EXPECT_EQ(HandleOf("box", Icon()), Icon());
    EXPECT_FALSE(RequestedCursor());

    m_tools.SelectTool(m_tools.GetSpringTool());
    m_tools.Update(0);
    ASSERT_TRUE(rendering::UsableTexture(Icon()));
    EXPECT_EQ(HandleOf("spring", Icon()), Icon()) << "the coil is the spring tool's icon";
}

// A cursor replaces the pointer and its icon; a name without an image keeps what there was;
// with the setting off neither stays after the next update.
TEST_F(ToolCursorTest, ACursorNameRequestsTheCursorInPlaceOfTheIcon)
{
    m_tool->icon = "box";
    m_tools.Update(0);
    ASSERT_TRUE(Icon());

    m_tool->cursor = "scale";
    m_tools.Update(0);
    // Kept so that the request after the missing name can be compared with this one.
    const rendering::TextureProxy scale = RequestedCursor();
    ASSERT_TRUE(rendering::UsableTexture(scale));
    EXPECT_EQ(HandleOf("scale", scale), scale);
    EXPECT_FALSE(Icon());

    m_tool->cursor = "no_such_cursor";
    m_tools.Update(0);
    EXPECT_EQ(scale, RequestedCursor()) << "a missing texture keeps the cursor";

    // With no cursor named, the request is withdrawn and the box icon, gone while the cursor was
    // shown, comes back.
    m_tool->cursor = "";
    m_tools.Update(0);
    EXPECT_FALSE(RequestedCursor());
    EXPECT_EQ(HandleOf("box", Icon()), Icon());

    m_tool->icon = "no_such_icon";
    m_tools.Update(0);
    EXPECT_EQ(HandleOf("box", Icon()), Icon()) << "a missing texture keeps the icon";

    // Puts a cursor request in place first, so that switching the setting off has something to
    // withdraw.
    m_tool->icon = "box";
    m_tool->cursor = "scale";
    m_tools.Update(0);
    m_cursors->SetValue(script::ToObject(false));
    m_tools.Update(0);
    EXPECT_FALSE(RequestedCursor());
    // The same check for the icon: without a cursor name and with the setting on again, the icon
    // must return before its removal can be tested.
    m_tool->cursor = "";
    m_cursors->SetValue(script::ToObject(true));
    m_tools.Update(0);
    ASSERT_TRUE(Icon());
    m_cursors->SetValue(script::ToObject(false));
    m_tools.Update(0);
    EXPECT_FALSE(Icon());
}

TEST_F(ToolCursorTest, EveryIconAndCursorLoadsAsAnRGBATexture)
{
    std::vector<const char*> names(std::begin(kIcons), std::end(kIcons));
    names.insert(names.end(), std::begin(kCursors), std::end(kCursors));
    names.insert(names.end(), std::begin(kButtonIcons), std::end(kButtonIcons));
    names.insert(names.end(), std::begin(kSwitchIcons), std::end(kSwitchIcons));
    for (const char* name : names)
    {
        const rendering::TextureProxy texture = rendering::TextureManager::GetInstance()->Load(
            name, rendering::Texture::ImageType{GL_RGBA, true, {1, 1, 1, 1, 1}});
        const rendering::TexturePtr usable = rendering::UsableTexture(texture);
        // Stops at the first name that fails, because the next line dereferences the texture.
        ASSERT_TRUE(usable) << name;
        EXPECT_EQ(GLenum(GL_RGBA), usable->GetImageType().internalFormat) << name;
    }
}

TEST(ToolIconsTest, TheGeneratorMakesTheCommittedIconsAndCursorsAgain)
{
    std::vector<apptest::CommittedImage> images;
    for (const char* name : kIcons)
        images.push_back({name, 32, 32});
    for (const char* name : kCursors)
        images.push_back({name, 32, 32});
    for (const char* name : kButtonIcons)
        images.push_back({name, 32, 32});
    for (const char* name : kSwitchIcons)
        images.push_back({name, 32, 32});
    apptest::ExpectRemade(VEXO_MAKETOOLICONS, images);
}

} // namespace
