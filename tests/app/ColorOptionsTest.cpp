#include "DrawFrame.h"
#include "UndoControlsFixture.h"

#include "app/entities/CircleEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/files/Serializer.h"
#include "app/undo/Undoer.h"
#include "app/widgets/AttribTextfield.h"
#include "app/widgets/ColorOptions.h"
#include "app/widgets/FileFinder.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/MultiColorChooser.h"
#include "app/widgets/SeparatorLines.h"
#include "app/widgets/TitleBar.h"
#include "app/widgets/WidgetFactory.h"
#include "app/widgets/Window.h"
#include "gui/Text.h"
#include "gui/components/Button.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/TextField.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Polygon.h"
#include "physics/water/Particle.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"
#include "support/LogCapture.h"

#include <SDL_keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace coloroptionstest
{

using math::Vec2;
using math::Vec4;
using util::String;

const Vec4 kWhite(1, 1, 1, 1);

input::KeyEvent Key(int key, char character = 0, bool shift = false)
{
    input::KeyEvent event(key, character, true, Vec2());
    event.shift = shift;
    return event;
}

// The first label in the component or below it, depth first.
const gui::Label* FirstLabel(const gui::Component& component)
{
    if (const auto* label = dynamic_cast<const gui::Label*>(&component))
        return label;
    for (const gui::ComponentPtr& child : component.GetChildren())
        if (const gui::Label* label = FirstLabel(*child))
            return label;
    return nullptr;
}

// A control as the rows below name it; a plain container as its children in brackets.
String Describe(const gui::Component& component)
{
    if (dynamic_cast<const app::EntityColorChooser*>(&component))
        return "colours";
    if (dynamic_cast<const app::AttribsColorChooser*>(&component))
        return "text colours";
    if (const auto* box = dynamic_cast<const app::DependantCheckbox*>(&component))
        return "box " + box->GetLabel()->GetText();
    if (dynamic_cast<const app::AttribTextfield*>(&component))
        return "field";
    if (dynamic_cast<const gui::LabeledSlider*>(&component))
        return "slider " + FirstLabel(component)->GetText();
    if (const auto* button = dynamic_cast<const gui::Button*>(&component))
        return "button " + button->GetLabel()->GetText();
    if (const auto* label = dynamic_cast<const gui::Label*>(&component))
        return "label '" + label->GetText() + "'" +
               (label->GetTextStyle().color == kWhite ? "" : " not white");
    if (dynamic_cast<const app::HorizontalLine*>(&component))
        return "line " + std::to_string(int(component.GetSize().y)) + " high";
    String text = "[";
    for (const gui::ComponentPtr& child : component.GetChildren())
        text += (text.size() > 1 ? ", " : "") + Describe(*child);
    return text + "]";
}

std::vector<String> Rows(const gui::Component& page)
{
    std::vector<String> rows;
    for (const gui::ComponentPtr& child : page.GetChildren())
        rows.push_back(Describe(*child));
    return rows;
}

// The colour page over groups of the scene's shapes, the texture "wood.png" at hand.
class ColorOptionsTest : public apptest::UndoControlsTest
{
protected:
    void SetUp() override
    {
        UndoControlsTest::SetUp();
        WritePictureAt(Files()->GetTextureDir() + "wood.png", 4, 4, 21);
    }

    template <class T> static util::SharedPtr<T> Added(T* entity)
    {
        const util::SharedPtr<T> added(entity);
        app::Scene::GetInstance()->AddEntity(app::EntityPtr(added.Get()));
        return added;
    }
    static util::SharedPtr<app::BoxEntity> AddedBox(const String& texture = String(),
                                                    Vec2 size = Vec2(1, 1), Vec2 at = Vec2(0, 0))
    {
        const auto box =
            Added(new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, at))));
        box->SetTextureName(texture);
        return box;
    }
    static util::SharedPtr<app::CircleEntity> AddedCircle(const String& texture = String())
    {
        const auto circle = Added(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, Vec2(3, 0)))));
        circle->SetTextureName(texture);
        return circle;
    }
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    // Built by the factory, in the fixture's panel when there is one.
    gui::ComponentPtr PageFor(const app::GroupPtr& group)
    {
        const gui::ComponentPtr page =
            app::WidgetFactory::GetInstance()->MakeBody("ColorOptions", group);
        if (page)
            m_panel->AddChild(page);
        return page;
    }
    // The page's child of the kind whose description is the text.
    template <class T = gui::Component>
    static util::SharedPtr<T> Find(const gui::Component& container, const String& description)
    {
        for (const gui::ComponentPtr& child : container.GetChildren())
            if (Describe(*child) == description)
                if (const auto found = util::SharedPtrDynamicCast<T>(child))
                    return found;
        ADD_FAILURE() << "no " << description;
        return util::SharedPtr<T>();
    }
    template <class T>
    static util::SharedPtr<script::TAttrib<T>> AttribOf(const app::Entity& entity, const char* name)
    {
        return util::SharedPtrDynamicCast<script::TAttrib<T>>(entity.FindVariable(name));
    }
    // The texture grid: the row whose second cell is a text field.
    static const gui::Component& Grid(const gui::Component& page)
    {
        for (const gui::ComponentPtr& row : page.GetChildren())
            if (row->GetChildren().size() == 4 &&
                dynamic_cast<const app::AttribTextfield*>(row->GetChildren()[1].Get()))
                return *row;
        ADD_FAILURE() << "no texture grid";
        return page;
    }
    static util::SharedPtr<app::AttribTextfield> TextureField(const gui::Component& page)
    {
        return util::SharedPtrDynamicCast<app::AttribTextfield>(Grid(page).GetChildren().at(1));
    }
    static gui::ButtonPtr GridButton(const gui::Component& page, size_t index)
    {
        return util::SharedPtrDynamicCast<gui::Button>(Grid(page).GetChildren().at(2 + index));
    }
    static const gui::Component& BoxTextPanel(const gui::Component& page)
    {
        const gui::ComponentList& rows = page.GetChildren();
        return *rows.at(rows.size() - 3);
    }

    static size_t Steps() { return History().GetUndoStack().size(); }
    static String TopStep()
    {
        const app::ActionPtr top = History().GetUndoTop();
        return top ? top->GetName() : String();
    }
    static size_t PopupCount() { return GUI().GetPopupLayer()->GetChildren().size(); }
    // A menu open as the pop-up, which the actions that close the menus take away.
    static void OpenMenu()
    {
        GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        ASSERT_EQ(1u, PopupCount());
    }
    static std::vector<String> SceneTextures()
    {
        std::vector<String> names;
        for (const app::EntityPtr& entity : app::Scene::GetInstance()->m_entityList)
            if (const auto* geom = dynamic_cast<const app::GeomEntity*>(entity.Get()))
                if (!dynamic_cast<const app::PlaneEntity*>(geom))
                    names.push_back(geom->GetTextureName());
        return names;
    }

    static void Type(gui::TextBox& field, const input::KeyEvent& event)
    {
        field.m_keys->OnKey(event);
    }
    // A left click at the GUI point, inside the field or not.
    void ClickAt(gui::TextBox& field, const Vec2& at)
    {
        PointAt(at);
        field.OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    }
};

