/*
 * Tests the panel that sums up a group's physics in nine text lines, and the label that shows the
 * simulation's status text. Number formatting is checked first, with one table of rows run in two
 * locales. The panel tests build groups of boxes, hinges and water with the fixture's helpers,
 * make a panel and read each value back from between the line's translated key and its unit.
 * Expected values are worked out by hand or passed through the panel's own formatter. The drawing
 * tests at the end compare pixels and need the GUI drawing state that their fixture opens and
 * closes.
 */
#include "ContextMenuFixture.h"
#include "DrawFrame.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/EnergyTotals.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Group.h"
#include "app/widgets/GUIComponents.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Label.h"
#include "input/Events.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/constraint/Hinge.h"
#include "physics/water/Particle.h"
#include "rendering/GL.h"
#include "support/ScopedLocale.h"
#include "util/String.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <locale>
#include <string>
#include <utility>
#include <vector>

// Named, so that its file-local names meet no others in a unity batch.
namespace entityinfotest
{
namespace
{

using math::Vec2;
using util::String;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The nine lines in the panel's order.
enum Line
{
    // The enumerators serve as indices into kLines and into the panel's children, so a new or
    // moved line has to change in all three places.
    kArea,
    kMass,
    kTorque,
    kImpulse,
    kVelocity,
    kAngularVelocity,
    kMomentum,
    kAngularMomentum,
    kEnergy,
};

// Indexed by Line. Each unit brings the space that parts it from the number.
const struct
{
    const char* key;
    const char* unit;
} kLines[] = {
    {"EntInfoArea", " m\xB2"},   {"EntInfoMass", " kg"},
    {"EntInfoTorque", " Nm"},    {"EntInfoMaxHingeImpulse", " Ns"},
    {"EntInfoVelocity", " m/s"}, {"EntInfoAngVel", " rad/s"},
    {"EntInfoMomentum", " Ns"},  {"EntInfoAngularMomentum", " Js"},
    {"EntInfoEnergy", " J"},
};

// With withSign a positive value gets a plus, and a value shown as zero gets a space in its place.
String Format(float value, bool withSign)
{
    return app::EntityInfo::FormatValue(value, withSign);
}

// The rows of the number text, with the digits printf("%.5g") writes for the magnitude where
// the value is finite and not below 0.001.
struct FormatRow
{
    float value;
    const char* unsignedText;
    const char* signedText;
};

// The rows cover rounding to five significant digits (1.234567 to 1.2346), the exponent form from
// 1e5 on (123456 to 1.2346e+05), the cut to zero below 0.001, which also drops the minus, and the
// values that are not finite. NaN takes a plus in the signed form.
const FormatRow kFormatRows[] = {
    {2.5f, "2.5", "+2.5"},
    {0.00123456f, "0.0012346", "+0.0012346"},
    {1.234567f, "1.2346", "+1.2346"},
    {123456.0f, "1.2346e+05", "+1.2346e+05"},
    {150000.0f, "1.5e+05", "+1.5e+05"},
    {-1.234567f, "-1.2346", "-1.2346"},
    {-2.0f, "-2", "-2"},
    {0.0009f, "0", " 0"},
    {-0.0009f, "0", " 0"},
    {0.0f, "0", " 0"},
    {-0.0f, "0", " 0"},
    {kInf, "inf", "+inf"},
    {-kInf, "-inf", "-inf"},
    {kNaN, "NaN", "+NaN"},
};

// Does not set a locale itself: the caller has to do that first, and the name only labels
// failures.
void ExpectFormatRows(const char* locale)
{
    for (const FormatRow& row : kFormatRows)
    {
        const String name = std::to_string(row.value) + " in " + locale;
        EXPECT_EQ(row.unsignedText, Format(row.value, false)) << name;
        EXPECT_EQ(row.signedText, Format(row.value, true)) << name;
    }
}

using testsupport::ScopedLocale;

TEST(EntityInfoFormatTest, NumbersReadAsPrintfInTheCLocaleWrites)
{
    // setlocale changes the whole process, so a scoped object is held around the call.
    const ScopedLocale locale;
    ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
    for (const FormatRow& row : kFormatRows)
    {
        // Only rows that follow printf's digits are compared with it. NaN, the infinities and
        // everything under 0.001, zero included, have texts of the panel's own.
        const float magnitude = std::fabs(row.value);
        if (!std::isfinite(magnitude) || magnitude < 0.001)
            continue;
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.5g", double(magnitude));
        // printf gets the magnitude, so a negative row loses its minus first: "-1.2346" is
        // compared as "1.2346".
        EXPECT_EQ(printed, util::String(row.unsignedText).substr(row.value < 0 ? 1 : 0))
            << "the table's digits for " << row.value;
    }
    ExpectFormatRows("the C locale");
}

TEST(EntityInfoFormatTest, ADecimalCommaLocaleChangesNoNumber)
{
    ScopedLocale locale;
    // A null name means that no such locale could be set; the test is then reported as skipped,
    // not as passed.
    const char* name = locale.UseDecimalComma();
    if (!name)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    ExpectFormatRows(name);
}

// Fixture with builders for boxes, particles, hinges and groups, and with readers that take a
// panel line apart. The builders do not touch the scene, so a test that needs a body has to add
// the entity to m_scene itself.
class EntityInfoTest : public apptest::ContextMenuTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first. The two font files are then copied from the source tree
        // into the font directory, before a test makes a label that needs them.
        ContextMenuTest::SetUp();
        // The look and feel loads its fixed font on first use.
        for (const char* file : {"fixedsys.raw", "fixedsys.dat"})
            Files()->WriteTextFile(
                Files()->GetFontDir() + file,
                testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/fonts/") + file));
    }

