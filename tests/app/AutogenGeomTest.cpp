#include "Outlines.h"
#include "ShellFixture.h"

#include "app/widgets/AutogenGeom.h"
#include "geom/Poly.h"
#include "geom/PolyGen.h"
#include "geom/Simplify.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "rendering/ImageManager.h"
#include "rendering/PNGManager.h"
#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "support/DrawnPicture.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"
#include "util/Exception.h"
#include "util/FileSystem.h"
#include "util/Mentor.h"
#include "util/VectorPOD.h"

#include <boost/geometry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

namespace bg = boost::geometry;
using app::GeomEntityPtr;
using math::Vec2;
using Pixel = rendering::ImageRGBA32::Pixel;
using testsupport::DrawPicture;
using testsupport::PictureRows;
using util::String;

const math::real kShrink = 0.0033f;

// Opaque white, half-transparent white, transparent white; opaque green and red, and the same
// two fully transparent.
const testsupport::PictureLegend kLegend = {
    {'o', Pixel(255, 255, 255, 255)}, {'s', Pixel(255, 255, 255, 200)},
    {'.', Pixel(255, 255, 255, 0)},   {'g', Pixel(40, 160, 40, 255)},
    {'R', Pixel(200, 30, 30, 255)},   {'G', Pixel(40, 160, 40, 0)},
    {'Q', Pixel(200, 30, 30, 0)},
};

math::real Axis(const Vec2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint>;

// Boost's polygons run clockwise with closed rings; ours run counter-clockwise with holes
// clockwise.
BgPolygon ToBoost(const geom::SurfaceList& surfaces)
{
    BgPolygon polygon;
    for (size_t c = 0; c < surfaces.size(); ++c)
    {
        auto& ring =
            c == 0 ? polygon.outer() : (polygon.inners().emplace_back(), polygon.inners().back());
        for (size_t i = surfaces[c].size(); i-- > 0;)
            ring.push_back(BgPoint(surfaces[c][i].x, surfaces[c][i].y));
        if (!surfaces[c].empty())
            ring.push_back(ring.front());
    }
    return polygon;
}

// Shapes with textures drawn in the test, their files in memory; the texture and image
// managers are new for each test.
class AutogenGeomTest : public ShellTest
{
protected:
    AutogenGeomTest()
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        m_oldWorkDir = Files().GetWorkDir();
        testing::internal::CaptureStdout();
        Files().SetWorkDir(m_scratch.Path() + "/");
        testing::internal::GetCapturedStdout();
        Files().ClearExtraFiles();
    }
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(64, 48)) << m_window.Failure();
        rendering::SetGLLoaded();
        renderingtest::ForgetService<rendering::ImageManager>();
        renderingtest::ForgetService<rendering::TextureManager>();
    }
    ~AutogenGeomTest() override
    {
        m_scene.ClearScene();
        renderingtest::ForgetService<rendering::TextureManager>();
        renderingtest::ForgetService<rendering::ImageManager>();
        util::Mentor<rendering::Texture>::s_default = rendering::TextureProxy();
        Files().ClearExtraFiles();
        Files().SetWorkDir(m_oldWorkDir);
        for (const char* name : {"geomGenTolerance", "geomGenMinArea", "geomGenShrink"})
            m_gui.FindVariable(name)->ResetToDefault();
    }

    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }

    // The picture as a texture file; returns its name.
    String AddTexture(const rendering::ImageRGBA32& image)
    {
        const String name = "autogen" + std::to_string(m_textures++) + ".png";
        util::VectorPOD<char> png;
        rendering::PNGManager::GetInstance()->SavePNG(image.GetData(), int(image.GetWidth()),
                                                      int(image.GetHeight()), true, png);
        Files().AddExtraFile("textures/" + name, png.data(), png.size(), "pictures.vxz");
        return name;
    }
    // A box in the scene showing the picture over its whole face.
    util::SharedPtr<app::BoxEntity> AddTexturedBox(const rendering::ImageRGBA32& image,
                                                   Vec2 position = Vec2(0, 0),
                                                   Vec2 size = Vec2(2, 2), math::real angle = 0)
    {
        const auto box = AddedBox(position, size);
        box->GetGeom()->SetAngle(angle);
        box->SetTextureName(AddTexture(image));
        box->FitTexture();
        return box;
    }
    util::SharedPtr<app::BoxEntity> AddTexturedBox(const PictureRows& rows)
    {
        return AddTexturedBox(*DrawPicture(rows, kLegend));
    }
    template <class T> std::vector<util::SharedPtr<T>> Of() const
    {
        std::vector<util::SharedPtr<T>> found;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (const auto typed = util::SharedPtrDynamicCast<T>(entity))
                found.push_back(typed);
        return found;
    }
    // The polygons' outlines taken back into the old shape's texture coordinates.
    std::vector<geom::SurfaceList> TextureOutlines(const app::GeomEntity& old) const
    {
        const math::Mat3 toTexture =
            old.GetTextureMatrix() * math::Inverted(old.GetWorldTransform());
        std::vector<geom::SurfaceList> outlines;
        for (const app::PolyEntityPtr& polygon : Of<app::PolyEntity>())
        {
            geom::SurfaceList outline;
            polygon->GetWorldSurfaces(outline);
            for (math::Vec2List& contour : outline)
                for (Vec2& p : contour)
                    p = math::TransformPoint(toTexture, p);
            outlines.push_back(outline);
        }
        return outlines;
    }
    static double Area(const std::vector<geom::SurfaceList>& outlines)
    {
        double area = 0;
        for (const geom::SurfaceList& outline : outlines)
            for (const math::Vec2List& contour : outline)
                area += geom::SignedArea(contour);
        return area;
    }
    static size_t Holes(const std::vector<geom::SurfaceList>& outlines)
    {
        size_t holes = 0;
        for (const geom::SurfaceList& outline : outlines)
            holes += outline.size() - 1;
        return holes;
    }
    static math::BoundingBox2 Bounds(const std::vector<geom::SurfaceList>& outlines)
    {
        math::BoundingBox2 box;
        for (const geom::SurfaceList& outline : outlines)
            for (const math::Vec2List& contour : outline)
                for (const Vec2& p : contour)
                    box.Add(p);
        return box;
    }
    void OpenMenu() { m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr()))); }
    bool MenusOpen() const { return !m_gui.GetPopupLayer()->GetChildren().empty(); }

    testsupport::ScratchDir m_scratch;
    String m_oldWorkDir;
    testsupport::GLWindow m_window;
    int m_textures = 0;
};

