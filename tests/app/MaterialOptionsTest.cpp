/*
 * Exercises the material panel: the grid of pictures made from ".cfg" files, the sliders and check
 * boxes below it, and ApplyMaterial, which runs a material's code on a group of shapes. The tests
 * write files, set the GUI level and add shapes first, then build the panel with
 * MakeMaterialOptions and walk its component tree through the helpers. That order matters, because
 * a click runs the code read when the panel was built. Results are checked on the shapes'
 * attributes, the undo stack, the captured log and, for the drawing, on pixels read back from a
 * frame buffer.
 */
#include "RemadeImages.h"
#include "UndoControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/widgets/GUIComponents.h"
#include "app/widgets/MaterialOptions.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/AbstractButton.h"
#include "gui/components/Checkbox.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "rendering/Image.h"
#include "rendering/PNGManager.h"
#include "rendering/Texture.h"
#include "script/Parser.h"
#include "script/Tokenizer.h"
#include "script/TypedAttributes.h"
#include "support/FrameBuffer.h"
#include "support/LogCapture.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;
using FloatAttrib = util::SharedPtr<script::TAttrib<float>>;
using BoolAttrib = util::SharedPtr<script::TAttrib<bool>>;
using Pixel = rendering::ImageRGBA32::Pixel;

// Unequal to every number, 0 included, so it tells a test for "not 0" from one for "greater than
// 0" when the panel decides whether to show the attraction.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Callers dereference the result unchecked, so the name must be that of a float attribute of this
// entity; the same holds for Bool and its type.
FloatAttrib Float(const app::Entity& entity, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<float>>(entity.FindVariable(name));
}

BoolAttrib Bool(const app::Entity& entity, const char* name)
{
    return util::SharedPtrDynamicCast<script::TAttrib<bool>>(entity.FindVariable(name));
}

// The first label of the tree, depth first: a labelled slider's name and ": ".
const gui::Label* FirstLabel(const gui::Component& component)
{
    if (const auto* label = dynamic_cast<const gui::Label*>(&component))
        return label;
    // The first hit ends the search, so the answer depends on the order of the children: a
    // slider's name must come before labels such as its unit.
    for (const gui::ComponentPtr& child : component.GetChildren())
        if (const gui::Label* label = FirstLabel(*child))
            return label;
    return nullptr;
}

// Looks through the whole tree for a label whose text matches exactly, spaces included, so " kg"
// does not match "kg".
bool HasLabel(const gui::Component& component, const String& text)
{
    const auto* label = dynamic_cast<const gui::Label*>(&component);
    if (label && label->GetText() == text)
        return true;
    for (const gui::ComponentPtr& child : component.GetChildren())
        if (HasLabel(*child, text))
            return true;
    return false;
}

// Cuts the trailing ": " so that the name can be compared with a text from T(). A slider without a
// label yields "(no label)", which then shows up in the failed comparison instead of a null
// pointer being read.
String SliderName(const gui::LabeledSlider& slider)
{
    const gui::Label* label = FirstLabel(slider);
    String text = label ? label->GetText() : "(no label)";
    if (util::EndsWith(text, ": "))
        text.resize(text.size() - 2);
    return text;
}

// The panel's rows: "grid", "line", "fall-off", and the sliders and check boxes by their text.
std::vector<String> Rows(const gui::Component& panel)
{
    std::vector<String> rows;
    for (const gui::ComponentPtr& child : panel.GetChildren())
    {
        // The first child is taken for the grid by its place alone, with no check of its type. A
        // later child of an unexpected kind becomes "?", so that an extra row makes the comparison
        // fail instead of being passed over.
        if (rows.empty())
            rows.push_back("grid");
        else if (dynamic_cast<const app::HorizontalLine*>(child.Get()))
            rows.push_back("line");
        else if (const auto* slider = dynamic_cast<const gui::LabeledSlider*>(child.Get()))
            rows.push_back(SliderName(*slider));
        else if (const auto* box = dynamic_cast<const gui::Checkbox*>(child.Get()))
            rows.push_back(box->GetLabel()->GetText());
        else if (dynamic_cast<const app::AttractTypeSelector*>(child.Get()))
            rows.push_back("fall-off");
        else
            rows.push_back("?");
    }
    return rows;
}

// The material directory of the scratch work directory (made by the first file written), the
// English texts and the GUI level given back after.
class MaterialOptionsTest : public apptest::UndoControlsTest
{
protected:
    void SetUp() override
    {
        UndoControlsTest::SetUp();
        // Only the name is fetched here. The directory itself appears with the first WriteMaterial
        // or WritePicture, which lets a test start from a missing one.
        m_dir = Files()->GetMaterialDir();
    }

