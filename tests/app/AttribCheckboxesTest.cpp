/*
 * Tests the checkboxes of the entity context menu against real attributes, a real scene and
 * synthetic input. Dependant boxes are built into a panel of the fixture and driven by key and
 * click events sent to that panel; the results are read from the box state and from attributes
 * that count their writes. The follow and gravity boxes share one table of roles and are mostly
 * clicked directly, with the scene or camera asked afterwards which group it holds. States that
 * come from outside a role box need an Update before they show, while those of attributes must
 * show without one. The last fixture draws boxes and compares pixels.
 */
#include "ContextMenuFixture.h"
#include "CountedAttrib.h"
#include "DrawFrame.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/widgets/GroupCheckboxes.h"
#include "gui/GUI.h"
#include "gui/components/Checkbox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"
#include "support/LogCapture.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace
{

using gui::Checkbox;
using math::Vec2;

using CountedFlag = apptest::CountedAttrib<bool>;
using CountedFlagPtr = util::SharedPtr<CountedFlag>;

// The panel is never added to the GUI's main tree, so a test has to lay it out, update its hover
// state and send its events itself. The helpers below do that in the order the boxes need.
class AttribCheckboxesTest : public apptest::ContextMenuTest
{
protected:
    // Puts the pointer back before the base class tears down, since the input service is shared
    // and would carry the last test position into the next test.
    void TearDown() override
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(m_mouse, Vec2()));
        ContextMenuTest::TearDown();
    }

    static Vec2 CornerOf(const gui::Component& component)
    {
        // The component's transform leads from outside coordinates into its own, so the inverse
        // takes its local origin back out to where its corner lies. This holds for direct children
        // of the panel, the only boxes asked about here.
        return math::TransformPointAffine(math::Inverted(component.GetTransform()), Vec2(0, 0));
    }
    static Vec2 MiddleOf(const gui::Component& component)
    {
        return CornerOf(component) + component.GetSize() / 2;
    }
    // The pointer over the box, which the panel then sees hovered.
    void PointAt(const gui::Component& box)
    {
        // Taken from the current layout, so the box must have been laid out first, as Dependant()
        // does.
        const Vec2 at = MiddleOf(box);
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
        gui::UpdateHoverTree(*m_panel, true, at);
    }
    // A left click as the GUI hands it over: press, release, click.
    void LeftClick(const gui::Component& box)
    {
        PointAt(box);
        const Vec2 at = MiddleOf(box);
        for (bool pressed : {true, false})
            m_panel->OnKey(input::KeyEvent(input::Key::MOUSE_LEFT, 0, pressed, at));
        m_panel->OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    }
    void MiddlePress(const gui::Component& box)
    {
        // Hovers first, as LeftClick() does. No ClickEvent follows: press and release alone must
        // trigger the default.
        PointAt(box);
        m_panel->OnKey(input::KeyEvent(input::Key::MOUSE_MIDDLE, 0, true, MiddleOf(box)));
        m_panel->OnKey(input::KeyEvent(input::Key::MOUSE_MIDDLE, 0, false, MiddleOf(box)));
    }
    // The key 'k', which only the box given has as its hot key.
    void HotKey(gui::AbstractButton& box)
    {
        // The key is lent to the box for this one press and taken back at the end, so that a later
        // call for another box on the same panel reaches that box alone.
        box.m_hotKeys.insert('k');
        m_panel->OnKey(input::KeyEvent('k', 'k', true, MiddleOf(box)));
        m_panel->OnKey(input::KeyEvent('k', 'k', false, MiddleOf(box)));
        box.m_hotKeys.erase('k');
    }
    gui::CheckboxPtr Dependant(const std::vector<CountedFlagPtr>& flags,
                               const gui::CheckboxPtr& master = gui::CheckboxPtr())
    {
        const gui::CheckboxPtr box =
            app::MakeDependantCheckbox(m_panel, "KillerGeom", apptest::AttribListOf(flags), master);
        // A new child has no valid place until the layout runs, and MiddleOf() would aim the
        // pointer at the wrong spot.
        m_panel->ValidateLayout();
        return box;
    }
    app::EntityPtr AddedBox(const Vec2& at)
    {
        const app::EntityPtr box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), at))));
        m_scene.AddEntity(box);
        return box;
    }
    static app::GroupPtr GroupOf(std::initializer_list<app::EntityPtr> entities)
    {
        // A set, so the order in which entities are listed does not matter. The group has no role
        // until a test hands it to the scene or the camera.
        app::EntitySet set;
        for (const app::EntityPtr& entity : entities)
            set.insert(entity);
        return app::GroupPtr(new app::Group(set));
    }
    static std::set<app::Entity*> Members(const app::GroupPtr& group)
    {
        // Plain pointers compare by identity, so a test can check exactly which entities are in
        // the group, whatever order the group keeps them in.
        std::set<app::Entity*> members;
        for (const app::EntityPtr& entity : group->m_entities)
            members.insert(entity.Get());
        return members;
    }

    // Read while the fixture is constructed, before a test body can move the pointer; TearDown()
    // relies on that.
    const Vec2 m_mouse = input::Input::GetInstance()->GetMousePos();
    const gui::ComponentPtr m_panel{new gui::Component(gui::LayoutPtr(new gui::ListLayout(1, 0)))};
};