    using PanelPtr = util::SharedPtr<app::EntityInfo>;

    static PanelPtr Panel(const app::GroupPtr& group)
    {
        return PanelPtr(new app::EntityInfo(group));
    }
    static gui::Label& LabelOf(const app::EntityInfo& panel, Line line)
    {
        // Relies on the labels being direct children in Line order. at() throws for a missing line
        // and the reference cast throws for a child of another type, so a changed layout fails
        // here and no wrong object is read.
        return dynamic_cast<gui::Label&>(*panel.GetChildren().at(size_t(line)));
    }
    static String Whole(Line line, const String& value)
    {
        return T(kLines[line].key) + ": " + value + kLines[line].unit;
    }
    // The value text of a line, between the translated key with ": " and the unit.
    static String Value(const app::EntityInfo& panel, Line line)
    {
        const String text = LabelOf(panel, line).GetText();
        const String head = T(kLines[line].key) + ": ";
        const String unit = kLines[line].unit;
        // A line without the expected head or unit comes back as a marked text. The caller's
        // comparison then fails and shows the whole line, where cutting by length would give a
        // misleading piece.
        if (!util::StartsWith(text, head) || !util::EndsWith(text, unit))
            return "(malformed: " + text + ")";
        return text.substr(head.size(), text.size() - head.size() - unit.size());
    }
    static String VectorText(Vec2 vector)
    {
        // The form of the velocity and momentum lines, both components signed: (3, -1) gives
        // "[x=+3, y=-1]".
        return "[x=" + Format(vector.x, true) + ", y=" + Format(vector.y, true) + "]";
    }

