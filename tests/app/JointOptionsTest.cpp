/*
 * Checks the option pages that edit the springs, hinges, tracers and laser pens of a group. A test
 * puts entities into the scene and the group, builds a page from the group, and reads its controls
 * or works them with simulated drags, clicks and typed values. The results are then checked on the
 * entities, in the shown text and partly in the undo history. Which controls a page has is settled
 * when it is built, from the group's content and the "level" variable, so both must be ready
 * before that.
 */
#include "UndoControlsFixture.h"

#include "app/base/FileNames.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/JointOptions.h"
#include "gui/components/Button.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/TextField.h"
#include "physics/body/Box.h"
#include "script/Objects.h"
#include "script/Parser.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace jointoptionstest
{

using math::Vec2;
using util::String;

// Infinity stands for "no limit" in the hinge settings and for the far right end of some sliders.
const float kInf = std::numeric_limits<float>::infinity();
// Not a number is the length of an unconnected spring, and sliders show it when the selected
// entities disagree. It never equals itself, so the tests compare the shown text or use isnan.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The four pages over entities the test makes; "level" given back afterwards.
class JointOptionsTest : public apptest::UndoControlsTest
{
protected:
    void TearDown() override
    {
        Clear();
        UndoControlsTest::TearDown();
    }
    // Sets the level through the GUI variable. Pages built earlier are not expected to change, so
    // call this before building one.
    static void SetLevel(int level)
    {
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    // Takes over the raw pointer and enters the entity in both the scene and the current group.
    // After m_group is replaced, new entities go to the new group, and the old ones remain in the
    // scene without affecting a new page.
    template <class T> util::SharedPtr<T> Added(T* entity)
    {
        const util::SharedPtr<T> held(entity);
        m_scene.AddEntity(held);
        m_group->Add(held);
        return held;
    }
    // By default the length is that of a spring without ends, so a test that needs a usable length
    // has to pass one.
    util::SharedPtr<app::SpringEntity> Spring(float length = kNaN, float strength = 0.5f)
    {
        const auto spring = Added(new app::SpringEntity(1));
        spring->GetLengthAttrib()->Set(length);
        spring->GetStrengthFactorAttrib()->Set(strength);
        return spring;
    }
    // Something that none of the four pages edits, used to show that they skip foreign entities.
    void Box()
    {
        Added(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(0, 0)))));
    }
    // The page's labelled sliders and check boxes by their shown names.
    static gui::LabeledSlider* Slider(const gui::ComponentPtr& page, const char* key)
    {
        // Looks at direct children and returns the first slider whose text starts with the
        // translated name, or null. A prefix has to do, because the collected text goes on with
        // the value.
        for (const gui::ComponentPtr& child : page->GetChildren())
            if (auto* slider = dynamic_cast<gui::LabeledSlider*>(child.Get()))
                if (util::StartsWith(TextOf(*slider), T(key)))
                    return slider;
        return nullptr;
    }
    // Gathers the component's own text first and then that of its children in order, at any depth.
    // For a labelled slider this puts the name before the value.
    static String TextOf(const gui::Component& component)
    {
        String text;
        if (const auto* box = dynamic_cast<const gui::TextBox*>(&component))
            text = box->GetText();
        for (const gui::ComponentPtr& child : component.GetChildren())
            text += TextOf(*child);
        return text;
    }
    static String ValueText(const gui::LabeledSlider& slider)
    {
        return slider.GetValueField()->GetText();
    }
    // The kinds of the page's children in order: "slider <name>", "box <name>", "button",
    // "selector".
    static std::vector<String> Controls(const gui::ComponentPtr& page)
    {
        std::vector<String> controls;
        // A missing page gives an empty list, so comparing it with expected controls fails cleanly
        // instead of crashing.
        if (!page)
            return controls;
        for (const gui::ComponentPtr& child : page->GetChildren())
        {
            if (dynamic_cast<const gui::LabeledSlider*>(child.Get()))
                controls.push_back("slider " + TextOf(*child).substr(0, TextOf(*child).find(':')));
            else if (const auto* box = dynamic_cast<const app::DependantCheckbox*>(child.Get()))
                controls.push_back("box " + box->GetLabel()->GetText());
            else if (dynamic_cast<const gui::Button*>(child.Get()))
                controls.push_back("button");
            else if (dynamic_cast<const app::HingeControllerSelector*>(child.Get()))
                controls.push_back("selector");
            else
                controls.push_back("other");
        }
        return controls;
    }
    // The knob dragged past the left (-1) or the right (+1) end of the track.
    void DragToEnd(gui::LabeledSlider& labeled, int end)
    {
        // The drag starts mid-track and ends 20 beyond the edge, so the knob reaches its end stop
        // whatever the rounding. The exact end matters because several sliders give it a special
        // value such as 0 or infinity.
        gui::Slider& slider = *labeled.GetSlider();
        const math::real middle = slider.GetSize().x / 2;
        Drag(slider, middle, end < 0 ? -20 : slider.GetSize().x + 20);
    }

    app::GroupPtr m_group{new app::Group("parts")};
};

