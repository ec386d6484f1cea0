/*
 * Draws plots into a real OpenGL window and judges them by the pixels read back. The fixture sets
 * up the window, font, shader and blending; its Draw clears the window, draws the plot a few
 * pixels inside it, checks that the GL state is as before and returns the picture. Most cases draw
 * with shaders on and off and hold both pictures to the same expectations, which come from the
 * plot's own range and matrix functions or from simple arithmetic. A derived fixture saves the
 * plot as a PNG and has outside programs decode it.
 */
#include "rendering/GLTestHelpers.h"

#include "DrawFrame.h"
#include "PlotFixture.h"

#include "app/App.h"
#include "app/widgets/PlotDrawing.h"
#include "gui/FontFormater.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "rendering/Renderer.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/ShaderManager.h"
#include "script/ValueConversions.h"
#include "support/FileSizeLimit.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using apptest::Samples;
using rendering::ShaderManager;
using util::String;
using util::StringList;

// The plot's 512 x 512 pixels lie 4 pixels inside a 520 x 520 window, so that lines on its
// edges stay in the picture. Every case uses this window, as a process keeps its first one.
const int kWindow = 520;
// Draw shifts the origin by this much and Picture::At adds it again, so plot coordinates from -4
// to 515 can be read.
const int kMargin = 4;
const int kSize = 512;

struct Colour
{
    int r, g, b;

    int Max() const { return std::max(r, std::max(g, b)); }
    // Tests the three channels separately, so IsGrey(153, 12) takes any mix of values from 141 to
    // 165.
    bool IsGrey(int level, int tolerance) const
    {
        return std::abs(r - level) <= tolerance && std::abs(g - level) <= tolerance &&
               std::abs(b - level) <= tolerance;
    }
};

// The plot's pixels read back, addressed as the plot draws them: (0, 0) its top-left pixel.
struct Picture
{
    // Four bytes a pixel, the bottom row first, as glReadPixels delivers them.
    std::vector<unsigned char> pixels;

    static Picture Read()
    {
        Picture picture;
        picture.pixels.resize(size_t(kWindow) * kWindow * 4);
        // Asks for rows without padding, which the size of the buffer and the index in At rely on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindow, kWindow, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
        return picture;
    }
    Colour At(int x, int y) const
    {
        // Turns the plot's downward y into a row counted from the bottom: y = 0 is row 520 - 1 - 4
        // = 515. Nothing checks the range, so x and y must stay between -4 and 515.
        const int row = kWindow - 1 - (kMargin + y);
        const unsigned char* p = &pixels[size_t((row * kWindow + kMargin + x) * 4)];
        return Colour{p[0], p[1], p[2]};
    }
};

// What the drawing must leave as it found it.
struct State
{
    // A push without its pop leaves this depth higher than before the drawing.
    int attribDepth;
    float lineWidth;
    float color[4];

    static State Read()
    {
        State state;
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &state.attribDepth);
        glGetFloatv(GL_LINE_WIDTH, &state.lineWidth);
        glGetFloatv(GL_CURRENT_COLOR, state.color);
        return state;
    }
    // As text, a failed comparison prints both states in full. The stream's default precision
    // shows six significant digits, so smaller differences go unnoticed.
    String Text() const
    {
        std::ostringstream text;
        text << "attribute depth " << attribDepth << ", line width " << lineWidth << ", colour "
             << color[0] << " " << color[1] << " " << color[2] << " " << color[3];
        return text.str();
    }
};

