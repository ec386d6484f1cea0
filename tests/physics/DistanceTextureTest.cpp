/*
 * Checks the texture that a polygon mesh makes from its distance map. A mesh hands out a handle
 * that loads the texture when it is needed; loading turns the distance of each cell into a pixel
 * scaled by a range, which is a share of the grid box that depends on the hqPolygons setting. The
 * tests cover the range, the pixels, and the lifetimes of handle, mesh and loaded texture. The
 * texture manager, the default texture, the settings and the water's radius are shared state, so
 * the fixture puts them back after a test.
 */
#include "MeshFixture.h"
#include "rendering/TextureManager.h"
#include "support/GLWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

using rendering::Texture;
using testsupport::Rectangle;
using TextureMentor = util::Mentor<Texture>;

// A mesh test with a GL window and the texture manager, whose default texture a distance
// texture falls back to.
class DistanceTextureTest : public testsupport::MeshTest
{
protected:
    // The order matters: the window brings the GL context, then GL is marked as loaded, and only
    // then is the texture manager created. If the window fails to open, the assertion ends SetUp
    // before the later steps.
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(32, 32)) << m_window.Failure();
        rendering::SetGLLoaded();
        rendering::TextureManager::GetInstance();
    }
    // The body runs before m_window is destroyed, so the manager and the default texture are let
    // go while the window still exists. The settings must return to their defaults because the
    // tests count on hqPolygons starting out false.
    ~DistanceTextureTest() override
    {
        rendering::TextureManager::s_instance = util::SharedPtr<rendering::TextureManager>();
        rendering::TextureManager::s_created = 0;
        TextureMentor::s_default = rendering::TextureProxy();
        rendering::g_textureSettings = rendering::TextureSettings();
        m_sph.m_radius = m_defaultRadius;
    }

    // The water's reach sets the padding: 0.1 x radius without geometry fields.
    void SetPadding(float padding) { m_sph.m_radius = padding * 10; }

    // Half extents of (2, 0.5) give 4.
    static float LargerSide(const physics::PolygonMesh& mesh)
    {
        const math::Vec2& half = mesh.GetGridBox().halfExtents;
        return 2 * std::max(half.x, half.y);
    }

    testsupport::GLWindow m_window;
    // Read while the fixture is constructed, before a test can call SetPadding, so the destructor
    // has the value to restore.
    const float m_defaultRadius = m_sph.m_radius.Get();
};

TEST_F(DistanceTextureTest, TheRangeIsAShareOfTheGridBoxsLargerSide)
{
    // 3.5 x 0.5 padded by 0.125 on each side: half extents (2, 0.5).
    SetPadding(0.125f);
    const physics::PolygonMeshPtr mesh =
        Make({Rectangle(3.5f, 0.5f)}, physics::PolygonMesh::LAZY_MAPS);
    ASSERT_NEAR(2.0f, mesh->GetGridBox().halfExtents.x, 1e-6f);
    ASSERT_NEAR(0.5f, mesh->GetGridBox().halfExtents.y, 1e-6f);
    // The larger side is 4, so the range is 0.04 x 4 = 0.16, and 0.4 x 4 = 1.6 in high quality. No
    // texture is loaded here, so the range follows the setting at once.
    EXPECT_NEAR(0.16f, mesh->GetDistanceRange(), 1e-6f);
    rendering::g_textureSettings.hqPolygons = true;
    EXPECT_NEAR(1.6f, mesh->GetDistanceRange(), 1e-6f);
    // The taller side counts when it is the larger.
    const physics::PolygonMeshPtr tall =
        Make({Rectangle(0.5f, 3.5f)}, physics::PolygonMesh::LAZY_MAPS);
    EXPECT_NEAR(1.6f, tall->GetDistanceRange(), 1e-6f);
}

