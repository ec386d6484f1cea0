#include "LookFixture.h"
#include "gui/Border.h"
#include "rendering/ImageManager.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec4;
using util::String;

// As the font drawing tests' window: a window opened again at another size in the same
// process keeps drawing to the old size.
const int kWidth = 96;
const int kHeight = 48;

struct RGB
{
    int r, g, b;
};

std::string Text(const RGB& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// An RGBA frame read back, addressed with its top row first as GUI coordinates run.
struct Frame
{
    std::vector<unsigned char> pixels;

    RGB At(int x, int y) const
    {
        const size_t i = size_t(((kHeight - 1 - y) * kWidth + x) * 4);
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

bool Near(const RGB& a, const RGB& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// GL's linear sampling of level 0 at (s, t), 0 to 255 in colour and 0 to 1 in alpha; beyond
// the edges the clamped texture shows its transparent black border.
Vec4 Bilinear(const rendering::ImageRGBA32& image, float s, float t)
{
    const int width = int(image.GetWidth()), height = int(image.GetHeight());
    const float u = s * float(width) - 0.5f, v = t * float(height) - 0.5f;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float a = u - float(i), b = v - float(j);
    Vec4 sum(0, 0, 0, 0);
    for (int dj = 0; dj < 2; ++dj)
        for (int di = 0; di < 2; ++di)
        {
            const int x = i + di, y = j + dj;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const auto& p = image.GetPixels()(size_t(x), size_t(y));
            const float weight = (di ? a : 1 - a) * (dj ? b : 1 - b);
            sum += weight * Vec4(p.x, p.y, p.z, p.w / 255.0f);
        }
    return sum;
}

// The GUI's drawing state in a window: (0, 0) at the top-left corner, one unit a pixel,
// texturing and the standard blend on, and the look's colours at hand.
class BorderDrawTest : public guitest::LookFixture
{
protected:
    void SetUp() override
    {
        LookFixture::SetUp();
        ASSERT_TRUE(m_window.Open(kWidth, kHeight)) << m_window.Failure();
        rendering::SetGLLoaded();
        m_window.UseGUIProjection();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The GUI root draws in white at the GUI's opacity.
        Set("opacity", 1.0f);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, Settings().GetOpacity()));
    }
    void TearDown() override
    {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glLoadIdentity();
        LookFixture::TearDown();
    }

    // Clears to black and draws the border with its inner area's top-left corner at (x, y).
    static Frame Draw(gui::Border& border, int x, int y, math::real width, math::real height)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(float(x), float(y), 0);
        border.Draw(width, height);
        glLoadIdentity();
        Frame frame;
        frame.pixels.resize(size_t(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        return frame;
    }

    // Compares every pixel of the window with the expectation; reports the first few misses.
    template <class Expected> static void ExpectFrame(const Frame& frame, Expected expected)
    {
        int misses = 0;
        std::ostringstream report;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const RGB want = expected(x, y), got = frame.At(x, y);
                if (Near(want, got, 2))
                    continue;
                if (++misses <= 8)
                    report << " " << x << "," << y << ": " << Text(got) << " not " << Text(want);
            }
        EXPECT_EQ(0, misses) << report.str();
    }

    testsupport::GLWindow m_window;
};

TEST_F(BorderDrawTest, AFastBorderDrawsTheImagesQuartersTinted)
{
    const Vec4 tint(0.5f, 1, 0.25f, 1);
    Set("bgColor", tint);
    gui::FastTextureBorder border("gui/4px");
    const rendering::ImgPtr image = rendering::ImageManager::GetInstance()->GetImage("gui/4px");
    ASSERT_TRUE(image);
    const int left = 6, top = 6, w = 40, h = 20;
    const Frame frame = Draw(border, left, top, w, h);

    // Where a pixel's centre samples the texture, along one axis: the outer quarters one
    // texel a pixel, the middle half stretched over the inner size.
    const auto coord = [](float local, float size)
    {
        if (local < 0)
            return 0.25f * (local + 4) / 4;
        if (local < size)
            return 0.25f + 0.5f * local / size;
        return 0.75f + 0.25f * (local - size) / 4;
    };
    ExpectFrame(frame,
                [&](int x, int y) -> RGB
                {
                    const float lx = float(x - left) + 0.5f, ly = float(y - top) + 0.5f;
                    if (lx < -4 || ly < -4 || lx >= w + 4 || ly >= h + 4)
                        return {0, 0, 0};
                    // The texture's first row at the top; blended over black.
                    const Vec4 p = Bilinear(*image, coord(lx, w), coord(ly, h));
                    return {int(std::lround(p.x * tint.x * p.w)),
                            int(std::lround(p.y * tint.y * p.w)),
                            int(std::lround(p.z * tint.z * p.w))};
                });
}

TEST_F(BorderDrawTest, ASimpleBorderFillsAndOutlinesInPlainColours)
{
    const Vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
    const RGB black{0, 0, 0}, redPixel{255, 0, 0}, greenPixel{0, 255, 0}, bluePixel{0, 0, 255};
    Set("bgColor", blue);
    struct Row
    {
        const char* name;
        gui::SimpleBorder border;
        RGB band;
        RGB inside;
    } rows[] = {{"width 3 with a fill", gui::SimpleBorder(3, red, green), redPixel, greenPixel},
                {"width 3 on the background", gui::SimpleBorder(3, red), redPixel, bluePixel},
                {"width 0", gui::SimpleBorder(0, red, green), black, greenPixel}};
    // Whatever texture earlier drawing left bound, the fill is the plain colour.
    rendering::TextureManager::GetInstance()
        ->Load("gui/4px", {GL_RGBA, true, {1, 1, 1, 1, 1}})
        ->Get()
        ->Bind();
    for (Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const math::real d = row.border.GetLeft();
        const int left = 10, top = 12, w = 20, h = 10;
        const Frame frame = Draw(row.border, left, top, w, h);
        ExpectFrame(frame,
                    [&](int x, int y)
                    {
                        const int lx = x - left, ly = y - top;
                        if (lx < -d || ly < -d || lx >= w + d || ly >= h + d)
                            return black;
                        if (lx < 0 || ly < 0 || lx >= w || ly >= h)
                            return row.band;
                        return row.inside;
                    });
    }
}

// Nine flat colours (data/make_borders.sh) at the places of the nine pieces.
TEST_F(BorderDrawTest, ATextureBorderPutsEachPieceInItsPlace)
{
    const RGB red{255, 0, 0}, lime{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0},
        cyan{0, 255, 255}, magenta{255, 0, 255}, orange{255, 128, 0}, violet{128, 0, 255},
        grey{127, 127, 127}, black{0, 0, 0};
    Set("bgColor", Vec4(1, 1, 1, 1));
    for (const auto& [directory, bodyPixel] : {std::pair("good", grey), std::pair("nobody", black)})
    {
        SCOPED_TRACE(directory);
        const RGB body = bodyPixel;
        gui::TextureBorder border(directory);
        const int left = 10, top = 8, w = 20, h = 9;
        const Frame frame = Draw(border, left, top, w, h);
        // Insets: left 2, right 4, top 1, bottom 8.
        ExpectFrame(frame,
                    [&](int x, int y)
                    {
                        const int lx = x - left, ly = y - top;
                        if (lx < -2 || ly < -1 || lx >= w + 4 || ly >= h + 8)
                            return black;
                        const int column = lx < 0 ? 0 : lx < w ? 1 : 2;
                        const int row = ly < 0 ? 0 : ly < h ? 1 : 2;
                        const RGB pieces[3][3] = {
                            {lime, blue, yellow}, {red, body, cyan}, {violet, orange, magenta}};
                        return pieces[row][column];
                    });
    }
}

// One quad per piece: s runs from 0 at the left to its maximum at the right, t from its
// maximum at the top to 0 at the bottom; an edge repeats once per length of its own image.
TEST_F(BorderDrawTest, ATextureBorderTilesItsEdgesFromTheirStart)
{
    gui::TextureBorder border("good");
    border.GetLeft(); // loads the pieces before the recording
    renderingtest::GLRecorder recorder(true);
    border.Draw(20, 9);

    struct Quad
    {
        float x0, y0, x1, y1, s, t;
    };
    std::vector<Quad> quads;
    std::vector<std::pair<float, float>> texCoords, vertices;
    for (const std::string& call : recorder.Calls())
    {
        std::istringstream in(call);
        std::string name;
        float a = 0, b = 0;
        in >> name >> a >> b;
        if (name == "TexCoord2f")
            texCoords.emplace_back(a, b);
        else if (name == "Vertex2f")
            vertices.emplace_back(a, b);
        else if (name == "End")
        {
            ASSERT_EQ(4u, vertices.size());
            Quad quad{1e9f, 1e9f, -1e9f, -1e9f, 0, 0};
            for (const auto& [x, y] : vertices)
            {
                quad.x0 = std::min(quad.x0, x), quad.x1 = std::max(quad.x1, x);
                quad.y0 = std::min(quad.y0, y), quad.y1 = std::max(quad.y1, y);
            }
            for (size_t i = 0; i < 4; ++i)
            {
                quad.s = std::max(quad.s, texCoords[i].first);
                quad.t = std::max(quad.t, texCoords[i].second);
            }
            for (size_t i = 0; i < 4; ++i)
            {
                const bool right = vertices[i].first == quad.x1,
                           top = vertices[i].second == quad.y0;
                EXPECT_EQ(right ? quad.s : 0, texCoords[i].first) << "quad " << quads.size();
                EXPECT_EQ(top ? quad.t : 0, texCoords[i].second) << "quad " << quads.size();
            }
            quads.push_back(quad);
            texCoords.clear();
            vertices.clear();
        }
    }
    // Edges: "t" 8 wide, "r" 2 high, "b" 2 wide, "l" 4 high.
    const Quad expected[] = {
        {-2, -1, 0, 0, 1, 1},    {0, -1, 20, 0, 2.5f, 1}, {20, -1, 24, 0, 1, 1},
        {20, 0, 24, 9, 1, 4.5f}, {20, 9, 24, 17, 1, 1},   {0, 9, 20, 17, 10, 1},
        {-2, 9, 0, 17, 1, 1},    {-2, 0, 0, 9, 1, 2.25f}, {0, 0, 20, 9, 1, 1}};
    ASSERT_EQ(9u, quads.size());
    for (size_t i = 0; i < 9; ++i)
    {
        const Quad& want = expected[i];
        const Quad& got = quads[i];
        EXPECT_TRUE(want.x0 == got.x0 && want.y0 == got.y0 && want.x1 == got.x1 &&
                    want.y1 == got.y1 && want.s == got.s && want.t == got.t)
            << "piece " << i << ": " << got.x0 << "," << got.y0 << " to " << got.x1 << "," << got.y1
            << " up to s " << got.s << ", t " << got.t;
    }
}

TEST_F(BorderDrawTest, EveryBorderLeavesTheColourAsItFoundIt)
{
    const Vec4 before(0.5f, 0.75f, 1, 0.5f);
    gui::FastTextureBorder fast("gui/4px");
    gui::TextureBorder pieces("good");
    gui::SimpleBorder plain(0, Vec4(1, 0, 0, 1));
    gui::SimpleBorder outlined(2, Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 0.5f));
    struct Row
    {
        const char* name;
        gui::Border& border;
    } rows[] = {{"fast", fast}, {"pieces", pieces}, {"plain", plain}, {"outlined", outlined}};
    for (const Vec4& background : {Vec4(0.2f, 0.4f, 0.6f, 1), Vec4(1, 1, 1, 1)})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(String(row.name) + (background.x == 1 ? " on white" : " tinted"));
            Set("bgColor", background);
            rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
            renderer.SetColor(before);
            row.border.Draw(10, 10);
            EXPECT_EQ(before, renderer.GetColor());
            float current[4];
            glGetFloatv(GL_CURRENT_COLOR, current);
            EXPECT_EQ(before, Vec4(current[0], current[1], current[2], current[3]));
        }

    // On a white background the untinted drawing sets no colour at all.
    Set("bgColor", Vec4(1, 1, 1, 1));
    for (const Row& row : {rows[0], rows[1], rows[2]})
    {
        SCOPED_TRACE(row.name);
        renderingtest::GLRecorder recorder(true);
        row.border.Draw(10, 10);
        for (const std::string& call : recorder.Calls())
            EXPECT_NE(0u, call.rfind("Color4fv", 0)) << call;
    }
}