    // The file name is appended as it is, so m_dir must end in a separator. Writing the same name
    // again replaces the text, which the click test uses to change a file behind the panel's back.
    void WriteMaterial(const String& file, const String& text)
    {
        Files()->CreateDirectories(m_dir);
        Files()->WriteTextFile(m_dir + file, text);
    }
    // A picture of one colour, 64 x 64, under the material's name.
    void WritePicture(const String& name, const Pixel& colour)
    {
        // The same size as the icon in the panel, so the picture is drawn one to one and any pixel
        // inside it can be compared with the plain colour.
        const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(64, 64));
        for (uint32_t y = 0; y < 64; ++y)
            for (uint32_t x = 0; x < 64; ++x)
                image->GetPixels()(x, y) = colour;
        Files()->CreateDirectories(m_dir);
        rendering::PNGManager::GetInstance()->SaveImage(image, true, m_dir + name + ".png");
    }
    // Goes through the GUI's "level" attribute. Call it before building a panel whose rows depend
    // on the level.
    static void SetLevel(int level)
    {
        util::SharedPtrDynamicCast<script::TAttrib<int>>(GUI().FindVariable("level"))->Set(level);
    }
    // What the parser says of a text that does not tokenize or parse.
    static String ParseFailure(const String& text)
    {
        // Tests compare the log with the text returned here, so the parser's wording is not
        // written out in them. Tokenizing stands inside the try as well, because a bad text may
        // fail in either stage; "(parsed)" marks success.
        script::Parser& parser = *script::Parser::GetInstance();
        try
        {
            parser.ParseOrThrow(script::Tokenizer::Tokenize(text), parser.GetParseScope());
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "(parsed)";
    }

    // The area is size.x times size.y, so the default box has area 1 and its mass equals its
    // density.
    util::SharedPtr<app::BoxEntity> AddedBox(const Vec2& size = Vec2(1, 1))
    {
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, Vec2(0, 0)))));
        m_scene.AddEntity(box);
        return box;
    }
    util::SharedPtr<app::CircleEntity> AddedCircle()
    {
        const util::SharedPtr<app::CircleEntity> circle(new app::CircleEntity(
            util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, Vec2(3, 0)))));
        m_scene.AddEntity(circle);
        return circle;
    }
    util::SharedPtr<app::PlaneEntity> AddedPlane()
    {
        const util::SharedPtr<app::PlaneEntity> plane(new app::PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, -5)))));
        m_scene.AddEntity(plane);
        return plane;
    }
    // Keeps the order given. The entities need not be in the scene: some tests pass a hinge that
    // was never added.
    static app::GroupPtr GroupOf(std::initializer_list<app::EntityPtr> entities)
    {
        const app::GroupPtr group(new app::Group("members"));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }

    // Using at() makes a panel without children throw here, where an index would read past the
    // end.
    static const gui::Component& Grid(const gui::Component& panel)
    {
        return *panel.GetChildren().at(0);
    }
    // An entry holds its picture as child 0 and its name as child 1. The cast to a reference
    // throws if that layout changes, so a wrong order cannot pass unnoticed.
    static std::vector<String> EntryNames(const gui::Component& panel)
    {
        std::vector<String> names;
        for (const gui::ComponentPtr& entry : Grid(panel).GetChildren())
            names.push_back(dynamic_cast<const gui::Label&>(*entry->GetChildren().at(1)).GetText());
        return names;
    }
    // The grid keeps ownership of the button; a test that empties the grid must first take a
    // shared pointer of its own.
    static gui::AbstractButton& Entry(const gui::Component& panel, size_t index)
    {
        return dynamic_cast<gui::AbstractButton&>(*Grid(panel).GetChildren().at(index));
    }
    // The labelled slider of the panel under the key's text.
    static gui::LabeledSlider& Slider(const gui::Component& panel, const char* key)
    {
        // The key is translated by T() before it is compared, so callers write "Mass" whatever the
        // shown text is. A missing slider throws with its key in the message, which spares each
        // caller a null check.
        for (const gui::ComponentPtr& child : panel.GetChildren())
            if (auto* slider = dynamic_cast<gui::LabeledSlider*>(child.Get()))
                if (SliderName(*slider) == T(key))
                    return *slider;
        throw std::runtime_error(String("no slider ") + key);
    }

    String m_dir;
};