// Projects the point on the line through a and b and holds the foot between the two ends. For a =
// (0, 0), b = (10, 0) and the point (13, 4), t is 1.3, cut to 1, and the distance is that to b, 5.
double SegmentDistance(double px, double py, const math::TVector2<double>& a,
                       const math::TVector2<double>& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    // Two equal ends give no direction to divide by; t = 0 then measures the distance to a.
    double t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The plot in a window of its own, drawn as the GUI draws, with the program's font and "line"
// shader in the work directory, on black with the standard blend.
class PlotPictureTest : public renderingtest::WorkDirTest
{
protected:
    void SetUp() override
    {
        WorkDirTest::SetUp();
        // The steps after this need the window's GL context. A fatal failure in SetUp makes
        // GoogleTest skip the test body, though TearDown still runs.
        ASSERT_TRUE(m_window.Open(kWindow, kWindow)) << m_window.Failure();
        // The GUI code is told the size of this window, so that its resolution and the pixels read
        // back agree.
        gui::SetWindowParamsSource(
            []
            {
                core::WindowParams params;
                params.resolution = math::Vec2i(kWindow, kWindow);
                return params;
            });
        rendering::SetGLLoaded();
        // Dropped before the shader is installed, so that the case doesn't go on with shaders made
        // in an earlier case's context.
        renderingtest::ForgetService<ShaderManager>();
        apptest::InstallFont();
        apptest::InstallShaders({"line"});
        // Clears the shared instance so that the style and font are set up again for this case.
        gui::LookAndFeel::s_instance = nullptr;
        glEnable(GL_BLEND);
        // The expected greys depend on this blend: white at alpha 0.6 over black gives 153, and
        // black at alpha 0.6 over white gives 102.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
    }
    void TearDown() override
    {
        glDisable(GL_BLEND);
        gui::SetWindowParamsSource(nullptr);
        renderingtest::ForgetService<ShaderManager>();
        // A static switch that Draw changes; left as it was, it would carry over into the tests
        // that follow.
        ShaderManager::s_shadersOn = true;
        gui::LookAndFeel::s_instance = nullptr;
        WorkDirTest::TearDown();
    }

    // Time from 0 to 10 on x, the samples on y.
    static apptest::PlotPtr TimePlot(const Samples& y, const StringList& yNames = {"Plot_Energy"})
    {
        const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, yNames);
        // Time gets as many samples as y, so every sample has a partner and the curve spans the
        // whole width. All the y sources share the same samples.
        apptest::SetSamples(*plot, 0, 0, apptest::Evenly(0, 10, y.size()));
        for (size_t i = 0; i < yNames.size(); ++i)
            apptest::SetSamples(*plot, 1, i, y);
        return plot;
    }
    static void Show(app::Plot& plot, const char* name, bool on)
    {
        // The variable's name has to exist in the plot, since the result of the search is used
        // without a check.
        plot.FindVariable(name)->SetValue(script::ToObject(on));
    }

    // Draws the plot on the background and reads it back, checking the state it leaves.
    Picture Draw(app::Plot& plot, bool shaders, float background = 0)
    {
        ShaderManager::s_shadersOn = shaders;
        m_window.UseGUIProjection();
        // Has to follow UseGUIProjection, which sets up the matrices that this shift is applied
        // to.
        glTranslatef(kMargin, kMargin, 0);
        glClearColor(background, background, background, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Read after the clearing and the shift, so that a difference can come only from DrawPlot.
        const State before = State::Read();
        // The renderer's own record of the colour is checked as well as GL's current colour, as
        // the two could part.
        const math::Vec4 colour = rendering::Renderer::GetInstance()->GetColor();
        plot.DrawPlot(kSize, kSize);
        EXPECT_EQ(before.Text(), State::Read().Text());
        EXPECT_EQ(colour, rendering::Renderer::GetInstance()->GetColor());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return Picture::Read();
    }

    // The pixels at least half as bright as the curve's own colour.
    static bool OnCurve(const Colour& pixel, const math::Vec3& curve)
    {
        // A curve whose strongest channel is 0.97 gives about 223 here, so pixels from about 111
        // upwards count. The test makes sense on a dark background alone; on white every pixel
        // would pass.
        const double brightest = 255 * 0.9 * std::max(curve.x, std::max(curve.y, curve.z));
        return pixel.Max() >= 0.5 * brightest;
    }

    testsupport::GLWindow m_window;
    testsupport::LogCapture m_log;
};

TEST_F(PlotPictureTest, ASineOverTimeFollowsItsPathUnbroken)
{
    Samples y;
    for (double t : apptest::Evenly(0, 10, 1001))
        y.push_back(std::sin(t));
    const apptest::PlotPtr plot = TimePlot(y);
    // Axis lines and labels are bright enough to be taken for the curve.
    Show(*plot, "drawAxes", false);
    const math::Vec3 curve = app::Plot::GetPairColor(apptest::PairAt(*plot, 0, 0));
    app::PlotBox box;
    app::FindPlotRange(plot->GetSources(0), box.lo[0], box.hi[0]);
    // The expected path uses the range and the matrix of the plot's own functions, so this case
    // tests the drawing; their numbers have tests of their own.
    app::FindPlotRange(plot->GetSources(1), box.lo[1], box.hi[1]);
    const math::TMatrix3<double> m = app::MakePlotTransform(box, kSize, kSize);
    std::vector<math::TVector2<double>> path;
    for (size_t k = 0; k < y.size(); ++k)
        path.push_back(math::TransformPoint(
            m, math::TVector2<double>(plot->GetSources(0)[0]->m_samples[k], y[k])));
    // Distance from a point to the nearest of the 1000 segments between neighbouring samples, in
    // pixels.
    const auto distance = [&path](double px, double py)
    {
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t k = 1; k < path.size(); ++k)
            nearest = std::min(nearest, SegmentDistance(px, py, path[k - 1], path[k]));
        return nearest;
    };
    for (bool shaders : {false, true})
    {
        SCOPED_TRACE(shaders ? "shaders on" : "shaders off");
        const Picture picture = Draw(*plot, shaders);
        std::vector<std::pair<int, int>> lit;
        int strays = 0;
        for (int py = 0; py < kSize; ++py)
            for (int px = 0; px < kSize; ++px)
                if (OnCurve(picture.At(px, py), curve))
                {
                    lit.emplace_back(px, py);
                    // Measured from the pixel's centre, half a pixel in from its corner.
                    const double off = distance(px + 0.5, py + 0.5);
                    // The count goes up only for a pixel that is too far off, and it goes on after
                    // the fifth, so five are described while the check below sees them all.
                    if (off > 1.5 && strays++ < 5)
                        ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << off
                                      << " pixels off the path";
                }
        // This finds drawing in the wrong place; the search for gaps below finds missing parts. An
        // empty picture would pass the first and fail the second.
        EXPECT_EQ(0, strays);
        // Every half pixel along the path has a curve pixel within reach.
        int gaps = 0;
        for (size_t k = 1; k < path.size(); ++k)
        {
            const math::TVector2<double> a = path[k - 1];
            const math::TVector2<double> b = path[k];
            // Points lie at most half a pixel apart: a segment of 3.2 pixels gets ceil(6.4) + 1 =
            // 8 steps of 0.4. The added 1 keeps a segment without length from dividing by 0.
            const int steps = int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * 2)) + 1;
            for (int s = 0; s <= steps; ++s)
            {
                const double t = double(s) / steps;
                const double x = a.x + t * (b.x - a.x);
                const double yy = a.y + t * (b.y - a.y);
                // The outermost pixel at either side is left out, where the ends of the curve may
                // be cut.
                if (x < 1 || x > kSize - 1)
                    continue;
                const bool covered = std::any_of(
                    lit.begin(), lit.end(),
                    [&](const std::pair<int, int>& p)
                    { return std::hypot(p.first + 0.5 - x, p.second + 0.5 - yy) <= 1.5; });
                if (!covered && gaps++ < 5)
                    ADD_FAILURE() << "no curve pixel near (" << x << ", " << yy << ")";
            }
        }
        EXPECT_EQ(0, gaps);
    }
}