// ---- Springs ----

TEST_F(JointOptionsTest, TheSpringPageEditsTheGroupsSpringsOnly)
{
    Box();
    EXPECT_FALSE(app::MakeSpringOptions(m_group)) << "no spring, no page";
    const auto spring = Spring(2, 0.25f);
    // A box on either side of the spring makes sure the page picks springs by kind and not by
    // position.
    Box();
    const gui::ComponentPtr page = app::MakeSpringOptions(m_group);
    ASSERT_TRUE(page);
    EXPECT_EQ((std::vector<String>{"slider " + T("SpringStrength"), "slider " + T("SpringDamping"),
                                   "slider " + T("SpringLength")}),
              Controls(page));
    EXPECT_EQ("0.250", ValueText(*Slider(page, "SpringStrength")));

    // A second spring of another strength: the common value is gone, one drag gives both one.
    Spring(2, 0.5f);
    const gui::ComponentPtr both = app::MakeSpringOptions(m_group);
    gui::LabeledSlider& strength = *Slider(both, "SpringStrength");
    // With strengths of 0.25 and 0.5 there is no common value to show.
    EXPECT_EQ("NaN", ValueText(strength));
    // Taken before the drag, to prove that changing two springs at once makes a single undo step.
    const size_t before = History().GetUndoStack().size();
    gui::Slider& track = *strength.GetSlider();
    Drag(track, track.GetSize().x / 3, track.GetSize().x / 2);
    std::vector<float> strengths;
    // The group also holds boxes. The cast yields null for them, so just the springs are
    // collected.
    for (const app::EntityPtr& entity : m_group->m_entities)
        if (const auto* each = dynamic_cast<const app::SpringEntity*>(entity.Get()))
            strengths.push_back(each->GetStrengthFactorAttrib()->Get());
    ASSERT_EQ(2u, strengths.size());
    EXPECT_EQ(strengths[0], strengths[1]);
    EXPECT_FALSE(std::isnan(strengths[0]));
    ASSERT_EQ(before + 1, History().GetUndoStack().size());
    EXPECT_EQ("UndoSliderChange", History().GetUndoStack().back()->GetName());
}