TEST_F(MaterialOptionsTest, TheColumnsAreTheFirstOfFourFiveAndThreeThatDivideTheCount)
{
    // The candidates are tried in the order 4, 5, 3, with 4 as the fallback. 20 divides by both 4
    // and 5 and gets 4; 6 divides by neither and gets 3; 7 divides by none and gets 4; 0 counts as
    // divisible by 4.
    const struct
    {
        size_t materials;
        unsigned int columns;
    } rows[] = {
        {8, 4}, {10, 5}, {9, 3}, {7, 4}, {0, 4}, {20, 4}, {25, 5}, {6, 3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.columns, app::MaterialColumns(row.materials)) << row.materials;
}

// The grid places the entries row by row; a file that does not load counts for the columns
// and leaves no gap.
TEST_F(MaterialOptionsTest, AFileThatFailsStillCountsForTheColumns)
{
    for (int i = 0; i < 8; ++i)
        WriteMaterial("m" + std::to_string(i) + ".cfg", "friction = 0.5;");
    // The ninth name decides the layout: 8 materials would stand four to a row, but 9 divides by
    // neither 4 nor 5 and so gives three columns.
    WriteMaterial("broken.cfg", "friction = ;");
    const testsupport::LogCapture log;
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox()}));
    ASSERT_TRUE(panel);
    const gui::ComponentList& entries = Grid(*panel).GetChildren();
    ASSERT_EQ(8u, entries.size());
    // Nine names: three columns.
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // i % 3 is the first entry of the same column and (i / 3) * 3 the first of the same row.
        // Entry 7, for example, must share its x with entry 1 and its y with entry 6.
        EXPECT_EQ(entries[i % 3]->GetPosition().x, entries[i]->GetPosition().x) << i;
        EXPECT_EQ(entries[(i / 3) * 3]->GetPosition().y, entries[i]->GetPosition().y) << i;
    }
    EXPECT_LT(entries[0]->GetPosition().y, entries[3]->GetPosition().y);
    EXPECT_LT(entries[3]->GetPosition().y, entries[6]->GetPosition().y);
}

// Each "*.cfg" file that reads and parses is an entry, in listing order, named by the file
// less ".cfg" and showing the picture of that name beside it; ".cfg" alone is no material,
// and a file that does not tokenize or parse is logged with the parser's message.
TEST_F(MaterialOptionsTest, EachFileThatParsesIsAnEntryWithItsNameAndPicture)
{
    const String badParse = "friction = ;";
    const String badToken = "friction = \"no end";
    // Both texts have to fail, or the expected log lines below would carry "(parsed)" as their
    // message.
    ASSERT_NE("(parsed)", ParseFailure(badParse));
    ASSERT_NE("(parsed)", ParseFailure(badToken));
    WriteMaterial("Wood.cfg", "friction = 0.5;");
    WriteMaterial("Stone.cfg", "friction = 0.9;");
    WriteMaterial("Ice.cfg", "friction = 0.01;");
    WriteMaterial(".cfg", "friction = 0.2;");
    WriteMaterial("bad.cfg", badParse);
    WriteMaterial("token.cfg", badToken);
    WriteMaterial("notes.txt", "friction = 0.3;");
    const Pixel wood(200, 120, 40, 255);
    WritePicture("Wood", wood);

    std::vector<String> listed, errors;
    // The expected names and errors are built from the directory listing itself, so the test holds
    // for whatever order the files are listed in.
    for (const String& file : Files()->GetFiles(m_dir, "*"))
    {
        // The two broken files must be picked out before the next branch, since their names end in
        // ".cfg" too and would otherwise be expected as entries.
        if (file == "bad.cfg" || file == "token.cfg")
            errors.push_back("Error loading material file \"" + file +
                             "\": " + ParseFailure(file == "bad.cfg" ? badParse : badToken));
        else if (util::EndsWith(file, ".cfg") && file != ".cfg")
            listed.push_back(file.substr(0, file.size() - 4));
    }
    // Starts just before the panel is built, so the errors compared below are those of the
    // building alone.
    const testsupport::LogCapture log;
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox()}));
    ASSERT_TRUE(panel);
    EXPECT_EQ(listed, EntryNames(*panel));
    EXPECT_EQ(errors, log.Texts({logging::LOG_ERROR}));

    // The listing left out the files that fail, so a name's index in it is also the index of its
    // entry in the grid.
    const size_t woodAt = size_t(std::find(listed.begin(), listed.end(), "Wood") - listed.begin());
    const gui::Component& entry = Entry(*panel, woodAt);
    EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetButtonBorder(), entry.GetBorder());
    const auto& icon = dynamic_cast<const gui::Icon&>(*entry.GetChildren().at(0));
    EXPECT_EQ(Vec2(64, 64), icon.GetSize());
    ASSERT_TRUE(icon.GetTexture());
    // Reads the texture's contents back, which shows that the right file was loaded and not merely
    // that some texture is set.
    const rendering::ImageRGBA32Ptr shown = icon.GetTexture()->Get()->Read();
    ASSERT_TRUE(shown);
    EXPECT_EQ(wood, shown->GetPixels()(10, 10)) << "the picture " << m_dir << "Wood.png";
    const auto& label = dynamic_cast<const gui::Label&>(*entry.GetChildren().at(1));
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), label.GetTextStyle().color);
}