    // A box of unit density, so that its mass is its area.
    static util::SharedPtr<app::BoxEntity> Box(Vec2 size, Vec2 at)
    {
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, at))));
        // The density goes in before CalcOwnMass, which works the mass out from it: a box of 2 by
        // 1 gets mass 2.
        box->GetGeom()->SetDensity(1);
        // Without a body nothing gives the shape its mass properties.
        box->GetGeom()->CalcOwnMass();
        return box;
    }
    // Writes the motion into the shape, for boxes without a body. A box that is in the scene gets
    // its motion through GetBody() instead, as in the energy test.
    static void Move(const app::GeomEntity& entity, Vec2 velocity, float spin)
    {
        physics::Geom& geom = *entity.GetGeom();
        geom.m_vel = velocity;
        geom.m_angVel = spin;
    }
    static physics::ParticlePtr Particle(Vec2 at, Vec2 velocity, float area)
    {
        const physics::ParticlePtr particle(new physics::Particle(at, velocity));
        // Only the area is set. The mass is not derived from it here, so a test that needs the
        // mass reads m_mass from the particle.
        particle->m_area = area;
        return particle;
    }
    // A hinge entity whose constraint joins two boxes of no group.
    static util::SharedPtr<app::HingeEntity> Hinge(bool motor, float torque, Vec2 impulse)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.2f));
        // Only the shapes of the two boxes reach the constraint, and neither box joins the group,
        // so the area and mass lines stay 0 for a group of hinges. The joint at (0.5, 0) lies on
        // the edge where the unit boxes meet.
        hinge->m_hinge = physics::HingePtr(
            new physics::Hinge(Box(Vec2(1, 1), Vec2(0, 0))->GetGeom(),
                               Box(Vec2(1, 1), Vec2(1, 0))->GetGeom(), Vec2(0.5f, 0)));
        // No simulation step runs on these hinges, so the motor state and the impulse are written
        // directly.
        hinge->m_hinge->m_motor = motor;
        hinge->m_hinge->m_motorTorque = torque;
        hinge->m_hinge->m_accImpulse = impulse;
        return hinge;
    }
    static app::GroupPtr GroupOf(std::initializer_list<app::EntityPtr> entities,
                                 std::initializer_list<physics::ParticlePtr> particles = {})
    {
        const app::GroupPtr group(new app::Group("info"));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        for (const physics::ParticlePtr& particle : particles)
            group->AddParticle(particle);
        return group;
    }
};

TEST_F(EntityInfoTest, AnEmptyGroupShowsNineZeroLinesWithTheirTooltips)
{
    const PanelPtr panel = Panel(GroupOf({}));
    // Area, mass, torque, impulse and energy are unsigned. The four motion lines are signed, so
    // their zeros carry the leading space.
    const char* const values[] = {"0",  "0", "0", "0", "[x= 0, y= 0]", " 0", "[x= 0, y= 0]",
                                  " 0", "0"};
    ASSERT_EQ(9u, panel->GetChildren().size());
    // The lower edge of the label before. The next label has to start there or further down, so
    // labels can neither overlap nor change places.
    math::real below = 0;
    for (int i = 0; i < 9; ++i)
    {
        const Line line = Line(i);
        const gui::Label& label = LabelOf(*panel, line);
        EXPECT_EQ(Whole(line, values[i]), label.GetText()) << kLines[i].key;
        const auto* tooltip = dynamic_cast<const gui::TextBox*>(label.GetTooltip().Get());
        ASSERT_TRUE(tooltip) << kLines[i].key;
        EXPECT_EQ(T((String(kLines[i].key) + "_Tooltip").c_str()), tooltip->GetText());
        EXPECT_LE(below, label.GetPosition().y) << kLines[i].key << ": one column in order";
        below = label.GetPosition().y + label.GetOuterSize().y;
    }
    // The last three bytes are the space, the m and 0xB2. In UTF-8 the sign would take two bytes
    // and this would fail.
    EXPECT_EQ(" m\xB2",
              LabelOf(*panel, kArea).GetText().substr(LabelOf(*panel, kArea).GetText().size() - 3))
        << "the superscript two is one Latin-1 byte";
}