TEST_F(BorderDrawTest, AFastBorderIsOneStripOfItsOwnTexture)
{
    Set("bgColor", Vec4(1, 1, 1, 1));
    Look();
    gui::FastTextureBorder border("gui/4px");
    const unsigned int id = rendering::TextureManager::GetInstance()
                                ->Load("gui/4px", {GL_RGBA, true, {1, 1, 1, 1, 1}})
                                ->Get()
                                ->GetID();
    renderingtest::GLRecorder recorder(true);
    border.Draw(40, 20);
    std::vector<std::string> calls = recorder.Calls();
    // The bind, 28 vertices with their texture coordinates, the unbind.
    ASSERT_EQ(60u, calls.size()) << testing::PrintToString(calls);
    EXPECT_EQ("BindTexture 3553 " + std::to_string(id), calls[0]);
    EXPECT_EQ("Begin 5", calls[1]);
    EXPECT_EQ("End", calls[58]);
    EXPECT_EQ("BindTexture 3553 0", calls[59]);
    // Three rows of quads joined by degenerate triangles, as (x, y, s, t).
    const float strip[28][4] = {
        {-4, -4, 0, 0},         {-4, 0, 0, 0.25f},     {0, -4, 0.25f, 0},
        {0, 0, 0.25f, 0.25f},   {40, -4, 0.75f, 0},    {40, 0, 0.75f, 0.25f},
        {44, -4, 1, 0},         {44, 0, 1, 0.25f},     {44, 0, 1, 0.25f},
        {-4, 0, 0, 0.25f},      {-4, 0, 0, 0.25f},     {-4, 20, 0, 0.75f},
        {0, 0, 0.25f, 0.25f},   {0, 20, 0.25f, 0.75f}, {40, 0, 0.75f, 0.25f},
        {40, 20, 0.75f, 0.75f}, {44, 0, 1, 0.25f},     {44, 20, 1, 0.75f},
        {44, 20, 1, 0.75f},     {-4, 20, 0, 0.75f},    {-4, 20, 0, 0.75f},
        {-4, 24, 0, 1},         {0, 20, 0.25f, 0.75f}, {0, 24, 0.25f, 1},
        {40, 20, 0.75f, 0.75f}, {40, 24, 0.75f, 1},    {44, 20, 1, 0.75f},
        {44, 24, 1, 1}};
    using renderingtest::GLRecorder;
    for (size_t i = 0; i < 28; ++i)
    {
        const float* v = strip[i];
        EXPECT_EQ("TexCoord2f " + GLRecorder::Number(v[2]) + " " + GLRecorder::Number(v[3]),
                  calls[2 + 2 * i])
            << "vertex " << i;
        EXPECT_EQ("Vertex2f " + GLRecorder::Number(v[0]) + " " + GLRecorder::Number(v[1]),
                  calls[3 + 2 * i])
            << "vertex " << i;
    }
}

TEST_F(BorderDrawTest, ASimpleBorderOfWidthZeroDrawsNoOutline)
{
    gui::SimpleBorder border(0, Vec4(1, 0, 0, 1), Vec4(0, 1, 0, 1));
    renderingtest::GLRecorder recorder(true);
    border.Draw(10, 10);
    int begins = 0;
    for (const std::string& call : recorder.Calls())
        begins += call.rfind("Begin", 0) == 0;
    EXPECT_EQ(1, begins) << testing::PrintToString(recorder.Calls());
    EXPECT_NE(recorder.Calls().end(),
              std::find(recorder.Calls().begin(), recorder.Calls().end(), "Begin 7"));
}

} // namespace