// Without a material directory the grid is empty and the controls are as ever.
TEST_F(MaterialOptionsTest, WithoutTheDirectoryTheGridIsEmpty)
{
    // Guards the premise: if an earlier step had made the directory, an empty grid would say
    // nothing about a missing one.
    ASSERT_FALSE(std::filesystem::exists(m_dir));
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox()}));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(Grid(*panel).GetChildren().empty());
    EXPECT_EQ((std::vector<String>{"grid", "line", T("Density"), T("Mass"), T("Friction"),
                                   T("Restitution")}),
              Rows(*panel));
}

// No group is a coding error; a group without a shape has nothing to edit.
TEST_F(MaterialOptionsTest, ANullGroupThrowsAndOneWithoutShapesGetsNoPanel)
{
    // Written as try and catch so that the message can be checked as well as the fact that
    // something is thrown.
    try
    {
        app::MakeMaterialOptions(app::GroupPtr());
        ADD_FAILURE() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("Tried to dereference a NULL SharedPtr", e.what());
    }
    // A hinge is an entity but not a shape, so a group holding only a hinge gets the same null
    // panel as an empty group.
    const app::EntityPtr hinge(new app::HingeEntity(0.5f));
    EXPECT_FALSE(app::MakeMaterialOptions(GroupOf({hinge})));
    EXPECT_FALSE(app::MakeMaterialOptions(GroupOf({})));
}

