#include "IconControlsFixture.h"

#include "app/tools/BoxTool.h"
#include "app/tools/MoveTool.h"
#include "app/tools/RotateTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/ContextMenu.h"
#include "app/widgets/GrayedTextureLoader.h"
#include "app/widgets/ToolIcon.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/Label.h"
#include "gui/components/RadioGroup.h"
#include "input/KeyEvent.h"
#include "rendering/ImageManager.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace tooliconstest
{

using math::Vec2;
using util::String;
using Pixel = rendering::ImageRGBA32::Pixel;

// Without GL: the conversion alone, every pixel of a two-row picture.
TEST(GrayPixelsTest, ColoursMoveThreeQuartersToTheirGreyAndAlphaStays)
{
    const struct
    {
        const char* name;
        Pixel before;
        Pixel after;
    } rows[] = {
        {"red", {255, 0, 0, 255}, {121, 57, 57, 255}},
        {"green", {0, 255, 0, 255}, {113, 177, 113, 255}},
        {"blue", {0, 0, 255, 255}, {21, 21, 85, 255}},
        {"brown", {200, 100, 50, 255}, {143, 118, 106, 255}},
        {"black", {0, 0, 0, 255}, {0, 0, 0, 255}},
        {"white", {255, 255, 255, 255}, {255, 255, 255, 255}},
        {"dark grey", {1, 1, 1, 255}, {1, 1, 1, 255}},
        {"middle grey", {128, 128, 128, 255}, {128, 128, 128, 255}},
        {"light grey", {254, 254, 254, 255}, {254, 254, 254, 255}},
        {"clear red", {255, 0, 0, 0}, {121, 57, 57, 0}},
        {"faint grey", {90, 90, 90, 77}, {90, 90, 90, 77}},
        {"half white", {255, 255, 255, 128}, {255, 255, 255, 128}},
    };
    const uint32_t width = uint32_t(std::size(rows));
    rendering::ImageRGBA32 image(width, 2, "picture");
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            image.GetPixels()(x, y) = rows[x].before;
    app::GrayPixels(image);
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t y = 0; y < 2; ++y)
        {
            const Pixel& got = image.GetPixels()(x, y);
            const Pixel& want = rows[x].after;
            EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z && got.w == want.w)
                << rows[x].name << " in row " << y << ": " << int(got.x) << " " << int(got.y) << " "
                << int(got.z) << " " << int(got.w);
        }
}