TEST_F(PlotPictureTest, ZerosDrawAHorizontalLineThroughTheMiddle)
{
    // The range becomes -1e-12 to 1e-12, so 0 falls on y = 256, the border between rows 255 and
    // 256.
    const apptest::PlotPtr plot = TimePlot(Samples(50, 0.0));
    Show(*plot, "drawAxes", false);
    const math::Vec3 curve = app::Plot::GetPairColor(apptest::PairAt(*plot, 0, 0));
    for (bool shaders : {false, true})
    {
        SCOPED_TRACE(shaders ? "shaders on" : "shaders off");
        const Picture picture = Draw(*plot, shaders);
        for (int px = 1; px < kSize - 1; ++px)
            for (int py = 0; py < kSize; ++py)
            {
                const bool middle = py == kSize / 2 - 1 || py == kSize / 2;
                // Fails both for a dark pixel in the two middle rows and for a lit one elsewhere,
                // so the line's place, thickness and continuity are tested at once.
                if (middle != OnCurve(picture.At(px, py), curve))
                {
                    ADD_FAILURE() << "pixel (" << px << ", " << py << ")";
                    return;
                }
            }
    }
}

// The x axis line in (1, 1, 1, 0.6) on black is grey 153; the y axis stands at x = 0, as the
// time range holds 0. With the axes off no grey pixel is left.
TEST_F(PlotPictureTest, TheXAxisLiesAtZeroOrAtTheRangesEndNearestIt)
{
    const struct
    {
        const char* name;
        Samples y;
        bool axes;
        // The height in plot pixels where the line is expected. For -1 to 3 the range is -1.0001
        // to 3.0003, and 0 lies 1.0001 / 4.0004 of 512, that is 128 pixels, above the bottom: 512
        // - 128 = 384. The row without axes doesn't use it.
        double row;
    } rows[] = {
        {"the range holds 0", apptest::Evenly(-1, 3, 20), true,
         kSize - 1.0001 * kSize / (4 * 1.0001)},
        {"all positive: along the low end", apptest::Evenly(1, 3, 20), true, kSize},
        {"all negative: along the high end", apptest::Evenly(-3, -1, 20), true, 0},
        {"no axes", apptest::Evenly(-1, 3, 20), false, 0},
    };
    for (const auto& row : rows)
        for (bool shaders : {false, true})
        {
            SCOPED_TRACE(String(row.name) + (shaders ? ", shaders on" : ", shaders off"));
            const apptest::PlotPtr plot = TimePlot(row.y);
            Show(*plot, "drawAxes", row.axes);
            const Picture picture = Draw(*plot, shaders);
            int bestRow = -kMargin;
            int bestCount = 0;
            int total = 0;
            // The margin is searched too, because an axis along an end of the range lies on the
            // plot's very edge, at 0 or 512.
            for (int py = -kMargin; py < kSize + kMargin; ++py)
            {
                int count = 0;
                for (int px = 0; px < kSize; ++px)
                    count += picture.At(px, py).IsGrey(153, 12) ? 1 : 0;
                total += count;
                // The y axis has the same grey but adds just a few pixels to a row, so the row
                // with the most grey ones is the x axis.
                if (count > bestCount)
                {
                    bestCount = count;
                    bestRow = py;
                }
            }
            if (!row.axes)
            {
                EXPECT_EQ(0, total);
                continue;
            }
            EXPECT_LT(kSize - 20, bestCount) << "a line across the plot";
            // A line at 384 may light row 383 or row 384, whose centres 383.5 and 384.5 are both
            // within 1 of it.
            EXPECT_NEAR(row.row, bestRow + 0.5, 1) << "its row";
        }
}