TEST_F(EntityInfoTest, TheLinesSumTheGroupsShapesHingesAndWater)
{
    using Expected = std::vector<std::pair<Line, String>>;
    // Each row's group is built by a function when its turn comes, and a row checks only the lines
    // it lists.
    const struct
    {
        const char* name;
        std::function<app::GroupPtr()> build;
        Expected expected;
    } rows[] = {
        {"a static box counts its area, not its motion",
         []
         {
             const auto box = Box(Vec2(2, 1), Vec2(1, 2));
             box->GetGeom()->m_static = true;
             // The motion is set to show that it is left out: with an infinite mass, even a small
             // velocity would otherwise turn up in the momentum.
             Move(*box, Vec2(3, -1), 0.5f);
             return GroupOf({box});
         },
         {{kArea, "2"},
          {kMass, "inf"},
          {kVelocity, "[x= 0, y= 0]"},
          {kAngularVelocity, " 0"},
          {kMomentum, "[x= 0, y= 0]"},
          {kAngularMomentum, " 0"}}},
        // m = 2, J = m (2^2 + 1^2) / 12, L = m (p x v) + J w = 2 (1 (-1) - 2 (3)) + J / 2.
        {"one moving box",
         []
         {
             const auto box = Box(Vec2(2, 1), Vec2(1, 2));
             // J is 2 * 5 / 12 = 0.8333, so L = -14 + 0.4167 = -13.583 in five digits.
             Move(*box, Vec2(3, -1), 0.5f);
             return GroupOf({box});
         },
         {{kArea, "2"},
          {kMass, "2"},
          {kVelocity, "[x=+3, y=-1]"},
          {kAngularVelocity, "+0.5"},
          {kMomentum, "[x=+6, y=-2]"},
          {kAngularMomentum, "-13.583"}}},
        // Masses 2 and 1, inertias 10/12 and 2/12, spins 1 and 4: w = (10 + 8) / 12, not the
        // plain mean 2.5 nor the mass-weighted 2.
        {"two boxes weigh their spins by inertia",
         []
         {
             const auto a = Box(Vec2(2, 1), Vec2(0, 0));
             const auto b = Box(Vec2(1, 1), Vec2(0, 0));
             // The velocity is weighed by mass: (2 * 1 + 1 * 4) / 3 = 2, and the momentum is 6.
             Move(*a, Vec2(1, 0), 1);
             Move(*b, Vec2(4, 0), 4);
             return GroupOf({a, b});
         },
         {{kMass, "3"},
          {kVelocity, "[x=+2, y= 0]"},
          {kMomentum, "[x=+6, y= 0]"},
          {kAngularVelocity, "+1.5"}}},
        // Two particles of mass m each: J and W stay 0, so w = 0 / 0.
        {"water alone",
         []
         {
             // The areas differ, yet the expected velocity is the plain mean (1, 1): the weights
             // are the equal masses and not the areas.
             return GroupOf({}, {Particle(Vec2(1, 0), Vec2(0, 2), 0.25f),
                                 Particle(Vec2(0, 0), Vec2(2, 0), 0.5f)});
         },
         {{kArea, "0.75"}, {kAngularVelocity, "+NaN"}, {kVelocity, "[x=+1, y=+1]"}}},
        {"a static particle makes the mass infinite and moves nothing",
         []
         {
             const auto still = Particle(Vec2(1, 1), Vec2(5, 5), 0.5f);
             still->m_static = true;
             return GroupOf({}, {still});
         },
         {{kArea, "0.5"},
          {kMass, "inf"},
          {kVelocity, "[x= 0, y= 0]"},
          {kMomentum, "[x= 0, y= 0]"},
          {kAngularMomentum, " 0"}}},
        {"motors that are on add their torques' sizes",
         []
         {
             // 30 and the size of -50 make 80; the third motor is off, so its 1000 is left out.
             return GroupOf({Hinge(true, 30, Vec2(0, 0)), Hinge(true, -50, Vec2(0, 0)),
                             Hinge(false, 1000, Vec2(0, 0))});
         },
         {{kTorque, "80"}, {kArea, "0"}, {kMass, "0"}}},
        {"the largest impulse length, a NaN one ignored",
         []
         {
             // (2.4, 3.2) has length sqrt(5.76 + 10.24) = 4, which beats 3. Ordered comparisons
             // with NaN are false, so the way the maximum is taken decides whether the third hinge
             // spoils it.
             return GroupOf({Hinge(false, 0, Vec2(0, 3)), Hinge(false, 0, Vec2(2.4f, 3.2f)),
                             Hinge(false, 0, Vec2(kNaN, 0))});
         },
         {{kImpulse, "4"}, {kTorque, "0"}}},
        {"a NaN impulse alone leaves the largest at 0",
         [] { return GroupOf({Hinge(true, 5, Vec2(kNaN, kNaN))}); },
         {{kImpulse, "0"}, {kTorque, "5"}}},
        {"a hinge entity without a hinge counts nothing",
         []
         {
             // m_hinge is not set here, so the sums have to pass over the entity without following
             // it.
             const util::SharedPtr<app::HingeEntity> loose(new app::HingeEntity(0.2f));
             return GroupOf({loose});
         },
         {{kImpulse, "0"}, {kTorque, "0"}}},
    };
    for (const auto& row : rows)
    {
        const PanelPtr panel = Panel(row.build());
        for (const auto& [line, value] : row.expected)
            EXPECT_EQ(value, Value(*panel, line)) << row.name << ": " << kLines[line].key;
    }
}