// Nine pixels a side: pixel centres lie at multiples of 1/8 of the texture.
// The block of pixels 2 to 6 is traced from 0.25 to 0.75 of the texture.
const PictureRows kAlphaSquare = {
    ".........", ".sssssss.", ".sooooos.", ".sooooos.", ".sooooos.",
    ".sooooos.", ".sooooos.", ".sssssss.", ".........",
};
const PictureRows kRedSquareOnGreen = {
    "ggggggggg", "ggggggggg", "ggRRRRRgg", "ggRRRRRgg", "ggRRRRRgg",
    "ggRRRRRgg", "ggRRRRRgg", "ggggggggg", "ggggggggg",
};

// Pictures and what they become: the number of polygons and holes, the area they cover in
// texture units and their bounds there, each within the lattice's reach. An opaque pixel next
// to a transparent one is solid 2/255 of a pixel beyond its centre, next to a seam of alpha
// 200 2/55 of a pixel.
TEST_F(AutogenGeomTest, EveryOpaqueRegionOfThePictureBecomesAPolygon)
{
    struct Case
    {
        const char* what;
        PictureRows picture;
        bool replaced;
        size_t polygons, holes;
        double area;
        math::real low, high;
    };
    const math::real edge = 2 / 255.f / 8, seam = 2 / 55.f / 8;
    // A square of the side shrunk on all four sides; a hole grows.
    auto shrunk = [](double side) { return side * side - 4 * side * kShrink; };
    auto grown = [](double side) { return side * side + 4 * side * kShrink; };
    const Case cases[] = {
        {"an alpha square with half-transparent seams", kAlphaSquare, true, 1, 0,
         shrunk(0.5 + 2 * seam), 0.25f - seam, 0.75f + seam},
        {"an opaque square on a plain ground", kRedSquareOnGreen, true, 1, 0,
         shrunk(0.5 + 2 * edge), 0.25f - edge, 0.75f + edge},
        {"ground enclosed by the object is solid",
         {"ggggggggg", "gRRRRRRRg", "gRgggggRg", "gRgggggRg", "gRgggggRg", "gRgggggRg", "gRgggggRg",
          "gRRRRRRRg", "ggggggggg"},
         true,
         1,
         0,
         shrunk(0.75 + 2 * edge),
         0.125f - edge,
         0.875f + edge},
        {"a hole where the picture is transparent",
         {".........", ".ooooooo.", ".ooooooo.", ".oo...oo.", ".oo...oo.", ".oo...oo.", ".ooooooo.",
          ".ooooooo.", "........."},
         true,
         1,
         1,
         shrunk(0.75 + 2 * edge) - grown(0.5 - 2 * edge),
         0.125f - edge,
         0.875f + edge},
        {"a fully transparent picture is taken as opaque",
         {"GGGGGGGGG", "GGGGGGGGG", "GGQQQQQGG", "GGQQQQQGG", "GGQQQQQGG", "GGQQQQQGG", "GGQQQQQGG",
          "GGGGGGGGG", "GGGGGGGGG"},
         true,
         1,
         0,
         shrunk(0.5 + 2 * edge),
         0.25f - edge,
         0.75f + edge},
        {"two separate regions",
         {".........", ".RRR.....", ".RRR.....", ".RRR.....", ".........", ".....ooo.", ".....ooo.",
          ".....ooo.", "........."},
         true,
         2,
         0,
         2 * shrunk(0.25 + 2 * edge),
         0.125f - edge,
         0.875f + edge},
        {"one colour goes whole", {"ggggg", "ggggg", "ggggg"}, false, 0, 0, 0, 0, 0},
        {"nothing opaque", {".....", "..s..", "....."}, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const rendering::ImageRGBA32Ptr image = DrawPicture(c.picture, kLegend);
        const auto box = AddTexturedBox(*image);
        ASSERT_TRUE(rendering::UsableTexture(box->GetTexture()));
        const rendering::ImageRGBA32Ptr shown = util::SharedPtrDynamicCast<rendering::ImageRGBA32>(
            rendering::UsableTexture(box->GetTexture())->GetImage());
        ASSERT_TRUE(shown);
        ASSERT_TRUE(testsupport::SamePixels(*image, *shown))
            << "the picture reaches the texture upright";

        EXPECT_EQ(c.replaced, app::AutogenGeom(box));
        EXPECT_EQ(!c.replaced, m_scene.HasEntity(box));
        EXPECT_TRUE(testsupport::SamePixels(*image, *shown)) << "the texture's image is kept";
        const std::vector<geom::SurfaceList> outlines = TextureOutlines(*box);
        EXPECT_EQ(c.polygons, outlines.size());
        EXPECT_EQ(c.holes, Holes(outlines));
        EXPECT_NEAR(c.area, Area(outlines), 0.004);
        for (const geom::SurfaceList& outline : outlines)
        {
            std::string why;
            EXPECT_TRUE(bg::is_valid(ToBoost(outline), why)) << why << ": " << ToText(outline);
            EXPECT_TRUE(KeepsOrientation(outline));
        }
        if (!outlines.empty())
        {
            const math::BoundingBox2 bounds = Bounds(outlines);
            for (int axis = 0; axis < 2; ++axis)
            {
                EXPECT_NEAR(c.low + kShrink, Axis(bounds.min, axis), 0.002) << axis;
                EXPECT_NEAR(c.high - kShrink, Axis(bounds.max, axis), 0.002) << axis;
            }
        }
        m_scene.ClearScene();
    }
}

// The red square's corner that the picture shows at the top left lands at the shape's top left,
// however the shape is turned and moved; every vertex lies inside the old outline.
TEST_F(AutogenGeomTest, ThePolygonsLieWhereTheTextureDrawsTheirRegions)
{
    const PictureRows corner = {
        "ggggggggg", "gRRRggggg", "gRRRggggg", "gRRRggggg", "ggggggggg",
        "ggggggggg", "ggggggggg", "ggggggggg", "ggggggggg",
    };
    struct Case
    {
        Vec2 position, size;
        math::real angle;
    };
    const Case cases[] = {{{0, 0}, {2, 2}, 0}, {{3, -1}, {4, 1}, 0.6f}, {{-5, 7}, {1, 3}, -2.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.size << " " << c.angle);
        const auto box = AddTexturedBox(*DrawPicture(corner, kLegend), c.position, c.size, c.angle);
        ASSERT_TRUE(app::AutogenGeom(box));
        const auto polygons = Of<app::PolyEntity>();
        ASSERT_EQ(1u, polygons.size());
        // In the box's own frame: x from -w/2 to w/2, y upwards.
        const math::Mat3 toLocal = math::Inverted(box->GetWorldTransform());
        geom::SurfaceList outline;
        polygons[0]->GetWorldSurfaces(outline);
        math::BoundingBox2 local;
        for (const Vec2& p : outline[0])
            local.Add(math::TransformPoint(toLocal, p));
        // Pixels 1 to 3 from the left, 1 to 3 from the top: 1/8 to 3/8 of the texture.
        const Vec2 half = 0.5f * c.size;
        const float tolerance = 0.003f * std::max(c.size.x, c.size.y);
        EXPECT_NEAR(-half.x + (0.125f + kShrink) * c.size.x, local.min.x, tolerance);
        EXPECT_NEAR(-half.x + (0.375f - kShrink) * c.size.x, local.max.x, tolerance);
        EXPECT_NEAR(half.y - (0.375f - kShrink) * c.size.y, local.min.y, tolerance);
        EXPECT_NEAR(half.y - (0.125f + kShrink) * c.size.y, local.max.y, tolerance);
        m_scene.ClearScene();
    }
}

// A fitted picture whose opaque part fills it up to a margin of one pixel in 65: the polygon
// keeps inside the box, the shrink further in along every side.
TEST_F(AutogenGeomTest, AMarginedPictureGivesAPolygonInsideTheBoxByTheShrink)
{
    rendering::ImageRGBA32 image(65, 65);
    for (uint32_t y = 0; y < 65; ++y)
        for (uint32_t x = 0; x < 65; ++x)
        {
            const bool margin = x == 0 || y == 0 || x == 64 || y == 64;
            image.GetPixels()(x, y) = Pixel(90, 90, 200, margin ? 0 : 255);
        }
    const auto box = AddTexturedBox(image, Vec2(1, 2), Vec2(3, 2), 0.3f);
    geom::SurfaceList before;
    box->GetWorldSurfaces(before);
    ASSERT_TRUE(app::AutogenGeom(box));
    const std::vector<geom::SurfaceList> outlines = TextureOutlines(*box);
    ASSERT_EQ(1u, outlines.size());
    const math::BoundingBox2 bounds = Bounds(outlines);
    for (int axis = 0; axis < 2; ++axis)
    {
        EXPECT_NEAR(1 / 64.f + kShrink, Axis(bounds.min, axis), 0.002);
        EXPECT_NEAR(1 - 1 / 64.f - kShrink, Axis(bounds.max, axis), 0.002);
    }
    geom::SurfaceList after;
    Of<app::PolyEntity>()[0]->GetWorldSurfaces(after);
    for (const Vec2& p : after[0])
        EXPECT_TRUE(bg::within(BgPoint(p.x, p.y), ToBoost(before))) << p;
}

// The old entity's attributes, texture and "textureMatrix" included, pass to every polygon.
TEST_F(AutogenGeomTest, EveryPolygonTakesTheOldAttributes)
{
    const auto box =
        AddTexturedBox({"RRR......", "RRR......", "RRR......", ".........", ".........",
                        ".........", "......ooo", "......ooo", "......ooo"});
    box->FindVariable("friction")->SetValue(script::ToObject(0.125f));
    math::Vec4 colour(1, 1, 1, 0.5f);
    box->SetColor(colour);
    ASSERT_TRUE(app::AutogenGeom(box));
    const auto polygons = Of<app::PolyEntity>();
    ASSERT_EQ(2u, polygons.size());
    for (const app::PolyEntityPtr& polygon : polygons)
    {
        EXPECT_EQ(box->GetTextureName(), polygon->GetTextureName());
        // The picture stays where it was drawn: the same map from the world to the texture.
        const math::Mat3 was = box->GetTextureMatrix() * math::Inverted(box->GetWorldTransform());
        const math::Mat3 is =
            polygon->GetTextureMatrix() * math::Inverted(polygon->GetWorldTransform());
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(was.m[i], is.m[i], 1e-5) << i;
        EXPECT_EQ("0.125", polygon->FindVariable("friction")->GetValue()->ToString());
        EXPECT_EQ(0.5f, polygon->GetColor().w);
    }
}

// A region of w x h pixels of a 128-pixel picture, opaque on a transparent ground, or a
// transparent hole of that size in an opaque square. The lattice's samples lie on the pixel
// centres, so a region of n pixels spans n - 1 lattice steps and a hole n + 1, which loses
// half a step squared at each corner.
rendering::ImageRGBA32Ptr RectanglePicture(uint32_t w, uint32_t h, bool hole)
{
    rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(128, 128));
    for (uint32_t y = 0; y < 128; ++y)
        for (uint32_t x = 0; x < 128; ++x)
        {
            const bool inside = x >= 40 && x < 40 + w && y >= 40 && y < 40 + h;
            const bool frame = x >= 20 && x < 108 && y >= 20 && y < 108;
            const bool opaque = hole ? frame && !inside : inside;
            image->GetPixels()(x, y) = Pixel(10, 10, 10, opaque ? 255 : 0);
        }
    return image;
}