// Which controls the panel shows follows the level, the kinds of shapes and their values.
TEST_F(MaterialOptionsTest, TheRowsFollowTheLevelTheShapesAndTheirValues)
{
    enum Shapes
    {
        Plane,
        TwoBoxes,
        OneBox,
    };
    // At level 1 only the grid stays, plus the controls whose value is in use: an attraction
    // brings its slider and fall-off, an immortal shape brings both check boxes. Level 2 adds the
    // line and the basic sliders, level 3 the remaining controls. "Mass" needs a single shape, and
    // a plane has neither "Density" nor "Mass".
    const struct
    {
        const char* name;
        Shapes shapes;
        int level;
        float attraction;
        bool immortal;
        std::vector<const char*> rows;
    } rows[] = {
        {"a plane at level 2", Plane, 2, 0, false, {"grid", "line", "Friction", "Restitution"}},
        {"two boxes at level 2",
         TwoBoxes,
         2,
         0,
         false,
         {"grid", "line", "Density", "Friction", "Restitution"}},
        {"one box at level 2",
         OneBox,
         2,
         0,
         false,
         {"grid", "line", "Density", "Mass", "Friction", "Restitution"}},
        {"plain boxes at level 1", TwoBoxes, 1, 0, false, {"grid"}},
        {"an attraction of 5 at level 1",
         TwoBoxes,
         1,
         5,
         false,
         {"grid", "Attraction", "fall-off"}},
        {"an attraction of NaN at level 1",
         TwoBoxes,
         1,
         kNaN,
         false,
         {"grid", "Attraction", "fall-off"}},
        {"an immortal box at level 1",
         TwoBoxes,
         1,
         0,
         true,
         {"grid", "KillerGeom", "ImmortalGeom"}},
        {"one box at level 3",
         OneBox,
         3,
         0,
         false,
         {"grid", "line", "Density", "Mass", "Friction", "Restitution", "Attraction", "fall-off",
          "KillerGeom", "ImmortalGeom"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        // Shapes from earlier rows stay in the scene, but the panel is built for the group made
        // below, so they do not affect the rows.
        std::vector<app::GeomEntityPtr> shapes;
        if (row.shapes == Plane)
            shapes.push_back(AddedPlane());
        else
            shapes.push_back(AddedBox());
        if (row.shapes == TwoBoxes)
            shapes.push_back(AddedBox());
        // Only the last shape gets the special values. With two boxes the first keeps attraction 0
        // and is mortal, so one shape that differs must be enough to bring the controls up.
        Float(*shapes.back(), "attraction")->Set(row.attraction);
        Bool(*shapes.back(), "immortal")->Set(row.immortal);
        app::GroupPtr group(new app::Group("members"));
        for (const app::GeomEntityPtr& shape : shapes)
            group->Add(shape);
        const gui::ComponentPtr panel = app::MakeMaterialOptions(group);
        ASSERT_TRUE(panel);
        std::vector<String> expected;
        for (const char* key : row.rows)
        {
            // These three words are the ones Rows makes up for parts without a text of their own;
            // the other names are text keys and have to be translated first.
            const String text = key;
            expected.push_back(text == "grid" || text == "line" || text == "fall-off" ? text
                                                                                      : T(key));
        }
        EXPECT_EQ(expected, Rows(*panel));
        for (const gui::ComponentPtr& child : panel->GetChildren())
            if (const auto* box = dynamic_cast<const app::DependantCheckbox*>(child.Get()))
            {
                EXPECT_FALSE(box->GetMaster()) << box->GetLabel()->GetText();
            }
    }
}

// Ranges, scales, end values and units of the sliders.
TEST_F(MaterialOptionsTest, TheSlidersHaveTheirRangesScalesAndUnits)
{
    // Level 3 is the one in the table above that shows the five sliders together for a single box.
    SetLevel(3);
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox()}));
    ASSERT_TRUE(panel);
    const struct
    {
        const char* key;
        double min;
        double max;
        bool logarithmic;
        // Whether the left end of the track stands for a special value. A logarithmic scale cannot
        // reach 0, so "Attraction", which starts at 0.01, needs this to be switched off by the
        // slider.
        bool lowEnd;
        const char* unit;
    } rows[] = {
        {"Density", 0.001, 100, true, false, " kg/m\xB2"},
        {"Mass", 0.001, 1000, true, false, " kg"},
        {"Friction", 0, 2, false, false, ""},
        {"Restitution", 0, 1, false, false, ""},
        {"Attraction", 0.01, 100, true, true, ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.key);
        const gui::LabeledSlider& labeled = Slider(*panel, row.key);
        const gui::Slider& slider = *labeled.GetSlider();
        EXPECT_EQ((std::pair<double, double>(row.min, row.max)), slider.GetRange());
        EXPECT_EQ(row.logarithmic, slider.IsLogarithmic());
        EXPECT_EQ(row.lowEnd, slider.m_lowEndValue.has_value());
        if (row.lowEnd)
        {
            EXPECT_EQ(0, *slider.m_lowEndValue);
        }
        EXPECT_FALSE(slider.m_highEndValue.has_value());
        EXPECT_EQ(row.unit, labeled.GetUnit());
        // An empty unit has a zero byte first and skips the check, as there is no text to look
        // for.
        if (*row.unit)
        {
            EXPECT_TRUE(HasLabel(labeled, row.unit)) << "the unit shown at once";
        }
    }
    // The superscript two must be the single byte B2: " kg/m" has 5 bytes and the sign makes 6. In
    // UTF-8 it would take two bytes, giving 7.
    EXPECT_EQ('\xB2', Slider(*panel, "Density").GetUnit().back());
    EXPECT_EQ(6u, Slider(*panel, "Density").GetUnit().size());
}

// The mass slider writes mass / area; the far left of "Attraction" is 0; a change made from
// the console moves "Density" and "Mass".
TEST_F(MaterialOptionsTest, TheSlidersWriteAndFollowTheShapes)
{
    SetLevel(3);
    // Area 4 gives the numbers below: a mass of 2 means density 2 / 4 = 0.5, and a density of 3
    // means mass 3 x 4 = 12.
    const util::SharedPtr<app::BoxEntity> box = AddedBox(Vec2(2, 2));
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({box}));
    ASSERT_TRUE(panel);

    Slider(*panel, "Mass").GetSlider()->SetValue(2);
    EXPECT_EQ(0.5f, Float(*box, "density")->Get());

    gui::Slider& attraction = *Slider(*panel, "Attraction").GetSlider();
    // Set to 5 first, so that the 0 expected below can only come from the slider.
    Float(*box, "attraction")->Set(5);
    // A position left of the track stands for a drag past its end, where the low end value 0
    // replaces the range's minimum of 0.01.
    attraction.SetValue(attraction.PositionToValue(-10));
    EXPECT_EQ(0, Float(*box, "attraction")->Get());

    script::Parser::GetInstance()->ExecuteCode("density = 3", box);
    EXPECT_EQ(3, Slider(*panel, "Density").GetValue());
    EXPECT_FLOAT_EQ(12, float(Slider(*panel, "Mass").GetValue()));
}