// The particles' velocity mean is by mass: equal masses give the plain mean.
TEST_F(EntityInfoTest, WaterMovesByItsMassesAndAddsToTheBoxesMomentum)
{
    const auto particle = Particle(Vec2(0, 1), Vec2(2, 0), 0.5f);
    // The expectations below are formulas in m, so they hold for whatever mass a particle is
    // given.
    const float m = particle->m_mass;
    // With a zero, infinite or NaN mass the formulas would prove nothing.
    ASSERT_TRUE(m > 0 && std::isfinite(m));
    const auto box = Box(Vec2(1, 1), Vec2(0, 0));
    Move(*box, Vec2(0, 1), 0);
    const PanelPtr panel = Panel(GroupOf({box}, {particle}));
    EXPECT_EQ(Format(1 + m, false), Value(*panel, kMass));
    // The particle brings (2m, 0) and the box of mass 1 brings (0, 1). Divided by the total mass 1
    // + m, this is the velocity on the next line.
    EXPECT_EQ(VectorText(Vec2(2 * m, 1)), Value(*panel, kMomentum));
    EXPECT_EQ(VectorText(Vec2(2 * m / (1 + m), 1 / (1 + m))), Value(*panel, kVelocity));
    // About the origin: the particle at (0, 1) moving along x turns clockwise.
    EXPECT_EQ(Format(-2 * m, true), Value(*panel, kAngularMomentum));
    EXPECT_EQ("1.5", Value(*panel, kArea));
}

TEST_F(EntityInfoTest, TheEnergyIsTheSumOfTheGroupsFiveEnergies)
{
    const auto box = Box(Vec2(2, 1), Vec2(1, 2));
    // Adding the box to the scene gives it the body whose motion is set next.
    m_scene.AddEntity(box);
    box->GetBody()->m_vel = Vec2(3, 0);
    box->GetBody()->m_angVel = 2;
    const app::GroupPtr group = GroupOf({box});
    app::EnergyTotals energy = {};
    group->CalculateEnergy(energy);
    // Summed in double and narrowed to float once, for the formatter.
    const double sum =
        energy.linear + energy.rotational + energy.potential + energy.attraction + energy.spring;
    // Both terms have to be above zero, or a panel that forgot one of them would still match.
    ASSERT_GT(energy.linear, 0);
    ASSERT_GT(energy.rotational, 0);
    EXPECT_EQ(Format(float(sum), false), Value(*Panel(group), kEnergy));
}

// The entities are those of the group at the start, kept alive; the water is the group's now.
TEST_F(EntityInfoTest, ThePanelKeepsItsEntitiesButFollowsTheWater)
{
    auto first = Box(Vec2(1, 1), Vec2(0, 0));
    const app::GroupPtr group = GroupOf({first});
    const PanelPtr panel = Panel(group);
    apptest::DeathRecorder deaths;
    // Records the box's destruction, so that the end of the test can tell whether the panel kept
    // it alive.
    deaths.Watch(*first, "first");

    // Area 4, added after the panel was made: the sum has to be 1 + 0.5 = 1.5 and not 5.5.
    group->Add(Box(Vec2(2, 2), Vec2(5, 0)));
    group->AddParticle(Particle(Vec2(0, 0), Vec2(0, 0), 0.5f));
    panel->Update(0);
    EXPECT_EQ("1.5", Value(*panel, kArea)) << "the later box not counted, the particle counted";

    // The group's reference and then the test's own are given up, which leaves the panel's to keep
    // the box.
    group->Remove(first);
    first = nullptr;
    group->m_particles.clear();
    panel->Update(0);
    EXPECT_EQ("1", Value(*panel, kArea)) << "the box that left still counts";
    EXPECT_TRUE(deaths.Deaths().empty()) << "and lives";
}