// The x axis of time 0..10 at y = 0 has a tick at 5 s; its mark points upwards.
TEST_F(PlotPictureTest, TickMarksAre12Point8PixelsLong)
{
    const apptest::PlotPtr plot = TimePlot(apptest::Evenly(-1, 3, 20));
    const double axisRow = kSize - 1.0001 * kSize / (4 * 1.0001);
    // The range ends at 10.001, so 5 s stands at about column 255.97; the columns 254 to 256 are
    // searched.
    const double tickColumn = 5 * kSize / 10.001;
    for (bool shaders : {false, true})
    {
        SCOPED_TRACE(shaders ? "shaders on" : "shaders off");
        const Picture picture = Draw(*plot, shaders);
        int longest = 0;
        for (int px = int(tickColumn) - 1; px <= int(tickColumn) + 1; ++px)
        {
            int count = 0;
            // The mark's grey lies between 65 and 89, well away from the axis line's 153, so the
            // line's own pixels aren't counted. Thirty rows on either side leave room to notice a
            // mark that is too long.
            for (int py = int(axisRow) - 30; py < int(axisRow) + 30; ++py)
                count += picture.At(px, py).IsGrey(77, 12) ? 1 : 0;
            // The mark may fall on any of the three columns, so the fullest one is measured.
            longest = std::max(longest, count);
        }
        // A length of 12.8 pixels covers 12 to 14 rows, depending on where it starts within a
        // pixel.
        EXPECT_LE(12, longest);
        EXPECT_GE(14, longest);
    }
}