// The state of the bound values, mixed without any; a click writes only the values that
// differ and settles on what they hold.
TEST_F(AttribCheckboxesTest, ADependantBoxWritesItsStateIntoTheDifferingValues)
{
    // What must hold after one click. The clicks of a row go to the same box, so the write counts
    // add up from click to click.
    struct Step
    {
        int state;
        std::vector<bool> values;
        std::vector<int> sets;
    };
    const struct
    {
        const char* name;
        std::vector<bool> values;
        int shown;
        // For the values true and false, the first click turns mixed into On and writes only the
        // second value, giving counts 0 and 1. The second click turns On into Off, both values
        // differ, and the counts become 1 and 2.
        std::vector<Step> clicks;
    } cases[] = {
        {"no attribute", {}, Checkbox::Mixed, {{Checkbox::Mixed, {}, {}}}},
        {"true and false",
         {true, false},
         Checkbox::Mixed,
         {{Checkbox::On, {true, true}, {0, 1}}, {Checkbox::Off, {false, false}, {1, 2}}}},
        {"both true", {true, true}, Checkbox::On, {{Checkbox::Off, {false, false}, {1, 1}}}},
        {"one false", {false}, Checkbox::Off, {{Checkbox::On, {true}, {1}}}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        std::vector<CountedFlagPtr> flags;
        for (bool value : row.values)
            flags.emplace_back(new CountedFlag(value));
        const gui::CheckboxPtr box = Dependant(flags);
        EXPECT_EQ(std::vector<int>(flags.size(), 0), apptest::SetsOf(flags))
            << "building writes nothing";
        EXPECT_EQ(row.shown, box->GetState());
        EXPECT_TRUE(box->m_enabled);
        for (const Step& step : row.clicks)
        {
            LeftClick(*box);
            EXPECT_EQ(step.state, box->GetState());
            EXPECT_EQ(step.values, apptest::ValuesOf(flags));
            EXPECT_EQ(step.sets, apptest::SetsOf(flags));
        }
        // The next row builds its own box, and one left behind would still sit in the panel and
        // receive the same events.
        m_panel->RemoveAllChildren();
    }
}

// A value set elsewhere (the console, a script) shows at once; the box writes nothing back.
TEST_F(AttribCheckboxesTest, ADependantBoxShowsAValueSetElsewhereAtOnce)
{
    const std::vector<CountedFlagPtr> flags = {CountedFlagPtr(new CountedFlag(true)),
                                               CountedFlagPtr(new CountedFlag(true))};
    const gui::CheckboxPtr box = Dependant(flags);
    const struct
    {
        size_t index;
        bool value;
        // Starting from two true values: clearing the second leaves true and false, so mixed;
        // clearing the first gives Off; setting the second gives mixed again; setting the first
        // gives On.
        int state;
    } writes[] = {{1, false, Checkbox::Mixed},
                  {0, false, Checkbox::Off},
                  {1, true, Checkbox::Mixed},
                  {0, true, Checkbox::On}};
    for (const auto& write : writes)
    {
        SCOPED_TRACE(write.index);
        flags[write.index]->Set(write.value);
        // Read with no Update in between, which is what makes the change show at once.
        EXPECT_EQ(write.state, box->GetState());
    }
    // The table writes each value twice. A box that wrote its new state back would push a count
    // above 2.
    EXPECT_EQ((std::vector<int>{2, 2}), apptest::SetsOf(flags)) << "only the outside writes";
}

// Off or mixed, the master disables the box: clicks, hot keys and the middle button do
// nothing. The box follows the master every frame and at once on its changes.
TEST_F(AttribCheckboxesTest, ADependantBoxIsEnabledOnlyWhileItsMasterIsChecked)
{
    // Two values, so that the master can also be mixed, which a single flag could never show.
    const std::vector<CountedFlagPtr> masterFlags = {CountedFlagPtr(new CountedFlag(false)),
                                                     CountedFlagPtr(new CountedFlag(false))};
    const gui::CheckboxPtr master = Dependant(masterFlags);
    // The value is false but the default is true, so a middle press that got through would turn it
    // on and be noticed.
    const CountedFlagPtr flag(new CountedFlag(false, true));
    const gui::CheckboxPtr box = Dependant({flag}, master);
    // A cast to a reference throws when the type does not match, so the test fails here if the
    // builder returns some other kind of box.
    const auto& dependant = dynamic_cast<const app::DependantCheckbox&>(*box);
    EXPECT_EQ(master.Get(), dependant.GetMaster().Get());
    EXPECT_FALSE(box->m_enabled) << "at once when built";
    const struct
    {
        const char* name;
        std::vector<bool> master;
        bool enabled;
    } masters[] = {{"unchecked", {false, false}, false},
                   {"mixed", {true, false}, false},
                   {"checked", {true, true}, true}};
    for (const auto& row : masters)
    {
        SCOPED_TRACE(row.name);
        for (size_t i = 0; i < masterFlags.size(); ++i)
            masterFlags[i]->Set(row.master[i]);
        EXPECT_EQ(row.enabled, box->m_enabled) << "at once";
        // Set to the wrong value on purpose: only a box that works out the flag anew in Update can
        // put it right, as the master itself has not changed.
        box->m_enabled = !row.enabled;
        box->Update(0);
        EXPECT_EQ(row.enabled, box->m_enabled) << "every frame";
        // An enabled box would react to the input below, and the checks that nothing happened
        // apply only to the disabled rows.
        if (row.enabled)
            continue;
        LeftClick(*box);
        HotKey(*box);
        MiddlePress(*box);
        EXPECT_EQ(Checkbox::Off, box->GetState());
        EXPECT_EQ(0, flag->sets);
    }
    // Leaves the master's values false and true, hence mixed, and the box disabled. The clicks
    // below start from there: mixed turns On and enables the box, On turns Off and disables it,
    // and the third click turns it On again for the hot key.
    masterFlags[0]->Set(false);
    EXPECT_FALSE(flag->Get()) << "disabling leaves the value";

    // Clicked, the master enables and disables the box at once.
    LeftClick(*master);
    EXPECT_TRUE(box->m_enabled);
    LeftClick(*master);
    EXPECT_FALSE(box->m_enabled);
    LeftClick(*master);
    EXPECT_TRUE(box->m_enabled);
    HotKey(*box);
    EXPECT_TRUE(flag->Get());
    EXPECT_EQ(Checkbox::On, box->GetState());
}

TEST_F(AttribCheckboxesTest, WithoutAMasterTheBoxLeavesItsEnabledFlagAlone)
{
    const CountedFlagPtr flag(new CountedFlag(false));
    const gui::CheckboxPtr box =
        app::MakeDependantCheckboxFor(m_panel, "KillerGeom", flag, gui::CheckboxPtr());
    ASSERT_EQ(1u, m_panel->GetChildren().size());
    EXPECT_EQ(box.Get(), m_panel->GetChildren()[0].Get());
    // The builder takes the bare name and the label must show what T() gives for it. The follow
    // box further down is handed a finished text instead, so its caller applies T() itself.
    EXPECT_EQ(T("KillerGeom"), box->GetLabel()->GetText());
    // Both values must survive an Update. The row ends on true because the click after the loop
    // needs an enabled box.
    for (bool enabled : {true, false, true})
    {
        box->m_enabled = enabled;
        box->Update(0);
        EXPECT_EQ(enabled, box->m_enabled);
    }
    LeftClick(*box);
    EXPECT_TRUE(flag->Get());
}

// The middle button sets the first default in the list, into every value; without any
// default it does nothing.
TEST_F(AttribCheckboxesTest, TheMiddleButtonSetsTheFirstDefaultEverywhere)
{
    // In the first row the first value has no default, so the search goes on to the second, whose
    // default is true. That is written into all three, including the one without a default and the
    // one whose own default is false. In the second row nothing is found, and false and true stay
    // mixed.
    const struct
    {
        const char* name;
        std::vector<CountedFlagPtr> flags;
        std::vector<bool> after;
        int state;
    } cases[] = {
        {"first defaulted true",
         {CountedFlagPtr(new CountedFlag(false)), CountedFlagPtr(new CountedFlag(false, true)),
          CountedFlagPtr(new CountedFlag(true, false))},
         {true, true, true},
         Checkbox::On},
        {"no default",
         {CountedFlagPtr(new CountedFlag(false)), CountedFlagPtr(new CountedFlag(true))},
         {false, true},
         Checkbox::Mixed},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        const gui::CheckboxPtr box = Dependant(row.flags);
        MiddlePress(*box);
        EXPECT_EQ(row.after, apptest::ValuesOf(row.flags));
        EXPECT_EQ(row.state, box->GetState());
        m_panel->RemoveAllChildren();
    }
}

TEST_F(AttribCheckboxesTest, ANullParentOrAttributeBuildsNothing)
{
    const CountedFlagPtr flag(new CountedFlag(false));
    const struct
    {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"null parent",
         [&] { app::MakeDependantCheckboxFor(gui::ComponentPtr(), "KillerGeom", flag, {}); }},
        {"null attribute",
         [&]
         {
             // The null comes after a valid attribute, so the builder must have refused the whole
             // list before adding a box: the panel has to be empty afterwards.
             app::MakeDependantCheckbox(m_panel, "KillerGeom",
                                        {flag, util::SharedPtr<script::TAttrib<bool>>()}, {});
         }},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A capture of its own for each row, so that the warning of an earlier row cannot satisfy
        // the check.
        testsupport::LogCapture log;
        // Stays as it is when nothing is thrown, so the comparison below fails with a readable
        // text.
        util::String message = "(none)";
        try
        {
            row.make();
        }
        catch (const std::runtime_error& e)
        {
            message = e.what();
        }
        EXPECT_EQ("Tried to dereference a NULL SharedPtr", message);
        const util::StringList warnings = log.Texts({logging::LOG_WARNING});
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                                [](const util::String& text)
                                { return util::StartsWith(text, "Exception thrown: "); }));
        EXPECT_TRUE(m_panel->GetChildren().empty());
    }
}

