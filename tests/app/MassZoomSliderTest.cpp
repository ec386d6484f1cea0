#include "UndoControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/widgets/GUIComponents.h"
#include "gui/components/LabeledSlider.h"
#include "physics/body/Box.h"
#include "script/Parser.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace masszoomtest
{

using math::Vec2;
using FloatAttrib = util::SharedPtr<script::TAttrib<float>>;

const double kInfinity = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const int kWheelUp = input::Key::MOUSE_BUTTON_BASE + 4;

// A box that claims no area, as a degenerate shape would.
class FlatBox : public physics::Box
{
public:
    using physics::Box::Box;
    math::real Area() const override { return 0; }
};

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class MassZoomSliderTest : public apptest::UndoControlsTest
{
protected:
    // A box of the size (its area is x times y) and density, in the scene.
    util::SharedPtr<app::BoxEntity> AddedBox(const Vec2& size, float density)
    {
        return AddedShape(util::SharedPtr<physics::Box>(new physics::Box(size, Vec2(0, 0))),
                          density);
    }
    util::SharedPtr<app::BoxEntity> AddedShape(const util::SharedPtr<physics::Box>& shape,
                                               float density)
    {
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(shape));
        m_scene.AddEntity(box);
        Density(*box)->Set(density);
        return box;
    }
    static FloatAttrib Density(const app::Entity& entity)
    {
        return util::SharedPtrDynamicCast<script::TAttrib<float>>(entity.FindVariable("density"));
    }
    template <class SliderT> util::SharedPtr<SliderT> Placed(SliderT* slider)
    {
        const util::SharedPtr<SliderT> placed(slider);
        placed->SetPosition(Vec2(10, 10));
        m_panel->AddChild(placed);
        return placed;
    }
    static app::Camera& Camera() { return app::Scene::GetInstance()->GetCamera(); }
    // The knob's place at each end of the track.
    static math::real LeftEnd() { return 5; }
    static math::real RightEnd(const gui::Slider& slider) { return slider.GetSize().x - 5; }
};

// The mass is the shape's own, area times density; a static shape counts as infinitely heavy
// and puts the knob at the right end.
TEST_F(MassZoomSliderTest, TheMassSliderShowsTheShapesMass)
{
    const struct
    {
        const char* name;
        Vec2 size;
        float density;
        bool fixed;
        double mass;
    } rows[] = {
        {"a box of area 2 and density 1.5", Vec2(1, 2), 1.5f, false, 3},
        {"a box of area 0.25 and density 4", Vec2(0.5f, 0.5f), 4, false, 1},
        {"a static box", Vec2(1, 2), 1.5f, true, kInfinity},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<app::BoxEntity> box = AddedBox(row.size, row.density);
        box->GetGeom()->m_static = row.fixed;
        const app::MassSliderPtr slider = Placed(new app::MassSlider(box));
        EXPECT_EQ(row.mass, slider->GetValue()) << row.name;
        if (row.fixed)
        {
            EXPECT_EQ(RightEnd(*slider), slider->ValueToPosition()) << row.name;
        }
        EXPECT_EQ(row.density, Density(*box)->Get()) << row.name << ": nothing written";
        EXPECT_EQ((std::pair<double, double>(0.001, 1000)), slider->GetRange()) << row.name;
    }
}

// A new mass becomes mass / area in "density"; the slider then shows the mass the shape got,
// within one more pass of its change callbacks.
TEST_F(MassZoomSliderTest, SettingAMassWritesMassOverAreaAsTheDensity)
{
    const struct
    {
        const char* name;
        Vec2 size;
        double mass;
        float density;
    } rows[] = {
        {"10 kg on area 2", Vec2(1, 2), 10, 5},
        {"7 kg on area 3", Vec2(1, 3), 7, 7.0f / 3},
        {"0.3 kg on area 0.7", Vec2(0.7f, 1), 0.3, 0.3f / 0.7f},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<app::BoxEntity> box = AddedBox(row.size, 1);
        const app::MassSliderPtr slider = Placed(new app::MassSlider(box));
        const util::SharedPtr<apptest::Counter> writes(new apptest::Counter);
        const util::SharedPtr<apptest::Counter> shown(new apptest::Counter);
        Density(*box)->AddCallback(writes->Callback());
        slider->m_changeCallbacks.Add(shown->Callback());
        slider->SetValue(row.mass);
        EXPECT_EQ(row.density, Density(*box)->Get()) << row.name;
        EXPECT_EQ(row.density, box->GetGeom()->GetDensity()) << row.name;
        EXPECT_EQ(1, writes->calls) << row.name;
        EXPECT_LE(shown->calls, 2) << row.name;
        EXPECT_EQ(double(box->GetGeom()->m_mass), slider->GetValue()) << row.name;
    }
}