// Three curves over a white background, the second hidden: two boxes of black at alpha 0.6
// (grey 102 on white) at the top-right, right-aligned, the second under the first.
TEST_F(PlotPictureTest, LegendsStackAtTheTopRightForVisibleCurves)
{
    // The values fall with time, so the curves run from the top left to the bottom right and stay
    // clear of the legends' corner.
    const apptest::PlotPtr plot = TimePlot(
        apptest::Evenly(3, 1, 20), {"Plot_Energy", "Plot_Energy_Kinetic", "Plot_Energy_Potential"});
    Show(*plot, "drawAxes", false);
    Show(*plot, "drawLegends", true);
    plot->SetVisible(apptest::PairAt(*plot, 0, 1), false);
    const gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
    struct Box
    {
        int left, top, bottom;
    };
    std::vector<Box> boxes;
    float top = 0;
    // The hidden curve's index 1 is left out, so the second box is expected directly below the
    // first, without a gap.
    for (size_t y : {0u, 2u})
    {
        const gui::TextFormat text = gui::FontFormater::FormatText(
            style, app::Plot::GetPairLabel(apptest::PairAt(*plot, 0, y)), 0);
        // A text without width would leave a box with no pixels to examine.
        ASSERT_LT(0, text.width);
        boxes.push_back(Box{int(std::lround(kSize - text.width)), int(std::lround(top)),
                            int(std::lround(top + text.height))});
        top += text.height;
    }
    for (bool shaders : {false, true})
    {
        SCOPED_TRACE(shaders ? "shaders on" : "shaders off");
        // The white background makes the boxes visible; black at alpha 0.6 lets 0.4 * 255 = 102
        // through.
        const Picture picture = Draw(*plot, shaders, 1);
        for (const Box& box : boxes)
        {
            int shaded = 0;
            int area = 0;
            for (int py = box.top; py < box.bottom; ++py)
                for (int px = box.left; px < kSize; ++px)
                {
                    ++area;
                    shaded += picture.At(px, py).IsGrey(102, 3) ? 1 : 0;
                }
            // The letters cover part of the box, so a third of its pixels in the box's own grey is
            // enough.
            EXPECT_LT(area / 3, shaded) << "the box from row " << box.top;
            // White just left of the box shows that its width follows its own text and that it is
            // aligned to the right.
            EXPECT_TRUE(picture.At(box.left - 2, (box.top + box.bottom) / 2).IsGrey(255, 0))
                << "white left of the box from row " << box.top;
        }
        // A third line, for the hidden curve, would shade this pixel below the last box.
        EXPECT_TRUE(picture.At(kSize - 2, boxes.back().bottom + 1).IsGrey(255, 0))
            << "two lines only";
    }
}