// The follow and gravity boxes: one row per role, the same behaviour.
struct Role
{
    const char* name;
    // Builds a fresh box over the given selection. It is not put into a panel, so the test calls
    // Update and Click itself.
    std::function<gui::CheckboxPtr(const app::EntitySet&)> make;
    std::function<app::GroupPtr()> get;
    // Goes straight to the scene or camera, past any box, which is how a change made by somebody
    // else is imitated. A null group ends the role.
    std::function<void(const app::GroupPtr&)> set;
};

// The captured references name the scene and camera objects themselves, not locals of this
// function, so the entries stay usable after the return for as long as that scene lives.
std::vector<Role> Roles()
{
    app::Scene& scene = *app::Scene::GetInstance();
    app::Camera& camera = scene.GetCamera();
    return {
        {"follow",
         [](const app::EntitySet& entities)
         { return gui::CheckboxPtr(new app::FollowObjectCheckbox("Follow", entities)); },
         [&camera] { return camera.GetTrackedGroup(); },
         [&camera](const app::GroupPtr& group) { camera.SetTrackedGroup(group); }},
        {"gravity",
         [](const app::EntitySet& entities)
         { return gui::CheckboxPtr(new app::GravityGroupCheckbox("Gravity", entities)); },
         [&scene] { return scene.GetGravityGroup(); },
         [&scene](const app::GroupPtr& group) { scene.SetGravityGroup(group); }},
    };
}

