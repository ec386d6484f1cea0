#include "ContextMenuFixture.h"
#include "SceneFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/TextBox.h"
#include "physics/body/Box.h"
#include "script/Objects.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <vector>

namespace chooserstest
{

using math::Vec2;
using IntAttrib = util::SharedPtr<script::TAttrib<int>>;

const physics::Geom::AttractType kLinear = physics::Geom::ATTRACT_LINEAR;
const physics::Geom::AttractType kQuadratic = physics::Geom::ATTRACT_QUADRATIC;
const char* const kLevelWindow = "LevelChooserWindow";

util::String TextOf(const gui::Component& component)
{
    return dynamic_cast<const gui::TextBox&>(component).GetText();
}

// A radio button's text is its second child, after the ring.
util::String ButtonText(const gui::Component& button)
{
    return TextOf(*button.GetChildren().at(1));
}

util::String TooltipOf(const gui::Component& component)
{
    const auto* box = dynamic_cast<const gui::TextBox*>(component.GetTooltip().Get());
    return box ? box->GetText() : "(none)";
}

// A window body holding nothing but a level chooser.
void RegisterLevelWindow()
{
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    if (factory.HasMaker(kLevelWindow))
        return;
    factory.RegisterMaker(
        kLevelWindow,
        [](const app::GroupPtr&)
        {
            const gui::ComponentPtr body(
                new gui::Component(gui::LayoutPtr(new gui::ListLayout(gui::Layout::Vertical, 0))));
            body->AddChild(app::GUILevelChooserPtr(new app::GUILevelChooser));
            return body;
        },
        0);
}

class ChoosersTest : public apptest::ContextMenuTest
{
protected:
    static IntAttrib Level()
    {
        return util::SharedPtrDynamicCast<script::TAttrib<int>>(GUI().FindVariable("level"));
    }
    // As the console sets it.
    static void TypeLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    static util::String Selected(const app::GUILevelChooser& chooser)
    {
        const gui::AbstractRadioButton* selected = chooser.GetGroup()->GetSelected();
        return selected == chooser.GetSimpleButton().Get()     ? "simple"
               : selected == chooser.GetMediumButton().Get()   ? "medium"
               : selected == chooser.GetAdvancedButton().Get() ? "advanced"
                                                               : "none";
    }
    static util::String Selected(const app::AttractTypeSelector& selector)
    {
        const gui::AbstractRadioButton* selected = selector.GetGroup()->GetSelected();
        return selected == selector.GetLinearButton().Get()      ? "linear"
               : selected == selector.GetQuadraticButton().Get() ? "quadratic"
                                                                 : "none";
    }
    static physics::GeomList Shapes(const std::vector<physics::Geom::AttractType>& types)
    {
        physics::GeomList shapes;
        for (const physics::Geom::AttractType type : types)
        {
            const physics::GeomPtr box(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
            box->SetAttractType(type);
            shapes.push_back(box);
        }
        return shapes;
    }
    // The states of boxes A to G.
    static std::vector<int> States(const app::CollideSetMenu& menu)
    {
        std::vector<int> states;
        for (const gui::CheckboxPtr& box : menu.GetBoxes())
            states.push_back(box->GetState());
        return states;
    }
    static IntAttrib CollideSet(const app::Entity& entity)
    {
        return util::SharedPtrDynamicCast<script::TAttrib<int>>(entity.FindVariable("collideSet"));
    }
    // A box of the collision groups and a laser pen of its own, grouped, each write to either
    // counted.
    struct BoxAndPen
    {
        BoxAndPen(int boxSet, int penSet)
            : box(new app::BoxEntity(
                  util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0))))),
              pen(new app::LaserPenEntity(1)), group(new app::Group()),
              boxWrites(new apptest::Counter), penWrites(new apptest::Counter)
        {
            CollideSet(*box)->Set(boxSet);
            pen->m_collideSet->Set(penSet);
            group->Add(box);
            group->Add(pen);
            CollideSet(*box)->AddCallback(boxWrites->Callback());
            pen->m_collideSet->AddCallback(penWrites->Callback());
        }
        int BoxSet() const { return CollideSet(*box)->Get(); }
        int PenSet() const { return pen->m_collideSet.Get(); }