// No number, no mass, a negative one, the infinity of a static shape and a shape without area
// (whose density would be infinite and its mass 0 x infinity) all write nothing.
TEST_F(MassZoomSliderTest, AMassThatGivesNoFiniteDensityWritesNothing)
{
    const struct
    {
        const char* name;
        bool flat;
        double mass;
    } rows[] = {
        {"NaN", false, kNaN},
        {"0", false, 0},
        {"-1", false, -1},
        {"+infinity", false, kInfinity},
        {"beyond a float", false, 1e39},
        {"a shape of area 0", true, 5},
    };
    for (const auto& row : rows)
    {
        const util::SharedPtr<physics::Box> shape(row.flat
                                                      ? new FlatBox(Vec2(1, 1), Vec2(0, 0))
                                                      : new physics::Box(Vec2(1, 1), Vec2(0, 0)));
        const util::SharedPtr<app::BoxEntity> box = AddedShape(shape, 2);
        const app::MassSliderPtr slider = Placed(new app::MassSlider(box));
        const util::SharedPtr<apptest::Counter> writes(new apptest::Counter);
        Density(*box)->AddCallback(writes->Callback());
        slider->SetValue(row.mass);
        EXPECT_EQ(0, writes->calls) << row.name;
        EXPECT_EQ(2, Density(*box)->Get()) << row.name;
        EXPECT_FALSE(std::isnan(box->GetGeom()->m_mass)) << row.name;
    }
}

// mass / area need not give the density back in single precision (0.9 on area 3 gives
// 0.89999992): showing the mass, when the slider is made or the density changes elsewhere,
// leaves the density as it was.
TEST_F(MassZoomSliderTest, ShowingTheMassLeavesTheDensityAsItIs)
{
    ASSERT_NE(0.9f, float(3 * 0.9f) / 3) << "the fixture's density must not survive the trip";
    const util::SharedPtr<app::BoxEntity> box = AddedBox(Vec2(1, 3), 0.9f);
    const util::SharedPtr<apptest::Counter> writes(new apptest::Counter);
    Density(*box)->AddCallback(writes->Callback());
    const app::MassSliderPtr slider = Placed(new app::MassSlider(box));
    EXPECT_TRUE(SameBits(0.9f, Density(*box)->Get()));
    EXPECT_EQ(0, writes->calls);

    Density(*box)->SetValue(script::ToObject(0.9f * 2));
    EXPECT_TRUE(SameBits(0.9f * 2, Density(*box)->Get()));
    EXPECT_EQ(1, writes->calls) << "the console's write alone";
    EXPECT_EQ(double(box->GetGeom()->m_mass), slider->GetValue());
}

// Built as the material panel builds it: each drag is one undo step, the ends give 0.001 and
// 1000 kg and the track's middle 1 kg.
TEST_F(MassZoomSliderTest, ADragOfTheLabelledMassSliderIsOneUndoStep)
{
    const util::SharedPtr<app::BoxEntity> box = AddedBox(Vec2(1, 2), 1.5f);
    const app::MassSliderPtr slider(new app::MassSlider(box));
    const util::SharedPtr<gui::LabeledSlider> labeled =
        app::MakeAttribSlider(m_panel, "Mass", slider, true);
    EXPECT_TRUE(slider->IsLogarithmic());
    const struct
    {
        const char* name;
        math::real to;
        float mass;
    } rows[] = {
        {"far left", 0, 0.001f},
        {"far right", 400, 1000},
        {"the track's middle", -1, 1},
    };
    size_t steps = 0;
    for (const auto& row : rows)
    {
        const math::real to = row.to < 0 ? (LeftEnd() + RightEnd(*slider)) / 2 : row.to;
        Drag(*slider, RightEnd(*slider) / 3, to);
        EXPECT_FLOAT_EQ(row.mass, box->GetGeom()->m_mass) << row.name;
        EXPECT_FLOAT_EQ(row.mass / 2, Density(*box)->Get()) << row.name;
        EXPECT_EQ(++steps, History().GetUndoStack().size()) << row.name;
        EXPECT_EQ("UndoSliderChange", History().GetUndoStack().back()->GetName()) << row.name;
    }
}