// The controls by the kinds the group holds and the level, in the page's order; the texture
// remover only for a texture that loads.
TEST_F(ColorOptionsTest, ThePageHoldsTheControlsOfTheGroupsKindsAtItsLevel)
{
    const String colours = "colours", borders = "box " + T("DrawBorders"),
                 opaque = "box " + T("OpaqueBorders"), cake = "box " + T("DrawCake"),
                 blank = "label ''", remover = "button " + T("NoTexture");
    const String grid = "[label '" + T("Texture") + ": ', field, button " + T("TextureFind") +
                        "..., button " + T("TextureMatrixGenerate") + "]";
    const std::vector<String> boxText = {blank,
                                         "line 8 high",
                                         blank,
                                         "[[label '" + T("BoxText") + ":   ', field], slider " +
                                             T("TextSize") + ": ]",
                                         "label 'Text color:'",
                                         "text colours"};
    const auto join = [](std::vector<String> rows, const std::vector<String>& more)
    {
        rows.insert(rows.end(), more.begin(), more.end());
        return rows;
    };
    const auto hinges = []
    {
        return app::EntityList{app::EntityPtr(new app::HingeEntity(0.1f)),
                               app::EntityPtr(new app::SpringEntity(0.1f))};
    };
    const auto boxAndCircle = [] { return app::EntityList{AddedBox(), AddedCircle()}; };
    const std::vector<String> shapes = {colours, borders, opaque};
    const struct
    {
        const char* name;
        std::function<app::EntityList()> entities;
        int level;
        std::vector<String> rows;
    } cases[] = {
        {"box and circle at 1", boxAndCircle, 1, shapes},
        {"box and circle at 2", boxAndCircle, 2, join(join(shapes, {cake, blank, grid}), boxText)},
        {"joints at 1", hinges, 1, {colours}},
        {"joints at 2", hinges, 2, {colours}},
        {"joints at 3", hinges, 3, {colours}},
        {"polygon and hinge at 3",
         []
         {
             return app::EntityList{
                 Added(new app::PolyEntity(physics::CreateBoxPolygon(0, 0, 1, 1))),
                 app::EntityPtr(new app::HingeEntity(0.1f))};
         },
         3, join(shapes, {blank, grid})},
        {"a circle showing a texture at 2", [] { return app::EntityList{AddedCircle("wood.png")}; },
         2, join(shapes, {cake, blank, grid, remover})},
        {"a box showing a texture at 3",
         [] {
             return app::EntityList{AddedBox(), AddedBox("wood.png")};
         },
         3, join(join(shapes, {blank, grid, remover}), boxText)},
        {"a box showing a texture at 1", [] { return app::EntityList{AddedBox("wood.png")}; }, 1,
         shapes},
        {"a missing texture file", [] { return app::EntityList{AddedBox("missing.png")}; }, 2,
         join(join(shapes, {blank, grid}), boxText)},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        testsupport::LogCapture log;
        const gui::ComponentPtr page = PageFor(GroupOf(row.entities()));
        ASSERT_TRUE(page);
        EXPECT_EQ(row.rows, Rows(*page));
        m_scene.RemoveAllEntities();
    }

    // No body without entities, water or not.
    const app::GroupPtr water(new app::Group("water"));
    water->AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(0, 0), Vec2(0, 0))));
    EXPECT_FALSE(PageFor(water));
    EXPECT_FALSE(PageFor(app::GroupPtr(new app::Group("empty"))));
}