// The smallest piece kept has the area "geomGenMinArea" (0.0009 of the texture); smaller ones
// go, outlines with their holes, holes alone.
TEST_F(AutogenGeomTest, PiecesBelowTheLeastAreaGo)
{
    struct Case
    {
        uint32_t w, h;
        bool hole;
        double tracedArea;
        bool kept;
    };
    // Regions of 3 x 4 and 4 x 4 lattice steps of 1/127; holes of 3 x 5 and 3 x 6 steps less
    // the corners the trace cuts across.
    const Case cases[] = {{4, 5, false, 0.00075, false},
                          {5, 5, false, 0.001, true},
                          {2, 4, true, 0.0008, false},
                          {2, 5, true, 0.00098, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << (c.hole ? " hole" : " region"));
        const rendering::ImageRGBA32Ptr image = RectanglePicture(c.w, c.h, c.hole);
        std::vector<geom::SurfaceList> traced;
        PolyGen(128, 128, 0).Generate(*image, traced);
        ASSERT_EQ(1u, traced.size());
        ASSERT_EQ(c.hole ? 2u : 1u, traced[0].size());
        const math::Vec2List& piece = traced[0][c.hole ? 1 : 0];
        ASSERT_NEAR(c.tracedArea, std::fabs(geom::SignedArea(piece)), 0.00003);

        const auto box = AddTexturedBox(*image);
        EXPECT_EQ(c.hole || c.kept, app::AutogenGeom(box));
        const std::vector<geom::SurfaceList> outlines = TextureOutlines(*box);
        EXPECT_EQ(c.hole || c.kept ? 1u : 0u, outlines.size());
        if (c.hole)
        {
            EXPECT_EQ(c.kept ? 1u : 0u, Holes(outlines));
        }
        m_scene.ClearScene();
    }
}