TEST_F(EntityInfoTest, TheInfoLabelShowsTheStatusWithoutItsFinalLineBreaks)
{
    // All trailing breaks go, however many there are, so a text of nothing but breaks becomes
    // empty. A leading break stays.
    const struct
    {
        const char* status;
        const char* shown;
    } rows[] = {{"a\nb\n\n", "a\nb"}, {"a\nb", "a\nb"}, {"\n\n", ""}, {"", ""}, {"\na\n", "\na"}};
    for (const auto& row : rows)
        EXPECT_EQ(row.shown, app::InfoLabel::ShownText(row.status)) << row.status;

    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    simulation.Update(0);
    const String status = simulation.GetInfo();
    // Without a final break in the real status the comparison below would not show any trimming.
    ASSERT_TRUE(util::EndsWith(status, "\n")) << status;
    const util::SharedPtr<app::InfoLabel> label(new app::InfoLabel);
    label->Update(0);
    // One character is cut, so this also asks that the status ends in a single break.
    EXPECT_EQ(status.substr(0, status.size() - 1), label->GetText());
    EXPECT_NE(String::npos, label->GetText().find('\n')) << "inner line breaks stay";
}

TEST_F(EntityInfoTest, TheInfoLabelIsNeverEditedAndUsesTheFixedFont)
{
    const util::SharedPtr<app::InfoLabel> label(new app::InfoLabel);
    const int left = input::Key::MOUSE_LEFT;
    label->OnClick(input::ClickEvent(Vec2(2, 2), left, 1));
    EXPECT_FALSE(label->IsEditing()) << "a click";
    // The events come in the order a user makes them, and the check sits before OnDragEnd, while
    // the drag is still under way.
    label->OnDragStart(input::DragEvent(Vec2(2, 2), Vec2(0, 0), Vec2(2, 2), left));
    label->OnDrag(input::DragEvent(Vec2(2, 2), Vec2(10, 0), Vec2(12, 2), left));
    EXPECT_FALSE(label->IsEditing()) << "a drag";
    label->OnDragEnd(input::DragEvent(Vec2(2, 2), Vec2(0, 0), Vec2(12, 2), left));

    const gui::LookAndFeel& look = *gui::LookAndFeel::GetInstance();
    const gui::TextStyle fixed = look.GetFixedTextStyle();
    // The two styles need different fonts, or the checks below would also pass for a label in the
    // ordinary one.
    ASSERT_NE(look.GetTextStyle().font.Get(), fixed.font.Get());
    EXPECT_EQ(fixed.font.Get(), label->GetTextStyle().font.Get());
    EXPECT_EQ(fixed.glyphWidth, label->GetTextStyle().glyphWidth);
    // The label's style and its text object each have a font, and one could change without the
    // other.
    EXPECT_EQ(fixed.font.Get(), label->m_text->m_font.Get()) << "the glyphs too";
}

// Over black, drawn as the GUI draws: blending and texturing on; without the border's panel,
// which is not what these compare.
class EntityInfoDrawTest : public EntityInfoTest
{
protected:
    void SetUp() override
    {
        EntityInfoTest::SetUp();
        // Uses the window of the base set-up, so it comes after it; TearDown goes the other way
        // round.
        apptest::BeginGUIDraw(m_window);
    }
    void TearDown() override
    {
        apptest::EndGUIDraw();
        EntityInfoTest::TearDown();
    }

    // The drawing at the GUI point (x, y), top row first.
    static apptest::Frame DrawnAt(const std::function<void()>& draw, math::real x, math::real y)
    {
        // Each drawing starts from black, so two frames differ only where the drawn things do.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Holds the translation below within this call, so that shifts of successive drawings do
        // not add up.
        const rendering::MatrixScope matrix;
        glTranslatef(x, y, 0);
        draw();
        return apptest::Frame::Read();
    }
    static int RedAt(const apptest::Frame& frame, int x, int y)
    {
        // Turns the row round: y counts from the top here and from the bottom in the frame, so y =
        // 0 reads row kFrameHeight - 1.
        return frame.Red(x, apptest::kFrameHeight - 1 - y);
    }
};