// A texture's level 0 read back from GL.
std::vector<Pixel> TexturePixels(const rendering::TextureProxy& handle)
{
    const rendering::TexturePtr texture = handle->Get();
    std::vector<Pixel> pixels(size_t(texture->GetWidth()) * texture->GetHeight());
    texture->Bind();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

std::vector<Pixel> PixelsOf(const rendering::ImageRGBA32& image)
{
    const auto& data = image.GetPixels().GetData();
    return std::vector<Pixel>(&data[0], &data[0] + data.size());
}

std::vector<Pixel> Grayed(const rendering::ImageRGBA32& image)
{
    rendering::ImageRGBA32 copy(image);
    app::GrayPixels(copy);
    return PixelsOf(copy);
}

class GrayedTextureLoaderTest : public apptest::IconControlsTest
{
protected:
    static app::GrayedTextureLoader& Loader() { return *app::GrayedTextureLoader::GetInstance(); }
};

// The texture holds the grayed pixels, the image manager's picture its own; a second request
// gets the same handle and texture, and a reload grays the picture as it is then.
TEST_F(GrayedTextureLoaderTest, OneHandleAndOneCopyPerNameMadeAgainAtAReload)
{
    WritePicture("data/textures/pictured.png", 8, 4, 9);
    const rendering::TextureProxy first = Loader().Get("pictured");
    const rendering::ImgPtr cached =
        rendering::ImageManager::GetInstance()->GetImage("textures/pictured");
    ASSERT_TRUE(cached);
    const std::vector<Pixel> original = PixelsOf(*cached);
    EXPECT_EQ(Grayed(*cached), TexturePixels(first));
    EXPECT_EQ(original, PixelsOf(*cached)) << "the cached picture stays as it was";
    EXPECT_NE(original, TexturePixels(first));

    const rendering::TexturePtr texture = first->Get();
    const rendering::TextureProxy second = Loader().Get("pictured");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(texture.Get(), second->Get().Get()) << "converted once";
    EXPECT_NE(first.Get(), Loader().Get("Pictured").Get()) << "names are exact";

    cached->GetPixels()(0, 0) = Pixel(255, 0, 0, 255);
    first->Unload();
    const std::vector<Pixel> reloaded = TexturePixels(first);
    EXPECT_EQ(Grayed(*cached), reloaded);
    EXPECT_EQ(121, reloaded[0].x) << "the reload grays the picture anew";
}

// No picture: the default texture, nothing thrown, the normal icon texture the same.
TEST_F(GrayedTextureLoaderTest, AMissingPictureShowsTheDefaultTexture)
{
    const rendering::TextureProxy grayed = Loader().Get("nowhere");
    rendering::TexturePtr texture;
    EXPECT_NO_THROW(texture = grayed->Get());
    ASSERT_TRUE(util::Mentor<rendering::Texture>::s_default);
    EXPECT_EQ(util::Mentor<rendering::Texture>::s_default->Get().Get(), texture.Get());
    EXPECT_EQ(texture.Get(), gui::LoadIconTexture("nowhere")->Get().Get());
}

// A maker that counts its calls and gives the panel only once it is told to.
struct CountingMaker
{
    gui::ComponentPtr operator()() const
    {
        ++*calls;
        return *gives ? panel : gui::ComponentPtr();
    }

    int* calls;
    bool* gives;
    gui::ComponentPtr panel;
};

const char* const kTestOptions = "ToolIconTestOptions";

// Icons of the switcher's move tool (hot key "m") and box tool ("x", with a test panel) in one
// group, the move tool selected; a fake clock for hot keys. The switcher, the factory and the
// grayed textures are given back.
class ToolIconTest : public apptest::IconControlsTest
{
protected:
    void SetUp() override
    {
        IconControlsTest::SetUp();
        CopyTextures({"move", "box", "rotate"});
        m_panelOptions = gui::ComponentPtr(new gui::Label("box options", math::Vec4(1, 1, 1, 1)));
        app::WidgetFactory::GetInstance()->RegisterGrouplessMaker(
            kTestOptions, CountingMaker{&m_made, &m_makerGives, m_panelOptions}, 0);
        Tools().SelectTool(Tools().GetMoveTool());
        m_moveIcon = AddIcon("ToolMove", Tools().GetMoveTool(), "");
        m_boxIcon = AddIcon("ToolBox", Tools().GetBoxTool(), kTestOptions);
    }
    void TearDown() override
    {
        m_moveIcon = app::ToolIconPtr();
        m_boxIcon = app::ToolIconPtr();
        m_panelOptions = gui::ComponentPtr();
        Tools().SelectTool(Tools().GetSketchTool());
        renderingtest::ForgetService<app::WidgetFactory>();
        IconControlsTest::TearDown();
    }

    static app::Tools& Tools() { return *app::Tools::GetInstance(); }
    app::ToolIconPtr AddIcon(const char* key, const app::ToolPtr& tool, const char* options)
    {
        const app::ToolIconPtr icon(new app::ToolIcon(m_group, key, tool, options));
        m_panel->AddChild(icon);
        icon->SetPosition(Vec2(10 + 50 * m_panel->GetChildren().size(), 10));
        return icon;
    }
    void Frame() { m_panel->Update(0.02f); }
    static void Key(int key, bool pressed)
    {
        input::KeyEvent event;
        event.key = key;
        event.pressed = pressed;
        Tools().OnKey(event);
    }
    static const gui::ComponentList& MenuContent()
    {
        static const gui::ComponentList none;
        const app::ContextMenu* menu = app::ContextMenu::s_current.Get();
        return menu ? menu->GetChildren() : none;
    }
    bool ShowsPanel() const
    {
        return MenuContent().size() == 1 && MenuContent()[0] == m_panelOptions;
    }

    const gui::RadioGroupPtr m_group{new gui::RadioGroup};
    int m_made = 0;
    bool m_makerGives = true;
    gui::ComponentPtr m_panelOptions;
    app::ToolIconPtr m_moveIcon;
    app::ToolIconPtr m_boxIcon;
};

// 32 x 32 with the landed selector border, which has no insets; the tool's picture and its
// grayed copy by the tool's name.
TEST_F(ToolIconTest, TheIconIsTheToolsPictureThirtyTwoSquare)
{
    EXPECT_EQ(Vec2(32, 32), m_boxIcon->GetOuterSize());
    ASSERT_EQ(1u, m_boxIcon->GetChildren().size());
    EXPECT_EQ(m_boxIcon->GetIcon().Get(), m_boxIcon->GetChildren()[0].Get());
    EXPECT_EQ(Vec2(32, 32), m_boxIcon->GetIcon()->GetSize());
    EXPECT_EQ(gui::LoadIconTexture("box").Get(), m_boxIcon->GetTexture().Get());
    EXPECT_EQ(app::GrayedTextureLoader::GetInstance()->Get("box").Get(),
              m_boxIcon->GetGrayedTexture().Get());
    EXPECT_EQ(m_moveIcon.Get(), m_group->GetSelected()) << "the first to join";
}

TEST_F(ToolIconTest, TheTooltipNamesTheHotKeyUnlessTheLanguageHasATooltip)
{
    UseLanguages("ToolMove = \"Move\";\nToolMove_Tooltip = \"Moves things\";\n",
                 {{"WithTip", "ToolMove = \"Bewegen\";\nToolMove_Tooltip = \"Bewegt Dinge\";\n"},
                  {"WithoutTip", "ToolMove = \"Bewegen\";\n"}});
    const struct
    {
        const char* language;
        app::ToolPtr tool;
        const char* tooltip;
    } rows[] = {
        {"WithTip", Tools().GetMoveTool(), "Bewegt Dinge"},
        {"WithTip", Tools().GetRotateTool(), "Bewegt Dinge"},
        {"WithoutTip", Tools().GetMoveTool(), "Bewegen (m)"},
        {"WithoutTip", Tools().GetRotateTool(), "Bewegen"},
    };
    ASSERT_EQ(0, Tools().GetHotKey(Tools().GetRotateTool()));
    for (const auto& row : rows)
    {
        app::Language::GetInstance()->Load(row.language);
        const app::ToolIconPtr icon(new app::ToolIcon(m_group, "ToolMove", row.tool, ""));
        EXPECT_EQ(row.tooltip, TooltipOf(*icon)) << row.language << ", " << row.tool->GetName();
    }
}

// Hot keys move the highlight: a held key only shows the lent tool's icon selected (and its
// panel), its release clicks the selected tool's icon in the next frame, and a tap clicks the
// tapped tool's icon.
TEST_F(ToolIconTest, TheIconsFollowTheSwitcher)
{
    testsupport::FakeClock clock(5000);
    int moveClicks = 0;
    int boxClicks = 0;
    CountClicks(*m_moveIcon, moveClicks);
    CountClicks(*m_boxIcon, boxClicks);
    OpenEntityOptions();
    const gui::ComponentPtr popup(new gui::Component(gui::LayoutPtr()));
    const auto popupOpen = [&] { return GUI().GetPopupLayer()->HasChild(popup); };
    const struct
    {
        const char* step;
        std::vector<std::pair<uint32_t, bool>> xKey; // time in ms, pressed
        std::vector<std::pair<uint32_t, bool>> mKey;
        app::ToolIcon* selected;
        app::ToolPtr selectedTool;
        int moveClicks;
        int boxClicks;
        bool closesMenus;
        bool panelShown;
    } steps[] = {
        {"x held", {{5000, true}}, {}, m_boxIcon.Get(), Tools().GetMoveTool(), 0, 0, false, true},
        {"x let go a second later",
         {{6000, false}},
         {},
         m_moveIcon.Get(),
         Tools().GetMoveTool(),
         1,
         0,
         true,
         false},
        {"x tapped",
         {{7000, true}, {7050, false}},
         {},
         m_boxIcon.Get(),
         Tools().GetBoxTool(),
         1,
         1,
         true,
         true},
        {"m tapped",
         {},
         {{8000, true}, {8050, false}},
         m_moveIcon.Get(),
         Tools().GetMoveTool(),
         2,
         1,
         true,
         false},
    };
    for (const auto& step : steps)
    {
        GUI().AddPopup(popup);
        for (const auto& [at, pressed] : step.xKey)
        {
            clock.Set(at);
            Key('x', pressed);
        }
        for (const auto& [at, pressed] : step.mKey)
        {
            clock.Set(at);
            Key('m', pressed);
        }
        Frame();
        EXPECT_EQ(step.selected, m_group->GetSelected()) << step.step;
        EXPECT_EQ(step.selectedTool, Tools().GetSelectedTool()) << step.step;
        EXPECT_EQ(step.moveClicks, moveClicks) << step.step;
        EXPECT_EQ(step.boxClicks, boxClicks) << step.step;
        EXPECT_EQ(step.closesMenus, !popupOpen()) << step.step;
        EXPECT_EQ(step.panelShown, ShowsPanel()) << step.step;
        Frame();
        EXPECT_EQ(step.moveClicks, moveClicks) << step.step << ", a frame later";
        EXPECT_EQ(step.boxClicks, boxClicks) << step.step << ", a frame later";
    }
    EXPECT_EQ(1, m_made) << "one panel for every showing";
}

// Made at the first showing and kept: each click shows the same panel as the context menu's
// only content, in the menu that closing the menus made anew.
TEST_F(ToolIconTest, TheOptionsPanelIsMadeOnceAndFillsTheContextMenu)
{
    OpenEntityOptions();
    for (int click = 1; click <= 3; ++click)
    {
        const app::ContextMenu* before = app::ContextMenu::s_current.Get();
        m_boxIcon->Click();
        EXPECT_NE(before, app::ContextMenu::s_current.Get()) << "the menus closed first";
        EXPECT_TRUE(ShowsPanel()) << "click " << click;
        EXPECT_EQ(1, m_made) << "click " << click;
        EXPECT_EQ(m_panelOptions, m_boxIcon->GetOptions());
    }
    EXPECT_EQ(Tools().GetBoxTool(), Tools().GetSelectedTool());
}

// No panel, no unknown ID and no empty answer touches the menu or opens "EntityOptions".
TEST_F(ToolIconTest, WithoutAPanelTheMenuIsLeftAlone)
{
    m_makerGives = false;
    const app::ToolIconPtr unknown = AddIcon("ToolRotate", Tools().GetRotateTool(), "NoSuchPanel");
    const struct
    {
        const char* name;
        app::ToolIcon& icon;
    } rows[] = {
        {"no options", *m_moveIcon},
        {"an unknown ID", *unknown},
        {"a maker that gives nothing", *m_boxIcon},
    };
    for (const auto& row : rows)
    {
        Clear();
        row.icon.ShowOptions();
        EXPECT_FALSE(GUI().FindWidget("EntityOptions")) << row.name;
        const app::ContextMenuPtr menu = OpenEntityOptions().second;
        const gui::ComponentPtr marker(new gui::Component(gui::LayoutPtr()));
        menu->RemoveAllChildren();
        menu->AddChild(marker);
        row.icon.ShowOptions();
        EXPECT_EQ(gui::ComponentList{marker}, menu->GetChildren()) << row.name;
        EXPECT_FALSE(row.icon.GetOptions()) << row.name;
    }
    EXPECT_EQ(2, m_made) << "asked at every showing";
}

// A maker that comes later, or that gives a panel later, is found at the next showing.
TEST_F(ToolIconTest, AMissingPanelIsLookedForAgain)
{
    const app::ToolIconPtr later = AddIcon("ToolRotate", Tools().GetRotateTool(), "LaterPanel");
    OpenEntityOptions();
    later->Click();
    EXPECT_FALSE(later->GetOptions());
    int made = 0;
    bool gives = true;
    const gui::ComponentPtr panel(new gui::Component(gui::LayoutPtr()));
    app::WidgetFactory::GetInstance()->RegisterGrouplessMaker(
        "LaterPanel", CountingMaker{&made, &gives, panel}, 0);
    later->Click();
    EXPECT_EQ(1, made);
    EXPECT_EQ(gui::ComponentList{panel}, MenuContent());

    // The click that selects the icon asks twice: its selection shows the options, then the
    // click itself.
    m_makerGives = false;
    m_boxIcon->Click();
    m_boxIcon->Click();
    EXPECT_EQ(3, m_made);
    EXPECT_FALSE(ShowsPanel());
    m_makerGives = true;
    m_boxIcon->Click();
    EXPECT_EQ(4, m_made);
    EXPECT_TRUE(ShowsPanel());
    m_boxIcon->Click();
    EXPECT_EQ(4, m_made);
}

// With no context menu open, the refresh of the entity options opens "EntityOptions", whose
// fresh menu then shows the panel.
TEST_F(ToolIconTest, WithoutAContextMenuTheRefreshOpensOneForThePanel)
{
    ASSERT_FALSE(GUI().FindWidget("EntityOptions"));
    ASSERT_FALSE(app::ContextMenu::s_current.Get());
    m_boxIcon->ShowOptions();
    EXPECT_EQ(1, m_made);
    EXPECT_EQ(m_panelOptions, m_boxIcon->GetOptions());
    EXPECT_TRUE(GUI().FindWidget("EntityOptions"));
    EXPECT_TRUE(ShowsPanel());
}

// Under a border of insets 3, 4, 5 and 6 (left, top, right, bottom), the content from (3, 4):
// the selected icon at its picture's colour whatever the colour around, framed 2 wide inside
// its 40 x 42 outer box; the other at 0.6 of the grayed picture, unframed.
// A closing toolbar opens nothing: the selected icon takes the selection with it instead of
// handing it to a neighbour, whose options would open the entity menu.
TEST_F(ToolIconTest, ADyingSelectedIconLeavesTheGroupWithoutASelection)
{
    Clear();
    ASSERT_EQ(m_moveIcon.Get(), m_group->GetSelected());
    m_panel->RemoveChild(m_moveIcon);
    m_moveIcon = app::ToolIconPtr();
    EXPECT_EQ(nullptr, m_group->GetSelected());
    EXPECT_EQ(0, m_made);
    EXPECT_FALSE(GUI().FindWidget("EntityOptions"));
    EXPECT_EQ(Tools().GetMoveTool(), Tools().GetSelectedTool());

    // Without the move tool's icon nothing is selected; the icon of a tool chosen later takes
    // the selection at the next frame.
    Frame();
    EXPECT_EQ(nullptr, m_group->GetSelected());
    Tools().SelectTool(Tools().GetBoxTool());
    Frame();
    EXPECT_EQ(m_boxIcon.Get(), m_group->GetSelected());
}

TEST_F(ToolIconTest, TheSelectedIconIsFramedAndTheOtherGrayedAndDimmed)
{
    WriteSolidPicture("rotate", Pixel(200, 100, 50, 255));
    WriteSolidPicture("pan", Pixel(200, 100, 50, 255));
    const gui::RadioGroupPtr group(new gui::RadioGroup);
    const app::ToolIconPtr selected(
        new app::ToolIcon(group, "ToolRotate", Tools().GetRotateTool(), ""));
    const app::ToolIconPtr other(new app::ToolIcon(group, "ToolPan", Tools().GetPanTool(), ""));
    GiveInsetBorder(*selected);
    GiveInsetBorder(*other);
    ASSERT_EQ(Vec2(40, 42), selected->GetOuterSize());
    const math::Vec4 around(0.5f, 0.8f, 0.3f, 1);
    const apptest::Frame lit = DrawOuter(*selected, around);
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());
    EXPECT_EQ(selected->GetTexture().Get(), selected->GetIcon()->GetTexture().Get());
    const apptest::Frame dim = DrawOuter(*other, around);
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());
    EXPECT_EQ(other->GetGrayedTexture().Get(), other->GetIcon()->GetTexture().Get());

    const apptest::PixelRow rows[] = {
        {"selected, inside", lit, 19, 20, 200, 100, 50},
        {"selected, content's left column", lit, 3, 20, 200, 100, 50},
        {"selected, left frame", lit, 0, 20, 255, 255, 255},
        {"selected, left frame's inner column", lit, 1, 20, 255, 255, 255},
        {"selected, inside the left frame", lit, 2, 20, 0, 0, 0},
        {"selected, right frame", lit, 39, 20, 255, 255, 255},
        {"selected, inside the right frame", lit, 37, 20, 0, 0, 0},
        {"selected, top frame", lit, 20, 0, 255, 255, 255},
        {"selected, inside the top frame", lit, 20, 2, 0, 0, 0},
        {"selected, bottom frame", lit, 20, 41, 255, 255, 255},
        {"selected, inside the bottom frame", lit, 20, 39, 0, 0, 0},
        {"selected, outside", lit, 42, 20, 0, 0, 0},
        {"other, inside", dim, 19, 20, 143 * 0.6, 118 * 0.6, 106 * 0.6},
        {"other, where a frame would be", dim, 0, 20, 0, 0, 0},
    };
    ExpectPixels(rows);
}

} // namespace tooliconstest