TEST_F(AutogenGeomTest, WithoutAUsableRGBATextureNothingHappens)
{
    const auto plain = AddedBox(Vec2(0, 0));
    EXPECT_FALSE(app::AutogenGeom(plain)) << "no texture";
    const auto missing = AddedBox(Vec2(3, 0));
    {
        testsupport::LogCapture log;
        missing->SetTextureName("nowhere.png");
    }
    EXPECT_FALSE(app::AutogenGeom(missing)) << "the default texture";
    EXPECT_TRUE(m_scene.HasEntity(plain));
    EXPECT_TRUE(m_scene.HasEntity(missing));
    EXPECT_TRUE(Of<app::PolyEntity>().empty());
}

// A singular matrix fails its data assertion, a non-finite one the mesh's; both before the
// shape was replaced.
TEST_F(AutogenGeomTest, AMatrixThatGivesNoPlaceThrowsAndChangesNothing)
{
    const math::real nan = std::numeric_limits<math::real>::quiet_NaN();
    const math::Mat3 matrices[] = {math::Mat3(0, 0, 0, 0, 0, 0, 0, 0, 1),
                                   math::Mat3(nan, 0, 0.5f, 0, 1, 0.5f, 0, 0, 1)};
    for (const math::Mat3& matrix : matrices)
    {
        const auto box = AddTexturedBox(kRedSquareOnGreen);
        box->SetTextureMatrix(matrix);
        testsupport::LogCapture log;
        EXPECT_THROW(app::AutogenGeom(box), BadDataException);
        EXPECT_TRUE(m_scene.HasEntity(box));
        EXPECT_TRUE(Of<app::PolyEntity>().empty());
        m_scene.ClearScene();
    }
}