// The grid puts the field and the fitting beside the label and the browser: two columns 4
// apart, rows 1 apart. The box text's label and field share a row.
TEST_F(ColorOptionsTest, TheTextureGridHasTwoColumnsAndTheBoxTextARow)
{
    const gui::ComponentPtr page = PageFor(GroupOf({AddedBox()}));
    ASSERT_TRUE(page);
    page->ValidateLayout();
    const gui::Component& grid = Grid(*page);
    const gui::ComponentList& cells = grid.GetChildren();
    ASSERT_EQ(4u, cells.size());
    const math::real columnWidth = std::max(cells[0]->GetOuterSize().x, cells[2]->GetOuterSize().x);
    const math::real rowHeight = std::max(cells[0]->GetOuterSize().y, cells[1]->GetOuterSize().y);
    EXPECT_EQ(Vec2(0, 0), cells[0]->GetPosition());
    EXPECT_EQ(Vec2(columnWidth + 4, 0), cells[1]->GetPosition());
    EXPECT_EQ(Vec2(0, rowHeight + 1), cells[2]->GetPosition());
    EXPECT_EQ(Vec2(columnWidth + 4, rowHeight + 1), cells[3]->GetPosition());
    EXPECT_FALSE(cells[2]->GetTooltip());
    EXPECT_FALSE(cells[3]->GetTooltip());
    EXPECT_EQ(1u, TextureField(*page)->m_text->m_maxLines);

    const gui::Component& row = *BoxTextPanel(*page).GetChildren().at(0);
    ASSERT_EQ(2u, row.GetChildren().size());
    EXPECT_EQ(row.GetChildren()[0]->GetPosition().y, row.GetChildren()[1]->GetPosition().y);
    EXPECT_LT(row.GetChildren()[0]->GetPosition().x, row.GetChildren()[1]->GetPosition().x);
}