        app::EntityPtr box;
        util::SharedPtr<app::LaserPenEntity> pen;
        app::GroupPtr group;
        util::SharedPtr<apptest::Counter> boxWrites;
        util::SharedPtr<apptest::Counter> penWrites;
    };
};

// The texts come from the English table; the level buttons explain themselves.
TEST_F(ChoosersTest, TheChoosersShowTheirTranslatedTexts)
{
    const app::GUILevelChooserPtr level(new app::GUILevelChooser);
    ASSERT_EQ(2u, level->GetChildren().size());
    EXPECT_EQ("Level:", TextOf(*level->GetChildren()[0]));
    EXPECT_EQ(level->GetChildren()[1].Get(), level->GetSimpleButton()->GetParent().Get());
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetSliderBorder().Get(), level->GetBorder().Get());
    const app::AttractTypeSelectorPtr attraction(new app::AttractTypeSelector(Shapes({kLinear})));
    ASSERT_EQ(3u, attraction->GetChildren().size());
    EXPECT_EQ("Fall-off", TextOf(*attraction->GetChildren()[0]));
    EXPECT_EQ(T("AttractionFalloff_Tooltip"), TooltipOf(*attraction->GetChildren()[0]));
    const app::CollideSetMenuPtr groups(new app::CollideSetMenu(app::GroupPtr(new app::Group())));
    const struct
    {
        const char* name;
        const gui::Component& button;
        const char* text;
        const char* tooltipKey;
    } rows[] = {
        {"simple", *level->GetSimpleButton(), "Simple", "Level_Simple_Tooltip"},
        {"medium", *level->GetMediumButton(), "Medium", "Level_Medium_Tooltip"},
        {"advanced", *level->GetAdvancedButton(), "Advanced", "Level_Advanced_Tooltip"},
        {"linear", *attraction->GetLinearButton(), "Linear", "AttractionLinearFalloff_Tooltip"},
        {"quadratic", *attraction->GetQuadraticButton(), "Quadratic",
         "AttractionQuadraticFalloff_Tooltip"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.text, ButtonText(row.button)) << row.name;
        EXPECT_EQ(T(row.tooltipKey), TooltipOf(row.button)) << row.name;
    }
    ASSERT_EQ(7u, groups->GetBoxes().size());
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(util::String("Collision group ") + char('A' + i),
                  TextOf(*groups->GetBoxes()[i]->GetLabel()));
}

// Below 2 is simple, above 2 advanced; a chooser follows the console's changes, a new one
// starts from the level there is, and showing a level outside 1 to 3 writes none back.
TEST_F(ChoosersTest, TheLevelChooserFollowsLevel)
{
    const app::GUILevelChooserPtr chooser(new app::GUILevelChooser);
    EXPECT_EQ("medium", Selected(*chooser)) << "the default, 2";
    const struct
    {
        int level;
        const char* shown;
    } rows[] = {{-3, "simple"},  {0, "simple"},   {1, "simple"}, {2, "medium"},
                {3, "advanced"}, {9, "advanced"}, {2, "medium"}};
    for (const auto& row : rows)
    {
        const int rebuilds = GUI().GetRebuildCount();
        TypeLevel(row.level);
        EXPECT_EQ(rebuilds + 1, GUI().GetRebuildCount()) << row.level;
        EXPECT_EQ(row.shown, Selected(*chooser)) << row.level;
        EXPECT_EQ(row.shown, Selected(*app::GUILevelChooserPtr(new app::GUILevelChooser)))
            << row.level << ", a new chooser";
        EXPECT_EQ(row.level, Level()->Get()) << "the chooser writes nothing back";
    }
}

// Choosing the level there is writes and rebuilds nothing; another level is written once and
// rebuilds once.
TEST_F(ChoosersTest, OnlyAnotherLevelIsWritten)
{
    const app::GUILevelChooserPtr chooser(new app::GUILevelChooser);
    const util::SharedPtr<apptest::Counter> writes(new apptest::Counter);
    Level()->AddCallback(writes->Callback());
    const int rebuilds = GUI().GetRebuildCount();
    chooser->GetMediumButton()->Click();
    EXPECT_EQ(0, writes->calls);
    EXPECT_EQ(rebuilds, GUI().GetRebuildCount());
    EXPECT_EQ(2, Level()->Get());

    chooser->GetSimpleButton()->Click();
    EXPECT_EQ(1, Level()->Get());
    EXPECT_EQ(1, writes->calls);
    EXPECT_EQ(rebuilds + 1, GUI().GetRebuildCount());
    EXPECT_EQ("simple", Selected(*chooser));
}