// The settings are read at every call.
TEST_F(AutogenGeomTest, TheShrinkAndTheToleranceAreReadAtEveryCall)
{
    auto box = AddTexturedBox(kAlphaSquare);
    ASSERT_TRUE(app::AutogenGeom(box));
    const double area = Area(TextureOutlines(*box));
    m_scene.ClearScene();
    m_gui.FindVariable("geomGenShrink")->SetValue(script::ToObject(0.05f));
    box = AddTexturedBox(kAlphaSquare);
    ASSERT_TRUE(app::AutogenGeom(box));
    EXPECT_LT(Area(TextureOutlines(*box)), area - 0.08) << "about 2 in perimeter, 0.05 further in";
    m_scene.ClearScene();
    m_gui.FindVariable("geomGenShrink")->ResetToDefault();

    // A red corner on the border: at 1.2 every red is within the border's spreads and the
    // fill clears all; at 0.5 not even the corner is cleared, and the whole picture is solid.
    const PictureRows redCorner = {"Rgggggggg", "ggggggggg", "ggRRRRRgg", "ggRRRRRgg", "ggRRRRRgg",
                                   "ggRRRRRgg", "ggRRRRRgg", "ggggggggg", "ggggggggg"};
    box = AddTexturedBox(redCorner);
    EXPECT_FALSE(app::AutogenGeom(box));
    m_gui.FindVariable("geomGenTolerance")->SetValue(script::ToObject(0.5f));
    ASSERT_TRUE(app::AutogenGeom(box));
    EXPECT_NEAR(1 - 4 * kShrink, Area(TextureOutlines(*box)), 0.004) << "the whole picture";
}