// Each drag of a slider, the mass slider made by hand among them, is one undo step.
TEST_F(MaterialOptionsTest, EachSliderDragIsOneUndoStep)
{
    SetLevel(3);
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox(Vec2(2, 2))}));
    ASSERT_TRUE(panel);
    m_panel->AddChild(panel);
    // Grows by one name for each slider and is compared with the whole undo stack, so a drag that
    // records two steps, or none, fails at its own key.
    util::StringList steps;
    for (const char* key : {"Density", "Mass", "Friction", "Restitution", "Attraction"})
    {
        gui::Slider& slider = *Slider(*panel, key).GetSlider();
        Drag(slider, slider.GetSize().x * 0.3f, slider.GetSize().x * 0.7f);
        steps.push_back("UndoSliderChange");
        EXPECT_EQ(steps, Names(History().GetUndoStack())) << key;
    }
}

// One step for the shapes of the group, none of its other members, and one undo takes the
// whole material back.
TEST_F(MaterialOptionsTest, ApplyingRunsTheCodeOnEveryShapeAsOneStep)
{
    const util::SharedPtr<app::BoxEntity> box = AddedBox();
    const util::SharedPtr<app::CircleEntity> circle = AddedCircle();
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
    m_scene.AddEntity(hinge);
    // The code adds to the old value, so running it twice on a shape would show: 0.25 must become
    // 0.75 and not 1.25, and 0.75 must become 1.25 and not 1.75.
    Float(*box, "friction")->Set(0.25f);
    Float(*circle, "friction")->Set(0.75f);
    // The code also sets a colour, which a hinge has too, so an unchanged colour shows that the
    // code did not reach it.
    const math::Vec4 hingeColor = hinge->GetColor();
    const script::CodeBlockPtr code = script::Parser::GetInstance()->ParseOrThrow(
        script::Tokenizer::Tokenize("friction = friction + 0.5; color = [0.1, 0.2, 0.3, 1.0]"),
        script::Parser::GetInstance()->GetParseScope());

    app::ApplyMaterial(GroupOf({box, circle, hinge}), code);
    EXPECT_EQ(0.75f, Float(*box, "friction")->Get()) << "once";
    EXPECT_EQ(1.25f, Float(*circle, "friction")->Get()) << "once";
    EXPECT_EQ(hingeColor, hinge->GetColor()) << "not on the hinge";
    EXPECT_EQ(util::StringList{"UndoMaterial"}, Names(History().GetUndoStack()));

    History().Undo();
    std::vector<float> frictions;
    // The shapes are looked up again in the scene instead of through box and circle, so the check
    // holds even if the undo puts new objects in their place.
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        if (dynamic_cast<const app::BoxEntity*>(entity.Get()) ||
            dynamic_cast<const app::CircleEntity*>(entity.Get()))
            frictions.push_back(Float(*entity, "friction")->Get());
    // The order of the entities after an undo is not part of this test, so the values are sorted
    // before they are compared.
    std::sort(frictions.begin(), frictions.end());
    EXPECT_EQ((std::vector<float>{0.25f, 0.75f}), frictions);
}

// A statement that fails is the script's to report, for each shape; the shapes still count.
TEST_F(MaterialOptionsTest, CodeThatFailsOnEveryShapeIsReportedAndStillOneStep)
{
    script::Parser& parser = *script::Parser::GetInstance();
    // The text parses without trouble and fails only when it is evaluated, so the failure comes
    // from ApplyMaterial, once for each of the two shapes.
    const script::CodeBlockPtr code = parser.ParseOrThrow(
        script::Tokenizer::Tokenize("noSuchFunction(1)"), parser.GetParseScope());
    const testsupport::LogCapture log;
    app::ApplyMaterial(GroupOf({AddedBox(), AddedCircle()}), code);
    const util::StringList warnings = log.Texts({logging::LOG_WARNING});
    // Only the start of each message is compared; the full list is printed if the count is wrong.
    EXPECT_EQ(2, std::count_if(warnings.begin(), warnings.end(),
                               [](const String& text)
                               { return util::StartsWith(text, "Failed to evaluate: "); }))
        << testing::PrintToString(warnings);
    EXPECT_EQ(util::StringList(), log.Texts({logging::LOG_ERROR}));
    EXPECT_EQ(util::StringList{"UndoMaterial"}, Names(History().GetUndoStack()));

    // This group has no shape, so the count stays at the one step recorded above.
    app::ApplyMaterial(GroupOf({app::EntityPtr(new app::HingeEntity(0.5f))}), code);
    EXPECT_EQ(1u, History().GetUndoStack().size()) << "nothing to reach, no step";
}