// The buttons that die with a chooser move the group's selection on; the dying chooser must
// not take that for a choice.
TEST_F(ChoosersTest, AChooserThatGoesWritesNothing)
{
    const util::SharedPtr<apptest::Counter> writes(new apptest::Counter);
    Level()->AddCallback(writes->Callback());
    const int rebuilds = GUI().GetRebuildCount();
    for (const int level : {1, 2, 3})
    {
        Level()->Set(level);
        app::GUILevelChooserPtr chooser(new app::GUILevelChooser);
        chooser = app::GUILevelChooserPtr();
        EXPECT_EQ(level, Level()->Get());
    }
    EXPECT_EQ(3, writes->calls) << "the test's own";
    EXPECT_EQ(rebuilds + 3, GUI().GetRebuildCount());
}

// The rebuild that a click starts replaces the window's body, the clicked chooser with it,
// from inside the chooser's own callback.
TEST_F(ChoosersTest, AClickInAnOpenWindowRebuildsItsBody)
{
    RegisterLevelWindow();
    const app::WidgetPtr window = app::Widget::Create(kLevelWindow, kLevelWindow, app::GroupPtr());
    GUI().AddWindow(window);
    const gui::ComponentWeakPtr oldBody(window->GetBody().Get());
    gui::AbstractButton* advanced =
        util::SharedPtrDynamicCast<app::GUILevelChooser>(window->GetBody()->GetChildren().at(0))
            ->GetAdvancedButton()
            .Get();
    const int rebuilds = GUI().GetRebuildCount();
    advanced->Click();
    EXPECT_EQ(3, Level()->Get());
    EXPECT_EQ(rebuilds + 1, GUI().GetRebuildCount());
    ASSERT_TRUE(window->GetBody());
    EXPECT_FALSE(oldBody.Get()) << "the old body, the clicked chooser in it, is gone";
    const app::GUILevelChooserPtr rebuilt =
        util::SharedPtrDynamicCast<app::GUILevelChooser>(window->GetBody()->GetChildren().at(0));
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ("advanced", Selected(*rebuilt));
}

// Fall-offs that agree show their button, any disagreement none, and so does an empty list.
TEST_F(ChoosersTest, TheAttractionSelectorShowsTheCommonFalloff)
{
    const struct
    {
        const char* name;
        std::vector<physics::Geom::AttractType> types;
        const char* shown;
    } rows[] = {
        {"one linear", {kLinear}, "linear"},
        {"one quadratic", {kQuadratic}, "quadratic"},
        {"three linear", {kLinear, kLinear, kLinear}, "linear"},
        {"linear and quadratic", {kLinear, kQuadratic}, "none"},
        {"the last differs", {kQuadratic, kQuadratic, kLinear}, "none"},
        {"no shapes", {}, "none"},
    };
    for (const auto& row : rows)
    {
        const physics::GeomList shapes = Shapes(row.types);
        const app::AttractTypeSelectorPtr selector(new app::AttractTypeSelector(shapes));
        EXPECT_EQ(row.shown, Selected(*selector)) << row.name;
        selector->Update(0.02f);
        EXPECT_EQ(row.shown, Selected(*selector)) << row.name << ", a frame later";
    }
}

// A click writes its fall-off into every shape and stays shown; a change made elsewhere (a
// load, an undo) shows after the next frame.
TEST_F(ChoosersTest, AClickSetsEveryShapesFalloff)
{
    const physics::GeomList shapes = Shapes({kLinear, kQuadratic});
    const app::AttractTypeSelectorPtr selector(new app::AttractTypeSelector(shapes));
    selector->GetQuadraticButton()->Click();
    for (int frame = 0; frame < 3; ++frame)
    {
        selector->Update(0.02f);
        EXPECT_EQ("quadratic", Selected(*selector)) << "frame " << frame;
    }
    EXPECT_EQ(kQuadratic, shapes[0]->GetAttractType());
    EXPECT_EQ(kQuadratic, shapes[1]->GetAttractType());

    shapes[0]->SetAttractType(kLinear);
    shapes[1]->SetAttractType(kLinear);
    selector->Update(0.02f);
    EXPECT_EQ("linear", Selected(*selector));

    const app::AttractTypeSelectorPtr empty(new app::AttractTypeSelector(physics::GeomList()));
    empty->GetLinearButton()->Click();
    empty->Update(0.02f);
    EXPECT_EQ("none", Selected(*empty));
}