// Pictures of separate discs, rings and turned rectangles, with numpy's count of the lattice
// samples at the solid threshold and Shapely's length of the drawn outline
// (data/make_outline_fixture.py). The traced polygons are valid, apart from each other, as many
// as the lattice's regions and holes, and cover the samples' share but for the shrink along
// the outline (and half a lattice step either way).
struct OraclePicture
{
    int id = -1;
    rendering::ImageRGBA32Ptr image;
    int samples = 0, regions = 0, holes = 0;
    double perimeter = 0, drawnArea = 0;
};

std::vector<OraclePicture> ReadOracle(const std::string& path)
{
    std::ifstream in(path);
    std::vector<OraclePicture> pictures;
    std::string word;
    while (in >> word && word != "end")
    {
        if (word[0] == '#')
            std::getline(in, word);
        else if (word == "picture")
        {
            uint32_t width = 0, height = 0;
            pictures.emplace_back();
            in >> pictures.back().id >> width >> height;
            pictures.back().image.Reset(new rendering::ImageRGBA32(width, height));
            for (Pixel& p : pictures.back().image->GetPixels().GetData())
                p = Pixel(255, 255, 255, 0);
        }
        else if (word == "row")
        {
            std::string line;
            std::getline(in, line);
            std::istringstream runs(line);
            uint32_t y = 0, start = 0, length = 0;
            runs >> y;
            rendering::ImageRGBA32& image = *pictures.back().image;
            while (runs >> start >> length)
                for (uint32_t x = start; x < start + length && x < image.GetWidth(); ++x)
                    image.GetPixels()(x, y).w = 255;
        }
        else if (word == "samples")
            in >> pictures.back().samples;
        else if (word == "regions")
            in >> pictures.back().regions >> pictures.back().holes;
        else if (word == "perimeter")
            in >> pictures.back().perimeter;
        else if (word == "drawnarea")
            in >> pictures.back().drawnArea;
        else
            ADD_FAILURE() << "unknown fixture line: " << word;
    }
    EXPECT_EQ(word, "end") << "fixture cut short: " << path;
    return pictures;
}