// A click runs the code read when the panel was built, on the group it was built for, and
// nothing once the grid is gone.
TEST_F(MaterialOptionsTest, AClickAppliesTheCodeReadWhenThePanelWasBuilt)
{
    WriteMaterial("Slick.cfg", "friction = 0.125;");
    const util::SharedPtr<app::BoxEntity> box = AddedBox();
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({box}));
    ASSERT_TRUE(panel);
    // Rewritten after the panel was built: a click that read the file again would set 1.5 instead
    // of 0.125.
    WriteMaterial("Slick.cfg", "friction = 1.5;");

    // Takes a share in a button that the grid already owns, so that it can still be clicked after
    // the grid has let it go.
    gui::AbstractButtonPtr entry(&Entry(*panel, 0));
    entry->Click();
    EXPECT_EQ(0.125f, Float(*box, "friction")->Get());
    EXPECT_EQ(1u, History().GetUndoStack().size());

    // Moved away from 0.125, so that a click that still had an effect would be seen.
    Float(*box, "friction")->Set(0.5f);
    // Both calls are needed: the first takes the entries out of the grid, the second drops the
    // grid itself from the panel, and with it the owner of the click callback.
    const_cast<gui::Component&>(Grid(*panel)).RemoveAllChildren();
    panel->RemoveAllChildren();
    entry->Click();
    EXPECT_EQ(0.5f, Float(*box, "friction")->Get()) << "the grid, the callback's owner, is gone";
    EXPECT_EQ(1u, History().GetUndoStack().size());
}

// The entity menu's "MaterialOptions" window gets this panel as its body.
TEST_F(MaterialOptionsTest, TheWidgetFactoryMakesThePanel)
{
    WriteMaterial("Wood.cfg", "friction = 0.5;");
    const gui::ComponentPtr body =
        app::WidgetFactory::GetInstance()->MakeBody("MaterialOptions", GroupOf({AddedBox()}));
    ASSERT_TRUE(body);
    EXPECT_EQ(std::vector<String>{"Wood"}, EntryNames(*body));
}