// "OpaqueBorders" follows "DrawBorders": enabled only while that is checked.
TEST_F(ColorOptionsTest, OpaqueBordersIsEnabledOnlyWhileDrawBordersIsChecked)
{
    const struct
    {
        const char* name;
        bool first;
        bool second;
        bool enabled;
    } cases[] = {
        {"both drawn", true, true, true},
        {"neither drawn", false, false, false},
        {"mixed", true, false, false},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const auto first = AddedBox(), second = AddedBox();
        AttribOf<bool>(*first, "drawBorder")->Set(row.first);
        AttribOf<bool>(*second, "drawBorder")->Set(row.second);
        const gui::ComponentPtr page = PageFor(GroupOf({first, second}));
        const auto borders = Find<app::DependantCheckbox>(*page, "box " + T("DrawBorders"));
        const auto opaque = Find<app::DependantCheckbox>(*page, "box " + T("OpaqueBorders"));
        ASSERT_TRUE(borders && opaque);
        EXPECT_FALSE(borders->GetMaster());
        EXPECT_EQ(borders, opaque->GetMaster());
        EXPECT_EQ(row.enabled, opaque->m_enabled);
        // A click checks an unchecked or mixed box, and unchecks a checked one.
        borders->Click();
        EXPECT_EQ(!row.enabled, opaque->m_enabled);
        EXPECT_EQ(!row.enabled, AttribOf<bool>(*first, "drawBorder")->Get());
        EXPECT_EQ(!row.enabled, AttribOf<bool>(*second, "drawBorder")->Get());
        m_scene.RemoveAllEntities();
    }
}

// Fitting is one step even with nothing to fit, whitens every shape keeping its alpha, lays
// a loaded texture over its box, and leaves the menus open.
TEST_F(ColorOptionsTest, FittingWhitensTheShapesAndLaysTheTextureOverTheBox)
{
    const auto plain = AddedCircle();
    Vec4 blue(0, 0, 1, 0.5f), red(1, 0, 0, 1);
    plain->SetColor(blue);
    const auto textured = AddedBox("wood.png", Vec2(2, 1), Vec2(3, 4));
    textured->SetColor(red);
    const gui::ComponentPtr page = PageFor(GroupOf({plain, textured}));
    OpenMenu();
    const size_t steps = Steps();
    GridButton(*page, 1)->Click();
    EXPECT_EQ(steps + 1, Steps());
    EXPECT_EQ("UndoTexture", TopStep());
    EXPECT_EQ(1u, PopupCount()) << "the menus stay";
    EXPECT_EQ(Vec4(1, 1, 1, 0.5f), plain->GetColor());
    EXPECT_EQ(Vec4(1, 1, 1, 1), textured->GetColor());
    const math::Mat3 matrix = textured->GetTextureMatrix();
    const struct
    {
        Vec2 local;
        Vec2 texture;
    } corners[] = {
        {Vec2(-1, -0.5f), Vec2(0, 0)}, {Vec2(1, 0.5f), Vec2(1, 1)}, {Vec2(1, -0.5f), Vec2(1, 0)}};
    for (const auto& corner : corners)
    {
        const Vec2 mapped = math::TransformPointAffine(matrix, corner.local);
        EXPECT_NEAR(corner.texture.x, mapped.x, 1e-6f);
        EXPECT_NEAR(corner.texture.y, mapped.y, 1e-6f);
    }

    // Without a shape that takes a texture: still one step.
    app::GenerateTextureMatrices({});
    EXPECT_EQ(steps + 2, Steps());
}