// Checked while the role's group holds every selected entity, mixed while it holds some,
// shown anew every frame whoever changed the group.
TEST_F(AttribCheckboxesTest, ARoleBoxShowsHowMuchOfTheSelectionTheGroupHolds)
{
    const app::EntityPtr a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0)),
                         other = AddedBox(Vec2(6, 0));
    app::EntitySet selection;
    selection.insert(a);
    selection.insert(b);
    // With a and b selected, the state follows from how many of the two the group holds: both give
    // On, one gives mixed, neither gives Off. Entities outside the selection, such as the third
    // one, do not count.
    const struct
    {
        const char* name;
        app::GroupPtr group;
        int state;
    } groups[] = {
        {"none", app::GroupPtr(), Checkbox::Off},
        {"exactly the selection", GroupOf({a, b}), Checkbox::On},
        {"more than the selection", GroupOf({a, b, other}), Checkbox::On},
        {"part of it", GroupOf({b, other}), Checkbox::Mixed},
        {"others only", GroupOf({other}), Checkbox::Off},
    };
    for (const Role& role : Roles())
    {
        SCOPED_TRACE(role.name);
        const gui::CheckboxPtr box = role.make(selection);
        EXPECT_FALSE(box->GetTooltip());
        for (const auto& row : groups)
        {
            SCOPED_TRACE(row.name);
            role.set(row.group);
            box->Update(0);
            EXPECT_EQ(row.state, box->GetState());
        }
        // Ends the role so that the group and its entities are not still followed or pulled on
        // when the next role is tested.
        role.set(app::GroupPtr());
    }
}