// The area's text with and without its last byte: only that glyph's box differs, and it
// has ink, so cell 178 of the sheet is drawn and is not empty.
TEST_F(EntityInfoDrawTest, TheAreaUnitEndsInTheSuperscriptTwoOfTheFontSheet)
{
    const PanelPtr panel = Panel(GroupOf({}));
    gui::Label& area = LabelOf(*panel, kArea);
    area.SetBorder(gui::BorderPtr());
    const String text = area.GetText();
    ASSERT_TRUE(util::EndsWith(text, "m\xB2")) << text;
    const gui::TextStyle style = area.GetTextStyle();
    const util::SharedPtr<gui::Font> font = style.font->Get();
    const math::real glyph = font->GetWidth(0xB2) * style.glyphWidth;
    ASSERT_GT(glyph, 1) << "glyph 178 has a width";
    // Where the last glyph starts, as the sum of the scaled widths before it. If that is 100, the
    // shift below is -76, which moves the front of the text out of the frame and the last glyph to
    // x = 24.
    math::real before = 0;
    // Where char is signed, a byte from 128 up would be negative without the cast, and not a
    // character code.
    for (char c : text.substr(0, text.size() - 1))
        before += font->GetWidth(static_cast<unsigned char>(c)) * style.glyphWidth;
    // The glyph's box lands at x = 24 of the frame.
    const math::real shift = 24 - before;

    const apptest::Frame with = DrawnAt([&] { area.Draw(); }, shift, 4);
    // The shift is kept although the text is shorter, so the glyphs that remain fall on the same
    // pixels and drop out of the comparison.
    area.SetText(text.substr(0, text.size() - 1));
    const apptest::Frame without = DrawnAt([&] { area.Draw(); }, shift, 4);
    int inked = 0;
    for (int y = 0; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < apptest::kFrameWidth; ++x)
        {
            if (RedAt(with, x, y) == RedAt(without, x, y))
                continue;
            ++inked;
            // Leaves one pixel of slack on the left and two on the right: a glyph 7.2 wide may
            // change columns 23 to 34.
            EXPECT_TRUE(x >= 23 && x <= 24 + int(std::ceil(glyph)) + 2)
                << "a change outside the last glyph at " << x << "," << y;
        }
    EXPECT_GT(inked, 4) << "the superscript two draws something";
}

TEST_F(EntityInfoDrawTest, TheInfoLabelDrawsItsTextInTheFixedFont)
{
    const util::SharedPtr<app::InfoLabel> label(new app::InfoLabel);
    label->SetBorder(gui::BorderPtr());
    label->SetText("Wg");
    const gui::LookAndFeel& look = *gui::LookAndFeel::GetInstance();
    const apptest::Frame drawn = DrawnAt([&] { label->Draw(); }, 4, 4);
    const apptest::Frame fixed = DrawnAt(
        [&] { gui::FontFormater::DrawString(look.GetFixedTextStyle(), Vec2(0, 0), "Wg", 0); }, 4,
        4);
    const apptest::Frame gui = DrawnAt(
        [&] { gui::FontFormater::DrawString(look.GetTextStyle(), Vec2(0, 0), "Wg", 0); }, 4, 4);
    // If both fonts gave the same pixels, the match below could not tell which one the label uses.
    EXPECT_NE(gui.pixels, fixed.pixels) << "the two fonts draw differently";
    int lit = 0;
    std::vector<std::string> differing;
    for (int y = 0; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < apptest::kFrameWidth; ++x)
        {
            // Counts the lit pixels of the reference drawing, so that two black frames cannot pass
            // as equal.
            lit += RedAt(fixed, x, y) > 0;
            if (RedAt(fixed, x, y) != RedAt(drawn, x, y))
                differing.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    EXPECT_GT(lit, 10);
    EXPECT_TRUE(differing.empty()) << differing.size() << " pixels differ, the first at "
                                   << (differing.empty() ? "" : differing.front());
}

} // namespace
} // namespace entityinfotest