// Removing with nothing to remove records nothing and leaves the menus; otherwise every set
// name goes, loaded or not, the menus close and it is one step that undo takes back.
TEST_F(ColorOptionsTest, RemovingTexturesIsOneStepOnlyWhenOneWasSet)
{
    const auto bare = AddedBox();
    OpenMenu();
    app::RemoveTextures({app::GeomEntityPtr(bare.Get())});
    EXPECT_EQ(0u, Steps());
    EXPECT_EQ(1u, PopupCount());

    const auto wood = AddedBox("wood.png"), missing = AddedBox("missing.png");
    const gui::ComponentPtr page = PageFor(GroupOf({bare, wood, missing}));
    const auto remover = Find<gui::Button>(*page, "button " + T("NoTexture"));
    ASSERT_TRUE(remover);
    remover->Click();
    EXPECT_EQ((std::vector<String>{"", "", ""}), SceneTextures());
    EXPECT_EQ(0u, PopupCount());
    ASSERT_EQ(1u, Steps());
    EXPECT_EQ("UndoTexture", TopStep());
    History().Undo();
    std::vector<String> restored = SceneTextures();
    std::sort(restored.begin(), restored.end());
    EXPECT_EQ((std::vector<String>{"", "missing.png", "wood.png"}), restored);
}

// Enter writes the one line into every shape as one step; a click in and out is one more;
// the box text writes each key into every box without a step.
TEST_F(ColorOptionsTest, TheTextureFieldCommitsOneLineAndTheBoxTextIsLive)
{
    const auto box = AddedBox(), other = AddedBox();
    const auto circle = AddedCircle();
    const gui::ComponentPtr page = PageFor(GroupOf({box, other, circle}));
    page->ValidateLayout();
    const auto field = TextureField(*page);
    field->SetEditing(true);
    field->m_text->SelectAll();
    for (const char c : String("stone"))
        Type(*field, Key(c, c));
    EXPECT_EQ(0u, Steps()) << "typing alone writes nothing";
    for (const bool shift : {true, false})
        Type(*field, Key(SDLK_RETURN, 0, shift));
    EXPECT_EQ((std::vector<String>{"stone", "stone", "stone"}), SceneTextures());
    EXPECT_EQ(1u, field->m_text->m_lines.size());
    ASSERT_EQ(1u, Steps());
    EXPECT_EQ("UndoTexture", TopStep());
    field->SetEditing(false);

    const Vec2 inside = MiddleOf(*field), outside = inside + Vec2(0, 500);
    const size_t steps = Steps();
    ClickAt(*field, inside);
    ASSERT_TRUE(field->IsEditing());
    ClickAt(*field, outside);
    ASSERT_FALSE(field->IsEditing());
    EXPECT_EQ(steps + 1, Steps());

    const gui::Component& row = *BoxTextPanel(*page).GetChildren().at(0);
    const auto text = util::SharedPtrDynamicCast<app::AttribTextfield>(row.GetChildren().at(1));
    ASSERT_TRUE(text);
    text->SetEditing(true);
    text->m_text->MoveCursorToEnd();
    text->m_text->Deselect();
    const size_t before = Steps();
    for (const char* typed : {"h", "hi"})
    {
        Type(*text, Key(typed[std::strlen(typed) - 1], typed[std::strlen(typed) - 1]));
        for (const auto& written : {box, other})
            EXPECT_EQ(typed, AttribOf<String>(*written, "text")->Get());
    }
    text->SetEditing(false);
    EXPECT_EQ(before, Steps());
}