// The range runs from a tenth of the shortest length to ten times the longest: 2 and 5 give 0.2 to
// 50. A shortest length of 0 has no logarithm, so the range falls back to 0.1 to 10 as a whole,
// even beside a spring of length 4. Lengths that are not finite are ignored.
TEST_F(JointOptionsTest, TheLengthRangeFollowsTheSpringsAndFallsBackWhereLogCannotGo)
{
    struct Row
    {
        const char* name;
        int level;
        std::vector<float> lengths;
        double low, high; // 0 and 0: no length slider
    } rows[] = {
        {"two lengths", 2, {2, 5}, 0.2, 50},
        {"one length", 3, {3}, 0.3, 30},
        {"a length of 0 beside a longer one", 2, {0, 4}, 0.1, 10},
        {"an unconnected spring's NaN left out", 2, {kNaN, 3}, 0.3, 30},
        {"only unconnected springs", 2, {kNaN}, 0.1, 10},
        {"one spring of length 0", 2, {0}, 0.1, 10},
        {"an infinite length left out too", 2, {kInf, 3}, 0.3, 30},
        {"simple level", 1, {2, 5}, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new group for each row keeps the springs of earlier rows, still in the scene, out of
        // the range.
        m_group = app::GroupPtr(new app::Group("parts"));
        SetLevel(row.level);
        for (float length : row.lengths)
            Spring(length);
        const gui::ComponentPtr page = app::MakeSpringOptions(m_group);
        ASSERT_TRUE(page);
        const gui::LabeledSlider* length = Slider(page, "SpringLength");
        // A row with no upper bound expects no length slider, which is the case at level 1.
        if (row.high == 0)
        {
            EXPECT_FALSE(length);
            continue;
        }
        ASSERT_TRUE(length);
        EXPECT_DOUBLE_EQ(row.low, length->GetRange().first);
        EXPECT_DOUBLE_EQ(row.high, length->GetRange().second);
        EXPECT_TRUE(length->GetSlider()->IsLogarithmic());
        EXPECT_EQ(" m", length->GetUnit());
    }
}

// A length of 0 would fail the logarithmic slider and close the window with an error.
TEST_F(JointOptionsTest, ASpringOfLengthZeroStillOpensItsWindow)
{
    Spring(0);
    Spring(4);
    // Goes through a real widget and not just the page function, because the failure would strike
    // while the window is being filled.
    const app::WidgetPtr widget(new app::Widget("Springs", app::WIDGET_SPRING_OPTIONS, m_group));
    EXPECT_TRUE(widget->GetBody());
}

// ---- Hinges ----

TEST_F(JointOptionsTest, TheHingeControlsDependOnTheLevelAndOnBreakableHinges)
{
    const String motor = "box " + T("HingeMotor"), reversed = "box " + T("HingeReversed"),
                 brake = "box " + T("MotorAutoBrake"), speed = "slider " + T("MotorSpeed"),
                 strength = "slider " + T("MotorStrength"),
                 impulse = "slider " + T("HingeBreakeImpulse");
    struct Row
    {
        int level;
        float impulseLimit, distanceLimit;
        std::vector<String> controls;
    } rows[] = {
        {1, kInf, kInf, {motor, reversed, speed, strength}},
        {2, kInf, kInf, {motor, reversed, speed, strength}},
        {2, 50, kInf, {motor, reversed, speed, strength, impulse}},
        {1, kInf, 0.5f, {motor, reversed, speed, strength, impulse}},
        {3, kInf, kInf, {motor, reversed, brake, speed, strength, impulse, "selector"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "level " << row.level << ", limits " << row.impulseLimit
                                        << " " << row.distanceLimit);
        m_group = app::GroupPtr(new app::Group("parts"));
        SetLevel(row.level);
        Box();
        // This hinge keeps its default limits. Just the second one takes those of the row, which
        // shows that a single breakable hinge in the group is enough.
        Added(new app::HingeEntity(1));
        const auto limited = Added(new app::HingeEntity(1));
        limited->m_impulseLimit = row.impulseLimit;
        limited->m_distanceLimit = row.distanceLimit;
        EXPECT_EQ(row.controls, Controls(app::MakeHingeOptions(m_group)));
    }
    m_group = app::GroupPtr(new app::Group("parts"));
    Box();
    EXPECT_FALSE(app::MakeHingeOptions(m_group));
}

TEST_F(JointOptionsTest, HingeSlidersShowRevolutionsAndReachZeroAndNoLimitAtTheirEnds)
{
    // The hinge has no limits yet, so level 3 is needed for the impulse slider to be there.
    SetLevel(3);
    const auto hinge = Added(new app::HingeEntity(1));
    // The entity stores radians per second and the slider shows turns per minute: a quarter turn
    // per second is 15 rpm. In the other direction, the 60 typed below becomes one full turn per
    // second, 2 pi.
    hinge->m_motorSpeed = float(M_PI / 2);
    const gui::ComponentPtr page = app::MakeHingeOptions(m_group);

    gui::LabeledSlider& speed = *Slider(page, "MotorSpeed");
    EXPECT_EQ("15.0", ValueText(speed));
    EXPECT_EQ(" rpm", speed.GetUnit());
    speed.GetValueField()->SetText("60");
    // Changing the field's text alone does not reach the hinge; this call commits it.
    speed.OnValueEntered();
    EXPECT_FLOAT_EQ(6.2831854f, hinge->m_motorSpeed.Get());
    DragToEnd(speed, -1);
    // The left end must give exactly 0, not just a small speed, so the comparison has no
    // tolerance.
    EXPECT_EQ(0, hinge->m_motorSpeed.Get());

    gui::LabeledSlider& impulse = *Slider(page, "HingeBreakeImpulse");
    EXPECT_EQ(" Ns", impulse.GetUnit());
    DragToEnd(impulse, +1);
    // The right end removes the limit altogether. The same holds for the motor strength below.
    EXPECT_EQ(kInf, hinge->m_impulseLimit.Get());
    EXPECT_EQ("+inf", ValueText(impulse));
    DragToEnd(impulse, -1);
    EXPECT_EQ(0, hinge->m_impulseLimit.Get());

    gui::LabeledSlider& strength = *Slider(page, "MotorStrength");
    DragToEnd(strength, +1);
    EXPECT_EQ(kInf, hinge->m_motorTorque.Get());
}

// ---- Tracers ----

TEST_F(JointOptionsTest, TheClearButtonEmptiesTheGroupsTrailsAtTheClick)
{
    const auto first = Added(new app::TracerEntity(1));
    // In the scene but not in the group, so clearing must leave its trail alone.
    const auto other(util::SharedPtr<app::TracerEntity>(new app::TracerEntity(1)));
    m_scene.AddEntity(other);
    const app::TracerEntity::TrailPoint point{0, Vec2(1, 2), Vec2()};
    gui::ComponentPtr page = app::MakePenOptions(m_group);
    ASSERT_EQ(
        (std::vector<String>{"slider " + T("TracerLife"), "slider " + T("TracerScale"), "button"}),
        Controls(page));
    // A tracer joining the group after the build counts: the group is looked at on the click.
    const auto later = Added(new app::TracerEntity(1));
    // The widget's copy of the group is held by the page alone.
    m_group = app::GroupPtr();
    // Filled after the page was built, so that the trails exist when the click comes. Each tracer
    // gets three copies of one point.
    for (const auto& tracer : {first, other, later})
        tracer->m_trail.assign(3, point);
    const size_t steps = History().GetUndoStack().size();
    // The page needs a place in the panel before its button can be clicked. The button is its last
    // child.
    m_panel->AddChild(page);
    ClickOver(*page->GetChildren().back());
    EXPECT_TRUE(first->m_trail.empty());
    EXPECT_EQ(3u, other->m_trail.size()) << "not in the group";
    // Emptying trails is not recorded, so the undo stack keeps its length.
    EXPECT_EQ(steps, History().GetUndoStack().size());
    EXPECT_EQ("(none)", TooltipOf(*page->GetChildren().back()));
}

TEST_F(JointOptionsTest, TheTracerLifeGoesToZeroFullyLeft)
{
    const auto tracer = Added(new app::TracerEntity(1));
    const gui::ComponentPtr page = app::MakePenOptions(m_group);
    gui::LabeledSlider& life = *Slider(page, "TracerLife");
    EXPECT_EQ(" s", life.GetUnit());
    DragToEnd(life, -1);
    // As with the hinge sliders, the left end means exactly 0.
    EXPECT_EQ(0, tracer->m_fadeTime.Get());
}

// ---- Laser pens ----

TEST_F(JointOptionsTest, TheLaserPenControlsFollowTheLevel)
{
    const String fade = "slider " + T("LaserPenFadeDistance"),
                 velocity = "slider " + T("LaserPenVelocity"),
                 scale = "slider " + T("LaserPenScale"), body = "box " + T("ShowLaserBody");
    // Indexed by level minus one. The body box appears from level 2 on, and the velocity slider
    // joins at level 3, between the fade distance and the scale.
    const std::vector<String> expected[] = {
        {fade, scale}, {fade, scale, body}, {fade, velocity, scale, body}};
    Added(new app::LaserPenEntity(0.1f));
    Added(new app::LaserPenEntity(0.2f));
    for (int level = 1; level <= 3; ++level)
    {
        SetLevel(level);
        EXPECT_EQ(expected[level - 1], Controls(app::MakeLaserPenOptions(m_group)))
            << "level " << level;
    }
    // The loop leaves the level at 3, and the velocity slider used below depends on that.
    const gui::ComponentPtr page = app::MakeLaserPenOptions(m_group);
    EXPECT_EQ("NaN", ValueText(*Slider(page, "LaserPenScale"))) << "sizes 0.1 and 0.2";
    gui::LabeledSlider& speed = *Slider(page, "LaserPenVelocity");
    DragToEnd(speed, +1);
    for (const app::EntityPtr& entity : m_group->m_entities)
        EXPECT_EQ(kInf, dynamic_cast<app::LaserPenEntity&>(*entity).m_velocity.Get());
    // This slider ends at 1 on the left, not at 0 like those of the hinges and tracers. Both pens
    // must take the value, since one drag edits the whole group.
    DragToEnd(speed, -1);
    for (const app::EntityPtr& entity : m_group->m_entities)
        EXPECT_EQ(1, dynamic_cast<app::LaserPenEntity&>(*entity).m_velocity.Get());
}

// ---- All four ----

TEST_F(JointOptionsTest, AMixedGroupGivesEachPageItsOwnKindAndTheSlidersFollowTheConsole)
{
    Spring(2);
    const auto hinge = Added(new app::HingeEntity(1));
    const auto tracer = Added(new app::TracerEntity(1));
    EXPECT_EQ(3u, Controls(app::MakeSpringOptions(m_group)).size());
    EXPECT_EQ(4u, Controls(app::MakeHingeOptions(m_group)).size());
    EXPECT_EQ(3u, Controls(app::MakePenOptions(m_group)).size());
    EXPECT_FALSE(app::MakeLaserPenOptions(m_group));

    const gui::ComponentPtr page = app::MakePenOptions(m_group);
    gui::LabeledSlider& life = *Slider(page, "TracerLife");
    // Sets the value by its variable name, as the console does, and not through the slider.
    tracer->FindVariable("fadeTime")->SetValue(script::ToObject(12.0f));
    EXPECT_EQ(12, life.GetValue());
    const gui::ComponentPtr hinges = app::MakeHingeOptions(m_group);
    // The motor box is the first control of the hinge page. If the page's order changes, this
    // index has to change too.
    auto* motor = dynamic_cast<app::DependantCheckbox*>(hinges->GetChildren().at(0).Get());
    ASSERT_TRUE(motor);
    // A direct assignment to the attribute must reach the check box as well, not just a change
    // made by name.
    hinge->m_motor = true;
    EXPECT_EQ(gui::AbstractToggleButton::On, motor->GetState());
}

} // namespace jointoptionstest