// An axis of NaN alone maps nothing: no curve and no axis, the legend alone.
TEST_F(PlotPictureTest, AnAxisWithoutAFiniteSampleShowsTheLegendAlone)
{
    // The axes stay switched on, so their absence from the picture comes from the samples and not
    // from a setting.
    const apptest::PlotPtr plot = TimePlot(Samples(30, std::nan("")));
    Show(*plot, "drawLegends", true);
    const gui::TextFormat text =
        gui::FontFormater::FormatText(gui::LookAndFeel::GetInstance()->GetTextStyle(),
                                      app::Plot::GetPairLabel(apptest::PairAt(*plot, 0, 0)), 0);
    for (bool shaders : {false, true})
    {
        SCOPED_TRACE(shaders ? "shaders on" : "shaders off");
        const Picture picture = Draw(*plot, shaders);
        int inside = 0;
        int outside = 0;
        for (int py = -kMargin; py < kSize + kMargin; ++py)
            for (int px = -kMargin; px < kSize + kMargin; ++px)
            {
                // The legend's dark box can't be seen on black, so the pixels that count are those
                // of its text.
                if (picture.At(px, py).Max() == 0)
                    continue;
                // One more pixel to the left and below allows for the text's width and height not
                // being whole numbers.
                const bool legend =
                    px >= kSize - text.width - 1 && px < kSize && py >= 0 && py < text.height + 1;
                ++(legend ? inside : outside);
            }
        EXPECT_EQ(0, outside);
        EXPECT_LT(0, inside) << "the legend's text";
    }
}

// 100 samples of time and 40 of energy: one strip of 40 points, the newest of each, in data
// values that the matrix maps.
TEST_F(PlotPictureTest, SeriesOfTwoLengthsPairFromTheirNewestSamples)
{
    const apptest::PlotPtr plot = apptest::MakePlot({"Plot_SimTime"}, {"Plot_Energy"});
    // The newest 40 of these are 60 to 99, which pair with 1000 to 1039.
    apptest::SetSamples(*plot, 0, 0, apptest::Evenly(0, 99, 100));
    apptest::SetSamples(*plot, 1, 0, apptest::Evenly(1000, 1039, 40));
    Show(*plot, "drawAxes", false);
    // Without shaders the points are sent as single Vertex2f calls, which the recorder can list.
    ShaderManager::s_shadersOn = false;
    m_window.UseGUIProjection();
    std::vector<String> vertices;
    {
        renderingtest::GLRecorder recorder(true);
        plot->DrawPlot(kSize, kSize);
        for (const std::string& call : recorder.Calls())
            if (call.rfind("Vertex2f", 0) == 0)
                vertices.push_back(call);
    }
    ASSERT_EQ(40u, vertices.size());
    // The calls carry plain data values, as the mapping is left to the matrix: the first has to
    // read "Vertex2f 60 1000" and the last "Vertex2f 99 1039".
    for (size_t k = 0; k < vertices.size(); ++k)
        EXPECT_EQ("Vertex2f " + std::to_string(60 + k) + " " + std::to_string(1000 + k),
                  vertices[k]);
}

TEST_F(PlotPictureTest, AnAreaWithoutWidthOrHeightDrawsNothing)
{
    const apptest::PlotPtr plot = TimePlot(apptest::Evenly(-1, 3, 20));
    // With the legend on as well, every part of the plot has something it could wrongly draw.
    Show(*plot, "drawLegends", true);
    ShaderManager::s_shadersOn = false;
    m_window.UseGUIProjection();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One size at a time is 0, so that both divisions, by the width and by the height, are
    // covered.
    plot->DrawPlot(0, kSize);
    plot->DrawPlot(kSize, 0);
    const Picture picture = Picture::Read();
    int lit = 0;
    // Colour alone counts; alpha is 255 after the clearing above and would make every pixel look
    // lit.
    for (size_t i = 0; i < picture.pixels.size(); i += 4)
        lit += picture.pixels[i] | picture.pixels[i + 1] | picture.pixels[i + 2];
    EXPECT_EQ(0, lit);
}