// The size slider over differing sizes shows NaN; a drag sets one size in both, one step.
TEST_F(ColorOptionsTest, TheTextSizeSliderIsLogarithmicAndOneStepPerDrag)
{
    const auto small = AddedBox(), large = AddedBox();
    AttribOf<float>(*small, "textScale")->Set(0.1f);
    AttribOf<float>(*large, "textScale")->Set(0.2f);
    const gui::ComponentPtr page = PageFor(GroupOf({small, large}));
    page->ValidateLayout();
    const auto labeled =
        util::SharedPtrDynamicCast<gui::LabeledSlider>(BoxTextPanel(*page).GetChildren().at(1));
    ASSERT_TRUE(labeled);
    EXPECT_EQ("NaN", labeled->GetValueField()->GetText());
    EXPECT_EQ(String(), labeled->GetUnit());
    gui::Slider& slider = *labeled->GetSlider();
    EXPECT_TRUE(slider.IsLogarithmic());
    EXPECT_EQ((std::pair<double, double>(0.01, 100)), slider.GetRange());

    Drag(slider, 2, slider.GetSize().x * 0.75f);
    const float first = AttribOf<float>(*small, "textScale")->Get();
    EXPECT_GT(first, 1.0f);
    EXPECT_EQ(first, AttribOf<float>(*large, "textScale")->Get());
    ASSERT_EQ(1u, Steps());
    EXPECT_EQ("UndoSliderChange", TopStep());
}

// The browser opens beside the pointer as the one pop-up with a close button; a choice
// there textures every shape of the group.
TEST_F(ColorOptionsTest, TheBrowserWindowOpensAtThePointerAndTexturesTheShapes)
{
    const auto box = AddedBox();
    const auto circle = AddedCircle();
    const gui::ComponentPtr page = PageFor(GroupOf({box, circle}));
    OpenMenu();
    PointAt(Vec2(10, 10));
    GridButton(*page, 0)->Click();
    ASSERT_EQ(1u, PopupCount()) << "the open menu gave way";
    const auto window =
        util::SharedPtrDynamicCast<app::Window>(GUI().GetPopupLayer()->GetChildren().at(0));
    ASSERT_TRUE(window);
    EXPECT_EQ(T("LoadTexture"), window->GetTitle());
    EXPECT_EQ(0, window->GetFlags());
    EXPECT_EQ(Vec2(12, 10), window->GetPosition());
    EXPECT_EQ(1u, window->GetTitleBar()->GetButtons()->GetChildren().size());
    const auto finder = util::SharedPtrDynamicCast<app::TextureFinder>(window->GetChildren().at(1));
    ASSERT_TRUE(finder);
    EXPECT_EQ(2u, finder->GetEntities().size());

    gui::ButtonPtr entry;
    for (const gui::ComponentPtr& column : finder->GetChildren().at(1)->GetChildren())
        for (const gui::ComponentPtr& child : column->GetChildren())
            if (const auto button = util::SharedPtrDynamicCast<gui::Button>(child))
                if (button->GetLabel()->GetText() == "wood.png")
                    entry = button;
    ASSERT_TRUE(entry);
    entry->Click();
    EXPECT_EQ((std::vector<String>{"wood.png", "wood.png"}), SceneTextures());
    EXPECT_EQ("UndoTexture", TopStep());
}