// Mixed or off, a click gives the role a new group of exactly the selected entities still in
// the scene; checked, it takes the role's group away.
TEST_F(AttribCheckboxesTest, ClickingARoleBoxGroupsTheSelectionOrEndsTheRole)
{
    for (const Role& role : Roles())
    {
        SCOPED_TRACE(role.name);
        // Made anew for each role, since the scene is cleared at the end of every pass.
        const app::EntityPtr a = AddedBox(Vec2(0, 0)), b = AddedBox(Vec2(3, 0)),
                             erased = AddedBox(Vec2(6, 0)), other = AddedBox(Vec2(9, 0));
        app::EntitySet selection;
        for (const app::EntityPtr& entity : {a, b, erased})
            selection.insert(entity);
        const gui::CheckboxPtr box = role.make(selection);
        // Removed only after the box was built, so the box's selection still lists an entity that
        // the scene no longer has.
        m_scene.RemoveEntity(erased);
        // Holds one of the two selected entities still in the scene, plus a stranger that must not
        // turn up in the group the click makes.
        const app::GroupPtr part = GroupOf({a, other});
        role.set(part);
        box->Update(0);
        ASSERT_EQ(Checkbox::Mixed, box->GetState());

        box->Click();
        EXPECT_EQ(Checkbox::On, box->GetState());
        const app::GroupPtr made = role.get();
        ASSERT_TRUE(made);
        // The click has to replace the group, not add to the one already there, which others may
        // still hold.
        EXPECT_NE(part.Get(), made.Get());
        EXPECT_EQ((std::set<app::Entity*>{a.Get(), b.Get()}), Members(made));
        box->Update(0);
        // If the removed entity still counted, the group would hold two of three and the box would
        // fall back to mixed.
        EXPECT_EQ(Checkbox::On, box->GetState()) << "the erased entity counts no longer";

        box->Click();
        EXPECT_FALSE(role.get());
        EXPECT_EQ(Checkbox::Off, box->GetState());
        m_scene.ClearScene();
    }
}