TEST_F(DistanceTextureTest, PixelsAreTheScaledDistanceOfTheirCell)
{
    // Wide padding, so that cells lie beyond the range on both sides.
    SetPadding(0.25f);
    // The factor is the range's share of the grid box's larger side. Only the normal format's
    // pixels are clamped to 0..1 in the image itself.
    const struct
    {
        bool highQuality;
        GLenum format;
        float factor;
    } cases[] = {{false, GL_ALPHA, 0.04f}, {true, GL_ALPHA16, 0.4f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.highQuality ? "high quality" : "normal");
        rendering::g_textureSettings.hqPolygons = c.highQuality;
        // A new mesh for each case: a texture loaded in the first one would hold on to its format
        // and range.
        const physics::PolygonMeshPtr mesh =
            Make({Rectangle(2, 2)}, physics::PolygonMesh::LAZY_MAPS);
        const util::SharedPtr<TextureMentor> handle = mesh->GetDistanceTexture();
        EXPECT_FALSE(handle->m_resource) << "loaded before its first use";
        const util::SharedPtr<Texture> texture = handle->Get();
        ASSERT_TRUE(texture);
        EXPECT_TRUE(mesh->MapsCalculated());
        EXPECT_TRUE(
            (texture->GetImageType() == Texture::ImageType{c.format, false, {0, 0, 1, 1, 1}}));

        const float range = mesh->GetDistanceRange();
        EXPECT_FLOAT_EQ(c.factor * LargerSide(*mesh), range);
        // The cast gives null for an image of another type, which the assertion catches before the
        // pixels are read.
        const auto* image = dynamic_cast<const rendering::ImageFloat*>(texture->GetImage().Get());
        ASSERT_NE(nullptr, image);
        EXPECT_EQ("", image->GetName());
        const util::Array2DPOD<float>& distances = mesh->GetDistMap();
        ASSERT_EQ(distances.GetWidth(), image->GetWidth());
        ASSERT_EQ(distances.GetHeight(), image->GetHeight());
        const rendering::ImageRGBA32Ptr read = texture->Read();
        ASSERT_EQ(image->GetWidth(), read->GetWidth());

        // The starting values lie outside what the pixels can reach or improve on, so the first
        // pixel replaces them.
        float lowest = 2, highest = -1, nearestHalf = 1;
        int wrong = 0, wrongRead = 0;
        std::string first;
        for (uint32_t y = 0; y < image->GetHeight(); ++y)
            for (uint32_t x = 0; x < image->GetWidth(); ++x)
            {
                // Distance 0 maps to 0.5, -range to 0 and +range to 1. The comparison below is
                // exact, so rewriting this arithmetic in a way that rounds differently can fail
                // the test.
                const float unclamped = (distances(x, y) / range + 1) * 0.5f;
                const float expected =
                    c.highQuality ? unclamped : std::min(1.0f, std::max(0.0f, unclamped));
                const float pixel = image->GetPixels()(x, y);
                // The count goes up only on a mismatch, and only the first one is described, which
                // keeps the failure message short.
                if (pixel != expected && wrong++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            std::to_string(pixel) + ", not " + std::to_string(expected);
                // The read-back image has 8 bits per channel, with the value in alpha, so one
                // level (1/255) is the allowed error. The expected value is clamped here for both
                // qualities, since the read-back cannot hold anything outside 0..1.
                const float back = read->GetPixels()(x, y).w / 255.0f;
                wrongRead +=
                    std::fabs(back - std::min(1.0f, std::max(0.0f, expected))) > 1 / 255.0f;
                lowest = std::min(lowest, pixel);
                highest = std::max(highest, pixel);
                nearestHalf = std::min(nearestHalf, std::fabs(pixel - 0.5f));
            }
        EXPECT_EQ(0, wrong) << first;
        EXPECT_EQ(0, wrongRead) << "pixels read back more than 1/255 off";
        // A cell centre lies within half a cell of the boundary.
        EXPECT_LE(nearestHalf, mesh->GetCellDiagonal() / (4 * range)) << "none near 0.5";
        if (!c.highQuality)
        {
            // Deep inside and far outside reach the clamped ends.
            EXPECT_EQ(0.0f, lowest);
            EXPECT_EQ(1.0f, highest);
        }
        else
        {
            // The wider range leaves every cell of the grid box strictly inside (0, 1).
            EXPECT_GT(lowest, 0.0f);
            EXPECT_LT(highest, 1.0f);
        }
    }
}

// The first call only creates the handle, the second one also loads it, and a third must neither
// replace the handle nor load the texture again.
TEST_F(DistanceTextureTest, ALiveMeshKeepsItsHandle)
{
    const physics::PolygonMeshPtr mesh = Make(testsupport::UnitSquare());
    const util::SharedPtr<TextureMentor> handle = mesh->GetDistanceTexture();
    EXPECT_EQ(handle, mesh->GetDistanceTexture());
    EXPECT_TRUE(handle->m_resource) << "the second call loads the handle";
    const Texture* texture = handle->m_resource.Get();
    EXPECT_EQ(handle, mesh->GetDistanceTexture());
    EXPECT_EQ(texture, handle->m_resource.Get());
}

TEST_F(DistanceTextureTest, AHandleOutlivingItsMeshShowsTheDefaultTexture)
{
    util::SharedPtr<TextureMentor> handle;
    util::WeakPtr<physics::PolygonMesh> weak;
    {
        // The handle is fetched once and never loaded, so its first Get comes after the mesh has
        // died and has no distances to work from.
        const physics::PolygonMeshPtr mesh = Make(testsupport::UnitSquare());
        handle = mesh->GetDistanceTexture();
        weak = mesh.Get();
    }
    EXPECT_FALSE(weak.Get()) << "the handle kept its mesh alive";
    // Drops what was logged while the mesh was made, so that only the fallback's own messages are
    // counted.
    m_log.Clear();
    EXPECT_EQ(TextureMentor::s_default->Get(), handle->Get());
    int warnings = 0;
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
        warnings += entry.level == logging::LOG_WARNING &&
                    entry.text == "CreateDistanceTexture called on dead PolyMesh";
    EXPECT_EQ(1, warnings);
    EXPECT_EQ(nullptr, physics::CreateDistanceTexture(util::WeakPtr<const physics::PolygonMesh>()));
}

// The shader decodes with the range a texture was built with, whatever the setting says now.
TEST_F(DistanceTextureTest, ALoadedTextureKeepsItsRangeWhenTheSettingChanges)
{
    // The texture is first loaded with the setting off (0.04), then unloaded and loaded again with
    // it on (0.4). Each time the setting is flipped under the loaded texture, and the range must
    // not move.
    const physics::PolygonMeshPtr mesh = Make(testsupport::UnitSquare());
    const float side = LargerSide(*mesh);
    const util::SharedPtr<TextureMentor> handle = mesh->GetDistanceTexture();
    handle->Get();
    rendering::g_textureSettings.hqPolygons = true;
    EXPECT_FLOAT_EQ(0.04f * side, mesh->GetDistanceRange());
    EXPECT_EQ(GLenum(GL_ALPHA), handle->m_resource->GetImageType().internalFormat);

    handle->Unload();
    EXPECT_FLOAT_EQ(0.4f * side, mesh->GetDistanceRange()) << "nothing loaded: the setting's";
    // This call also loads the texture again, now in the high-quality format.
    EXPECT_EQ(handle, mesh->GetDistanceTexture());
    EXPECT_EQ(GLenum(GL_ALPHA16), handle->m_resource->GetImageType().internalFormat);
    rendering::g_textureSettings.hqPolygons = false;
    EXPECT_FLOAT_EQ(0.4f * side, mesh->GetDistanceRange());
}

} // namespace