// The range is the camera's limits over its default zoom in single precision; the first value
// is the camera's.
TEST_F(MassZoomSliderTest, TheZoomSliderSpansTheCamerasLimits)
{
    Camera().SetZoom(300);
    const app::ZoomSliderPtr slider = Placed(new app::ZoomSlider);
    EXPECT_EQ(double(1.5f / 150.0f), slider->GetRange().first);
    EXPECT_EQ(0.0099999997764825821, slider->GetRange().first);
    EXPECT_EQ(20, slider->GetRange().second);
    EXPECT_TRUE(slider->IsLogarithmic());
    EXPECT_EQ(1, slider->GetDefaultValue().value_or(0));
    EXPECT_EQ(2, slider->GetValue());
    EXPECT_EQ(300, Camera().GetZoom());
}

// A wheel notch over the scene zooms; the knob shows it by the end of the frame's update.
TEST_F(MassZoomSliderTest, AWheelZoomMovesTheKnob)
{
    const app::ZoomSliderPtr slider = Placed(new app::ZoomSlider);
    const math::real before = slider->ValueToPosition();
    PointAt(Vec2(300, 300));
    const input::KeyEvent wheel(kWheelUp, 0, true, Vec2(300, 300));
    GUI().OnKey(wheel);
    ASSERT_TRUE(wheel.handled);
    slider->Update(0.02f);
    const float zoom = Camera().GetZoom();
    EXPECT_GT(zoom, 150);
    EXPECT_EQ(double(zoom / 150), slider->GetValue());
    EXPECT_GT(slider->ValueToPosition(), before);
    EXPECT_EQ(zoom, Camera().GetZoom()) << "the slider writes nothing back";
}

// The track's ends are the camera's limits, its middle 150 x sqrt(0.2), where a drag takes the
// simplest zoom within half a pixel; a middle click goes back to the default zoom.
TEST_F(MassZoomSliderTest, TheZoomKnobSetsTheCamerasZoom)
{
    const app::ZoomSliderPtr slider = Placed(new app::ZoomSlider);
    const struct
    {
        const char* name;
        math::real to;
        float zoom;
        float tolerance;
    } rows[] = {
        {"the right end", 400, 3000, 0},
        {"the left end", -400, 1.5f, 0},
        {"the track's middle", -1, 150 * std::sqrt(0.2f), 1.5f},
    };
    const math::real middle = (LeftEnd() + RightEnd(*slider)) / 2;
    EXPECT_NEAR(150 * std::sqrt(0.2), 150 * slider->PositionToValue(middle), 1e-3);
    for (const auto& row : rows)
    {
        Drag(*slider, 50, row.to == -1 ? middle : row.to);
        EXPECT_NEAR(row.zoom, Camera().GetZoom(), row.tolerance) << row.name;
    }
    const Vec2 at = MiddleOf(*slider);
    PointAt(at);
    slider->OnClick(input::ClickEvent(at, input::Key::MOUSE_MIDDLE, 1));
    EXPECT_EQ(150, Camera().GetZoom());
    EXPECT_EQ(1, slider->GetValue());
}

// float(z / 150) * 150 need not be z (77.7 comes back as 77.700005): the slider that follows
// the camera never writes its zoom back, frame after frame.
TEST_F(MassZoomSliderTest, AZoomSetFromScriptStaysAsItIs)
{
    const float target = 77.7f;
    ASSERT_NE(target, float(double(target / 150)) * 150) << "the fixture's zoom must not survive";
    const app::ZoomSliderPtr slider = Placed(new app::ZoomSlider);
    script::Parser::GetInstance()->ExecuteToString("Scene.Camera.zoom = 77.7;");
    ASSERT_TRUE(SameBits(target, Camera().GetZoom()));
    for (int frame = 0; frame < 100; ++frame)
    {
        Camera().Update(0.02f);
        slider->Update(0.02f);
        ASSERT_TRUE(SameBits(target, Camera().GetZoom())) << "frame " << frame;
    }
    EXPECT_EQ(double(target / 150), slider->GetValue());
}

} // namespace masszoomtest