// The browser and remover die with the page; the fitting lives while the group does.
TEST_F(ColorOptionsTest, TheButtonsStopWithTheirOwners)
{
    const auto box = AddedBox("wood.png");
    app::GroupPtr group = GroupOf({box});
    gui::ComponentPtr page = PageFor(group);
    const gui::ButtonPtr browse = GridButton(*page, 0), fit = GridButton(*page, 1);
    const auto remover = Find<gui::Button>(*page, "button " + T("NoTexture"));
    ASSERT_TRUE(remover);
    m_panel->RemoveChild(page);
    page = gui::ComponentPtr();

    browse->Click();
    remover->Click();
    EXPECT_EQ(0u, PopupCount());
    EXPECT_EQ("wood.png", box->GetTextureName());
    EXPECT_EQ(0u, Steps());
    fit->Click();
    EXPECT_EQ(1u, Steps()) << "the group still lives";
    group = app::GroupPtr();
    fit->Click();
    EXPECT_EQ(1u, Steps());
}

// Drawn on black: the grid lights its four cells, two columns by two rows, and the text
// colour's label is white.
class ColorOptionsDrawTest : public ColorOptionsTest
{
protected:
    void SetUp() override
    {
        ColorOptionsTest::SetUp();
        apptest::BeginGUIDraw(m_window);
        rendering::Renderer::GetInstance()->SetColor(Vec4(0, 0, 0, 0));
        rendering::Renderer::GetInstance()->SetColor(kWhite);
    }
    void TearDown() override
    {
        apptest::EndGUIDraw();
        ColorOptionsTest::TearDown();
    }

    // The component with its corner at the GUI point -shift.
    static apptest::Frame DrawShifted(gui::Component& component, Vec2 shift)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const rendering::MatrixScope matrix;
        glTranslatef(-shift.x, -shift.y, 0);
        component.Draw();
        return apptest::Frame::Read();
    }
    // The brightest red, green or blue in the GUI rectangle of the frame, top row first.
    static int Brightest(const apptest::Frame& frame, int x0, int y0, int x1, int y1)
    {
        int brightest = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, apptest::kFrameHeight); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, apptest::kFrameWidth); ++x)
            {
                const unsigned char* p = frame.At(x, apptest::kFrameHeight - 1 - y);
                brightest = std::max({brightest, int(p[0]), int(p[1]), int(p[2])});
            }
        return brightest;
    }
};

TEST_F(ColorOptionsDrawTest, TheGridLightsTwoColumnsAndTheTextColorLabelIsWhite)
{
    const gui::ComponentPtr page = PageFor(GroupOf({AddedBox()}));
    page->ValidateLayout();
    gui::Component& grid = const_cast<gui::Component&>(Grid(*page));
    const gui::ComponentList& cells = grid.GetChildren();
    // Each row drawn with the second column from frame x 32: the frame shows both columns'
    // ends and the 4 units between them.
    const int split = 32;
    for (const size_t first : {size_t(0), size_t(2)})
    {
        SCOPED_TRACE(first ? "second row" : "first row");
        const Vec2 shift(cells[1]->GetPosition().x - split, cells[first]->GetPosition().y);
        const apptest::Frame frame = DrawShifted(grid, shift);
        const int height =
            int(std::max(cells[first]->GetOuterSize().y, cells[first + 1]->GetOuterSize().y));
        EXPECT_LT(0, Brightest(frame, 0, 0, split - 4, height)) << "the first column";
        EXPECT_LT(0, Brightest(frame, split, 0, apptest::kFrameWidth, height))
            << "the second column";
        EXPECT_EQ(0, Brightest(frame, split - 4, 0, split, height)) << "the gap between";
    }

    const gui::ComponentList& rows = page->GetChildren();
    gui::Component& label = *rows.at(rows.size() - 2);
    ASSERT_EQ("label 'Text color:'", Describe(label));
    const apptest::Frame text = DrawShifted(label, Vec2(0, 0));
    bool lit = false;
    for (int y = 0; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < apptest::kFrameWidth; ++x)
        {
            const unsigned char* p = text.At(x, y);
            lit |= p[0] > 200;
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y << " is grey or white";
        }
    EXPECT_TRUE(lit);
}

} // namespace coloroptionstest