// The pictures fill 64 x 64 each inside its button, c to a row, the white name below.
TEST_F(MaterialOptionsTest, ThePicturesAreDrawnInRowsWithTheirNamesBelow)
{
    const String gui = WorkDir() + "data/textures/gui/";
    Files()->CreateDirectories(gui);
    // The shipped texture is copied into the work directory before the panel is built and drawn.
    Files()->WriteTextFile(gui + "4px.png",
                           testsupport::ReadDiskFile(VEXO_SOURCE_DIR "/data/textures/gui/4px.png"));
    // None of the six is white or black, so a picture cannot be mistaken for the text of a name or
    // for the cleared background.
    const Pixel colours[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                             {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};
    for (size_t i = 0; i < 6; ++i)
    {
        // The letter carries the colour's index, so the check below finds the right colour by
        // name[0] - 'A' in whatever order the files are listed.
        const String name = String(1, char('A' + i));
        WriteMaterial(name + ".cfg", "friction = 0.5;");
        WritePicture(name, colours[i]);
    }
    const gui::ComponentPtr panel = app::MakeMaterialOptions(GroupOf({AddedBox()}));
    ASSERT_TRUE(panel);
    const gui::Component& grid = Grid(*panel);
    const int width = int(grid.GetSize().x), height = int(grid.GetSize().y);
    const testsupport::FrameBuffer frameBuffer(width, height);
    ASSERT_TRUE(frameBuffer.IsComplete());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    panel->Draw();
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    // Rows follow each other without padding, as the index arithmetic in "at" assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // A GUI point, top row first.
    const auto at = [&](int x, int y)
    {
        // OpenGL returns the bottom row first while GUI points count from the top, so y is turned
        // over: in an image 200 high, y = 0 reads row 199. The alpha is replaced by 255 so that
        // only the colour is compared.
        const unsigned char* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return Pixel(p[0], p[1], p[2], 255);
    };

    // Six names: three columns, two rows.
    const gui::ComponentList& entries = grid.GetChildren();
    ASSERT_EQ(6u, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        const gui::Component& entry = *entries[i];
        const String name = dynamic_cast<const gui::Label&>(*entry.GetChildren().at(1)).GetText();
        ASSERT_EQ(1u, name.size());
        const Pixel colour = colours[name[0] - 'A'];
        EXPECT_EQ(entries[i % 3]->GetPosition().x, entry.GetPosition().x);
        EXPECT_EQ(entries[(i / 3) * 3]->GetPosition().y, entry.GetPosition().y);
        const gui::Component& icon = *entry.GetChildren().at(0);
        const Vec2 corner = CornerOf(icon);
        // Positions are fractional in the GUI; rounding gives the whole pixel from which the
        // offsets below count.
        const int x0 = int(std::lround(corner.x)), y0 = int(std::lround(corner.y));
        // Inside the picture's edges, and past them on the right and below.
        for (const auto& [dx, dy] :
             {std::pair<int, int>{1, 1}, {62, 1}, {1, 62}, {62, 62}, {32, 32}})
            EXPECT_EQ(colour, at(x0 + dx, y0 + dy)) << dx << ", " << dy;
        // The picture covers offsets 0 to 63. Offset 65 leaves one pixel to spare beyond the edge,
        // where a picture drawn too large would still show its colour.
        EXPECT_NE(colour, at(x0 + 65, y0 + 32));
        EXPECT_NE(colour, at(x0 + 32, y0 + 65));
        // The name: white text below the picture, in the entry's order (the listing's).
        const gui::Component& label = *entry.GetChildren().at(1);
        const int top = int(std::lround(CornerOf(label).y));
        EXPECT_GE(top, y0 + 64);
        // Counts nearly white pixels, over 200 in each channel, so that slightly blended edges of
        // the letter still count. More than 5 of them is enough for a single character.
        int white = 0;
        for (int y = top; y < top + int(label.GetSize().y); ++y)
            for (int x = x0; x < x0 + 64; ++x)
            {
                const Pixel p = at(x, y);
                white += p.x > 200 && p.y > 200 && p.z > 200;
            }
        EXPECT_GT(white, 5);
    }
}

// Eight materials ship, four to a row: each parses, sets values inside the panel's ranges and
// has its picture, which the generator makes again.
TEST_F(MaterialOptionsTest, TheShippedMaterialsLoadAndStayInTheirRanges)
{
    const String shipped = VEXO_SOURCE_DIR "/materials/";
    const util::StringList names = Files()->GetFiles(shipped, "*.cfg");
    ASSERT_EQ(8u, names.size());
    EXPECT_EQ(4u, app::MaterialColumns(names.size()));
    std::vector<apptest::CommittedImage> pictures;
    // Owns the names whose c_str() pointers go into the pictures. It must be complete before the
    // first pointer is taken, since a growing vector can move its strings and leave the pointers
    // dangling.
    std::vector<String> kept;
    for (const String& file : names)
    {
        SCOPED_TRACE(file);
        kept.push_back(file.substr(0, file.size() - 4));
        // A new box for each file, so a value that one material leaves alone is not inherited from
        // the material before it.
        const util::SharedPtr<app::BoxEntity> box = AddedBox();
        const String text = testsupport::ReadDiskFile(shipped + file);
        ASSERT_EQ("(parsed)", ParseFailure(text));
        script::Parser& parser = *script::Parser::GetInstance();
        // A statement that fails when run is reported as a warning, not thrown, so the log has to
        // be empty for the material to count as applied.
        const testsupport::LogCapture log;
        app::ApplyMaterial(GroupOf({box}), parser.ParseOrThrow(script::Tokenizer::Tokenize(text),
                                                               parser.GetParseScope()));
        EXPECT_EQ(util::StringList(), log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}));
        const float density = Float(*box, "density")->Get();
        EXPECT_TRUE(density >= 0.001f && density <= 100) << density;
        const float friction = Float(*box, "friction")->Get();
        EXPECT_TRUE(friction >= 0 && friction <= 2) << friction;
        const float restitution = Float(*box, "restitution")->Get();
        EXPECT_TRUE(restitution >= 0 && restitution <= 1) << restitution;
    }
    for (const String& name : kept)
        pictures.push_back({name.c_str(), 64, 64});
    // The generator is looked for beside the program named by VEXO_MAKEMENUIMAGES: only the last
    // part of that path is replaced.
    const String program =
        (std::filesystem::path(VEXO_MAKEMENUIMAGES).parent_path() / "vexo_makematerialimages")
            .string();
    apptest::ExpectRemade(program.c_str(), pictures, shipped);
}

} // namespace