// The PNG export: a plot of 300.4 x 200.6 units drawn afresh at the window's lower-left corner.
class PlotImageTest : public PlotPictureTest
{
protected:
    void TearDown() override
    {
        // The setting belongs to the application's shared instance, so it would outlast the case.
        app::App::GetInstance()->FindVariable("screenshotsWithAlpha")->ResetToDefault();
        PlotPictureTest::TearDown();
    }

    static apptest::PlotPtr ImagePlot()
    {
        const apptest::PlotPtr plot = TimePlot(apptest::Evenly(-1, 3, 40));
        Show(*plot, "drawLegends", true);
        // Fractions on both sides show the rounding to the nearest whole pixel: 300 x 201.
        plot->SetSize(math::Vec2(300.4f, 200.6f));
        return plot;
    }
    static void UseAlpha(bool alpha)
    {
        app::App::GetInstance()
            ->FindVariable("screenshotsWithAlpha")
            ->SetValue(script::ToObject(alpha));
    }
    // Saves with the state checked before and after.
    bool Save(app::Plot& plot, const String& path)
    {
        ShaderManager::s_shadersOn = false;
        m_window.UsePixelProjection();
        // Saving draws the plot afresh in a viewport of its own size, so the caller's viewport has
        // to be put back.
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const State before = State::Read();
        const bool saved = plot.SaveImage(path);
        GLint after[4];
        glGetIntegerv(GL_VIEWPORT, after);
        // Vectors compare the four numbers, where the arrays themselves would compare as
        // addresses.
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>(after, after + 4));
        EXPECT_EQ(before.Text(), State::Read().Text());
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return saved;
    }
    // Every pixel of the image as ImageMagick decodes it, top row first: r, g, b, a.
    static std::vector<int> Decoded(const String& path, int width, int height)
    {
        const testsupport::ProgramResult text =
            testsupport::RunProgram({"convert", path, "-depth", "8", "txt:-"});
        EXPECT_EQ(0, text.exitCode);
        // The -1 stays where the output has no line for a pixel, and no expected colour matches
        // it.
        std::vector<int> pixels(size_t(width) * height * 4, -1);
        std::istringstream lines(text.output);
        String line;
        while (std::getline(lines, line))
        {
            // Alpha starts at 255 because a picture without an alpha channel lists three numbers
            // for a pixel.
            int x = 0, y = 0, r = 0, g = 0, b = 0, a = 255;
            // Two coordinates and three colours make 5 values, the least that is accepted; this
            // skips the heading line. The check of x and y keeps the index below inside the array.
            if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d,%d", &x, &y, &r, &g, &b, &a) < 5 ||
                x >= width || y >= height)
                continue;
            int* p = &pixels[size_t((y * width + x) * 4)];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        }
        return pixels;
    }

    testsupport::ScratchDir m_files;
};

TEST_F(PlotImageTest, ThePictureIsThePlotInWholePixelsWithAlphaWhenAsked)
{
    const apptest::PlotPtr plot = ImagePlot();
    const struct
    {
        bool alpha;
        const char* kind;
        // The background's alpha. It is cleared to transparent black when alpha is saved, and
        // counts as opaque black without it.
        int background;
    } rows[] = {{false, "24-bit RGB", 255}, {true, "32-bit RGB+alpha", 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.alpha ? "with alpha" : "without alpha");
        UseAlpha(row.alpha);
        const String path = m_files / "plot.png";
        ASSERT_TRUE(Save(*plot, path));
        // pngcheck tests the file's structure and checksums and names its size and kind, which
        // shows whether an alpha channel was really written.
        const testsupport::ProgramResult checked = testsupport::RunProgram({"pngcheck", path});
        EXPECT_EQ(0, checked.exitCode) << checked.output;
        EXPECT_NE(String::npos, checked.output.find(String("(300x201, ") + row.kind))
            << checked.output;
        const testsupport::ProgramResult info =
            testsupport::RunProgram({"convert", path, "info:-"});
        EXPECT_NE(String::npos, info.output.find("PNG 300x201 ")) << info.output;
        const std::vector<int> pixels = Decoded(path, 300, 201);
        // The bottom-right corner is the background: no axis, curve or legend reaches it.
        const int* corner = &pixels[size_t((200 * 300 + 299) * 4)];
        EXPECT_EQ((std::vector<int>{0, 0, 0, row.background}),
                  std::vector<int>(corner, corner + 4));
        int opaque = 0;
        // Counts pixels that are nearly opaque and clearly not black, so an empty picture with the
        // right size and corner still fails.
        for (size_t i = 0; i < pixels.size(); i += 4)
            opaque += pixels[i + 3] >= 200 && pixels[i] + pixels[i + 1] + pixels[i + 2] > 100;
        EXPECT_LT(300, opaque) << "curve, axes and legend";
    }
}