TEST_F(AutogenGeomTest, TracedPicturesMatchTheLatticeOracle)
{
    const std::vector<OraclePicture> pictures =
        ReadOracle(testsupport::DataPath("outline_oracle.txt"));
    ASSERT_EQ(24u, pictures.size());
    const double step = 1 / 127.0;
    for (const OraclePicture& picture : pictures)
    {
        SCOPED_TRACE(testing::Message() << "picture " << picture.id);
        const auto shape = AddTexturedBox(*picture.image, Vec2(0, 0), Vec2(4, 3), 0.4f);
        ASSERT_TRUE(app::AutogenGeom(shape));
        const std::vector<geom::SurfaceList> outlines = TextureOutlines(*shape);
        EXPECT_EQ(size_t(picture.regions), outlines.size());
        EXPECT_EQ(size_t(picture.holes), Holes(outlines));
        for (size_t i = 0; i < outlines.size(); ++i)
        {
            std::string why;
            const BgPolygon polygon = ToBoost(outlines[i]);
            EXPECT_TRUE(bg::is_valid(polygon, why)) << why << ": " << ToText(outlines[i]);
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(bg::intersects(polygon, ToBoost(outlines[j]))) << i << " and " << j;
        }
        const double share = picture.samples * step * step;
        EXPECT_NEAR(share - picture.perimeter * kShrink, Area(outlines),
                    picture.perimeter * step / 2)
            << "drawn " << picture.drawnArea;
        m_scene.ClearScene();
    }
}

class AutogenGeomsTest : public AutogenGeomTest
{
protected:
    // An untextured box, a box of one colour and one with a red square, in this order.
    std::vector<GeomEntityPtr> AddThree()
    {
        return {AddedBox(Vec2(-3, 0)), AddTexturedBox({"gggg", "gggg", "gggg", "gggg"}),
                AddTexturedBox(*DrawPicture(kRedSquareOnGreen, kLegend), Vec2(3, 0))};
    }
};

TEST_F(AutogenGeomsTest, NothingReplacedIsNoStepAndTheMenusStay)
{
    std::vector<GeomEntityPtr> three = AddThree();
    three.pop_back();
    OpenMenu();
    app::AutogenGeoms(three);
    EXPECT_TRUE(UndoNames().empty());
    EXPECT_TRUE(MenusOpen());
    EXPECT_TRUE(Of<app::PolyEntity>().empty());
}

TEST_F(AutogenGeomsTest, OneReplacedIsOneStepThatUndoes)
{
    const std::vector<GeomEntityPtr> three = AddThree();
    OpenMenu();
    // The third listed twice: it is gone after the first time.
    app::AutogenGeoms({three[0], three[1], three[2], three[2]});
    EXPECT_EQ(util::StringList{"UndoAutogenGeom"}, UndoNames());
    EXPECT_FALSE(MenusOpen());
    EXPECT_EQ(1u, Of<app::PolyEntity>().size());
    EXPECT_FALSE(m_scene.HasEntity(three[2]));

    app::Undoer::GetInstance()->Undo();
    EXPECT_TRUE(Of<app::PolyEntity>().empty());
    EXPECT_EQ(3u, Of<app::BoxEntity>().size());
}

// A failure on a later shape takes back the replacements before it and records nothing.
TEST_F(AutogenGeomsTest, AFailurePutsTheSceneBackWithoutAStep)
{
    const math::real nan = std::numeric_limits<math::real>::quiet_NaN();
    const math::Mat3 matrices[] = {math::Mat3(0, 0, 0, 0, 0, 0, 0, 0, 1),
                                   math::Mat3(1, 0, 0.5f, 0, nan, 0.5f, 0, 0, 1)};
    for (const math::Mat3& matrix : matrices)
    {
        const auto first = AddTexturedBox(*DrawPicture(kRedSquareOnGreen, kLegend), Vec2(-3, 0));
        const auto second = AddTexturedBox(*DrawPicture(kAlphaSquare, kLegend), Vec2(3, 0));
        second->SetTextureMatrix(matrix);
        OpenMenu();
        testsupport::LogCapture log;
        EXPECT_THROW(app::AutogenGeoms({first, second}), BadDataException);
        EXPECT_TRUE(UndoNames().empty());
        EXPECT_TRUE(Of<app::PolyEntity>().empty());
        EXPECT_EQ(2u, Of<app::BoxEntity>().size());
        EXPECT_TRUE(MenusOpen());
        m_scene.ClearScene();
    }
}

} // namespace
} // namespace apptest