// A box in group A alone beside a laser pen in all seven: A on, the others mixed. A click on B
// adds B to the box only; a click on the on box A takes A from both.
TEST_F(ChoosersTest, TheCollisionBoxesShowAndSetTheCommonGroups)
{
    const BoxAndPen fixture(1, 127);
    const app::CollideSetMenuPtr menu(new app::CollideSetMenu(fixture.group));
    EXPECT_EQ((std::vector<int>{1, 2, 2, 2, 2, 2, 2}), States(*menu));
    EXPECT_EQ(0, fixture.boxWrites->calls + fixture.penWrites->calls) << "showing writes nothing";

    menu->GetBoxes()[1]->Click();
    EXPECT_EQ(3, fixture.BoxSet());
    EXPECT_EQ(127, fixture.PenSet());
    EXPECT_EQ(1, fixture.boxWrites->calls);
    EXPECT_EQ(0, fixture.penWrites->calls);
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2, 2, 2, 2}), States(*menu));

    menu->GetBoxes()[0]->Click();
    EXPECT_EQ(2, fixture.BoxSet());
    EXPECT_EQ(126, fixture.PenSet());
    EXPECT_EQ(2, fixture.boxWrites->calls);
    EXPECT_EQ(1, fixture.penWrites->calls);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 2, 2, 2, 2}), States(*menu));
}

// Without a shape or laser pen every box is mixed, and a click writes nothing and leaves it so.
TEST_F(ChoosersTest, WithoutShapesEveryCollisionBoxStaysMixed)
{
    const app::GroupPtr group(new app::Group());
    group->Add(app::EntityPtr(new apptest::RecordingEntity));
    const app::CollideSetMenuPtr menu(new app::CollideSetMenu(group));
    const std::vector<int> mixed(7, 2);
    EXPECT_EQ(mixed, States(*menu));
    for (const gui::CheckboxPtr& box : menu->GetBoxes())
        box->Click();
    EXPECT_EQ(mixed, States(*menu));
}

// Bits 7 and 8 are no collision group: they count for no box and survive every click.
TEST_F(ChoosersTest, BitsAboveTheSevenGroupsSurviveEveryClick)
{
    const BoxAndPen fixture(0x181, 0x181);
    const app::CollideSetMenuPtr menu(new app::CollideSetMenu(fixture.group));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 0}), States(*menu));
    for (int round = 0; round < 2; ++round)
        for (const gui::CheckboxPtr& box : menu->GetBoxes())
        {
            box->Click();
            EXPECT_EQ(0x180, fixture.BoxSet() & ~0x7f);
            EXPECT_EQ(0x180, fixture.PenSet() & ~0x7f);
        }
    EXPECT_EQ(0x181, fixture.BoxSet()) << "two clicks on each box";
    EXPECT_EQ(0x181, fixture.PenSet());
}

// A value typed in the console shows at once, without a frame.
TEST_F(ChoosersTest, AConsoleChangeShowsAtOnce)
{
    const BoxAndPen fixture(1, 1);
    const app::CollideSetMenuPtr menu(new app::CollideSetMenu(fixture.group));
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0, 0}), States(*menu));
    CollideSet(*fixture.box)->SetValue(script::ToObject(6));
    EXPECT_EQ((std::vector<int>{2, 2, 2, 0, 0, 0, 0}), States(*menu));
    fixture.pen->m_collideSet->SetValue(script::ToObject(6));
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0, 0, 0, 0}), States(*menu));
    EXPECT_EQ(2, fixture.boxWrites->calls + fixture.penWrites->calls) << "the console's alone";
}

} // namespace chooserstest