// The same plot drawn on screen into the same viewport, read back with glReadPixels, shows the
// colours the file holds.
TEST_F(PlotImageTest, TheFileHoldsWhatTheScreenShows)
{
    const apptest::PlotPtr plot = ImagePlot();
    const String path = m_files / "plot.png";
    ASSERT_TRUE(Save(*plot, path));
    const std::vector<int> file = Decoded(path, 300, 201);

    glViewport(0, 0, 300, 201);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The bottom is 201 and the top 0, which makes y run downward as the plot expects; one unit is
    // one pixel.
    glOrtho(0, 300, 201, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    plot->DrawPlot(300, 201);
    std::vector<unsigned char> screen(size_t(300) * 201 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 300, 201, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    // Puts back the window's own projection, as the lines above replaced the viewport and both
    // matrices.
    m_window.UsePixelProjection();
    int differing = 0;
    for (int y = 0; y < 201; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The screen's rows come bottom first and the file's top first, so row y of the
                // file is row 200 - y here.
                const int shown = screen[size_t(((200 - y) * 300 + x) * 4 + c)];
                const int saved = file[size_t((y * 300 + x) * 4 + c)];
                // A difference of 2 in 255 is allowed for rounding between the two ways of
                // reading.
                if (std::abs(shown - saved) > 2 && differing++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                  << shown << " on screen, " << saved << " in the file";
            }
    EXPECT_EQ(0, differing);
}

// Larger than the window, the picture would hold undefined pixels: nothing is written. A write
// cut short keeps the old file.
TEST_F(PlotImageTest, APictureThatCannotBeMadeWholeWritesNothing)
{
    const apptest::PlotPtr plot = ImagePlot();
    const String wide = m_files / "wide.png";
    // At 521 pixels the plot is one wider than the window; further down the same is tried with the
    // height.
    plot->SetSize(math::Vec2(kWindow + 1.0f, 100));
    EXPECT_FALSE(Save(*plot, wide));
    EXPECT_FALSE(boost::filesystem::exists(wide));
    plot->SetSize(math::Vec2(100, kWindow + 1.0f));
    EXPECT_FALSE(Save(*plot, wide));
    EXPECT_FALSE(boost::filesystem::exists(wide));

    plot->SetSize(math::Vec2(300.4f, 200.6f));
    const String path = m_files / "kept.png";
    const String old = "not a picture";
    Files()->WriteTextFile(path, old);
    {
        // The signature, header and end chunk of a PNG already take 45 bytes, so the pixels of a
        // 300 x 201 picture can't fit into the rest of the 64.
        const testsupport::FileSizeLimit limit(64);
        EXPECT_FALSE(Save(*plot, path));
    }
    EXPECT_EQ(old, testsupport::ReadDiskFile(path));
    // Saving doesn't create the folder that the path names; it answers false and leaves the disk
    // as it was.
    EXPECT_FALSE(Save(*plot, m_files / "missing/plot.png"));
    EXPECT_FALSE(boost::filesystem::exists(m_files / "missing"));
}

} // namespace