// The track-rotation box of the camera depends on the follow box: unchecked, the follow box
// disables it in the next frame and the camera's setting stays.
TEST_F(AttribCheckboxesTest, UncheckingTheFollowBoxDisablesTrackRotation)
{
    const app::EntityPtr a = AddedBox(Vec2(0, 0));
    app::EntitySet selection;
    selection.insert(a);
    const gui::CheckboxPtr follow(new app::FollowObjectCheckbox(T("FollowObject"), selection));
    // A role box does not join a panel by itself, unlike those from the builder. It has to be in
    // this one, because it reads the tracked group in its own Update.
    m_panel->AddChild(follow);
    const auto trackRotation = util::SharedPtrDynamicCast<script::TAttrib<bool>>(
        m_scene.GetCamera().FindVariable("trackRotation"));
    const gui::CheckboxPtr track =
        app::MakeDependantCheckboxFor(m_panel, "TrackRotation", trackRotation, follow);
    follow->Click();
    m_panel->Update(0);
    ASSERT_TRUE(track->m_enabled);
    track->Click();
    ASSERT_TRUE(trackRotation->Get());

    // Ends the tracking behind the follow box's back, so that only the next Update can uncheck it
    // and, through it, disable the dependant box.
    m_scene.GetCamera().SetTrackedGroup(app::GroupPtr());
    m_panel->Update(0);
    EXPECT_EQ(Checkbox::Off, follow->GetState());
    EXPECT_FALSE(track->m_enabled);
    EXPECT_TRUE(trackRotation->Get());
    // The test turned on a setting of the camera itself, so it is put back for whoever uses the
    // camera next.
    trackRotation->ResetToDefault();
}

// Drawn as the GUI draws, over black.
class AttribCheckboxesDrawTest : public AttribCheckboxesTest
{
protected:
    void SetUp() override
    {
        AttribCheckboxesTest::SetUp();
        // Copies the real checkbox pictures into the test's working directory before drawing
        // begins, so that there is an icon to compare.
        const util::String gui = WorkDir() + "data/textures/gui/";
        Files()->CreateDirectories(gui);
        for (const char* picture : {"checkbox-off", "checkbox-on", "checkbox-unknown"})
            Files()->WriteTextFile(
                gui + picture + ".png",
                testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/textures/gui/") +
                                          picture + ".png"));
        apptest::BeginGUIDraw(m_window);
    }
    void TearDown() override
    {
        // The reverse of SetUp(): drawing ends before the base class takes down what it was
        // started on.
        apptest::EndGUIDraw();
        AttribCheckboxesTest::TearDown();
    }
    static apptest::Frame DrawAtOrigin(gui::Component& component)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Starts from plain white, so that a colour left by an earlier draw cannot tint this one.
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        // Named, so that it lasts until the frame has been read. Both draws then start from the
        // same matrix, which a comparison byte by byte needs.
        const rendering::MatrixScope matrix;
        const Vec2 corner = component.GetTopLeftInset();
        glTranslatef(corner.x, corner.y, 0);
        component.Draw();
        return apptest::Frame::Read();
    }
};

// Disabled by its unchecked master, the box draws its icon and label at half brightness.
TEST_F(AttribCheckboxesDrawTest, ADisabledDependantBoxIsHalfAsBright)
{
    const CountedFlagPtr masterFlag(new CountedFlag(true));
    const gui::CheckboxPtr master = Dependant({masterFlag});
    const gui::CheckboxPtr box = Dependant({CountedFlagPtr(new CountedFlag(true))}, master);
    // Moves the pointer well off the boxes and updates the hover state, so that no hover look gets
    // into either frame.
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(700, 700), Vec2()));
    gui::UpdateHoverTree(*m_panel, true, Vec2(700, 700));
    box->Update(0);
    ASSERT_TRUE(box->m_enabled);
    const apptest::Frame enabled = DrawAtOrigin(*box);
    masterFlag->Set(false);
    box->Update(0);
    ASSERT_FALSE(box->m_enabled);
    const apptest::Frame disabled = DrawAtOrigin(*box);
    int lit = 0;
    for (size_t i = 0; i < enabled.pixels.size(); ++i)
    {
        // Every fourth byte is alpha, which is not expected to halve.
        if (i % 4 == 3)
            continue;
        // Halving works for the whole frame because the background is black and stays 0. A full
        // 255 halves to 127.5, rounds to 128, and anything from 126 to 130 passes.
        ASSERT_NEAR(int(std::lround(enabled.pixels[i] * 0.5)), disabled.pixels[i], 2)
            << "byte " << i;
        // Counts colour bytes, not pixels, so one white pixel adds three. Without this count two
        // empty frames would pass the loop above.
        lit += enabled.pixels[i] > 100;
    }
    EXPECT_GT(lit, 50) << "the icon and label drawn";
    // Dimming must not leak: the colour is again the white that DrawAtOrigin() set before the
    // disabled box was drawn.
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), rendering::Renderer::GetInstance()->GetColor());
}

} // namespace
