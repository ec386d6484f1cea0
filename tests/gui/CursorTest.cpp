/*
 * Checks how cursor requests are kept by owner, how an image becomes SDL's two bit planes, and
 * what the shipped arrow picture must look like. The request tests share one process-wide manager,
 * so each has to leave it without requests for the next. The plane and arrow tests need no fixture
 * and work on pixels alone. The last two cover setting the SDL cursor without a usable texture and
 * without SDL video.
 */
#include "LookFixture.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using rendering::ImageRGBA32;
using rendering::TextureProxy;
using util::String;

const rendering::Texture::ImageType kType = {GL_RGBA, false, {1, 1, 1, 1, 0}};

TextureProxy MakeTexture(unsigned char grey)
{
    const rendering::ImageRGBA32Ptr image(new ImageRGBA32(4, 4));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image->GetPixels()(x, y) = ImageRGBA32::Pixel(grey, grey, grey, 255);
    return rendering::TextureManager::FromImage(image, kType);
}

// Requests by owners of the test's own; the manager lives for the whole process.
class CursorTest : public guitest::LookFixture
{
protected:
    // A request left behind would outlive its test and break the next one that expects no current
    // cursor. Owners a test has already released are null here and skipped.
    void TearDown() override
    {
        for (const util::SharedPtr<util::Pointee>& owner : {m_a, m_b})
            if (owner)
                Manager().RemoveCursor(owner.Get());
        LookFixture::TearDown();
    }

    static gui::CursorManager& Manager() { return *gui::CursorManager::GetInstance(); }

    util::SharedPtr<util::Pointee> m_a{new util::Pointee};
    util::SharedPtr<util::Pointee> m_b{new util::Pointee};
};

TEST_F(CursorTest, TheNewestOwnersRequestWinsUntilItIsWithdrawn)
{
    const TextureProxy a1 = MakeTexture(10), a2 = MakeTexture(20), b = MakeTexture(30);
    EXPECT_FALSE(Manager().GetCurrentCursor());
    Manager().SetCursor(m_a.Get(), a1);
    EXPECT_EQ(a1, Manager().GetCurrentCursor());
    Manager().SetCursor(m_b.Get(), b);
    EXPECT_EQ(b, Manager().GetCurrentCursor());
    // A second request by the same owner replaces its texture in place: the list goes from a1, b
    // to a2, b, so it still holds two entries and b stays current.
    Manager().SetCursor(m_a.Get(), a2);
    EXPECT_EQ(b, Manager().GetCurrentCursor()) << "A keeps its place in the list";
    EXPECT_EQ(2u, Manager().GetRequests().size());
    Manager().RemoveCursor(m_b.Get());
    EXPECT_EQ(a2, Manager().GetCurrentCursor());
    Manager().RemoveCursor(m_b.Get());
    EXPECT_EQ(a2, Manager().GetCurrentCursor()) << "withdrawing twice changes nothing";
}

TEST_F(CursorTest, AnOwnerThatDiesTakesItsRequestAlong)
{
    const TextureProxy a = MakeTexture(10), b = MakeTexture(30);
    Manager().SetCursor(m_a.Get(), a);
    Manager().SetCursor(m_b.Get(), b);
    // The owner goes without a call to RemoveCursor, so the manager itself has to notice its end
    // and drop the entry.
    m_b = util::SharedPtr<util::Pointee>();
    EXPECT_EQ(a, Manager().GetCurrentCursor());
    m_a = util::SharedPtr<util::Pointee>();
    EXPECT_TRUE(Manager().GetRequests().empty());
}

TEST_F(CursorTest, ALastRequestThatFailedToLoadGivesNoCursorNotAnEarlierOne)
{
    Manager().SetCursor(m_a.Get(), MakeTexture(10));
    Manager().SetCursor(m_b.Get(),
                        rendering::TextureManager::GetInstance()->Load("no-such", kType));
    EXPECT_FALSE(Manager().GetCurrentCursor()) << "the GUI then draws its arrow";
    // An empty handle is a request too, not a withdrawal; otherwise the texture of m_a, still in
    // the list, would become current again.
    Manager().SetCursor(m_b.Get(), TextureProxy());
    EXPECT_FALSE(Manager().GetCurrentCursor());
}

// Released in a child process only: the manager lives for the rest of this one.
TEST_F(CursorTest, AManagerThatGoesStopsObservingItsOwners)
{
    // In this style the child runs the test afresh from the start of the program instead of
    // continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Manager().SetCursor(m_a.Get(), MakeTexture(10));
            gui::CursorManager::s_instance = nullptr;
            m_a = util::SharedPtr<util::Pointee>();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// SDL's planes from the picture's top row down, the leftmost pixel in the highest bit.
TEST(CursorPlanesTest, OpaqueDarkPixelsAreBlackOpaqueLightOnesWhiteTheRestTransparent)
{
    ImageRGBA32 image(32, 32);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            image.GetPixels()(x, y) = ImageRGBA32::Pixel(0, 0, 0, 0);
    // Row 31 is the picture's top row, the planes' first.
    image.GetPixels()(0, 31) = ImageRGBA32::Pixel(128, 128, 128, 128);
    image.GetPixels()(9, 31) = ImageRGBA32::Pixel(129, 128, 128, 128);
    image.GetPixels()(10, 31) = ImageRGBA32::Pixel(0, 0, 0, 127);
    image.GetPixels()(31, 0) = ImageRGBA32::Pixel(255, 255, 255, 255);
    const gui::CursorPlanes planes = gui::MakeCursorPlanes(image);
    ASSERT_EQ(128u, planes.data.size());
    ASSERT_EQ(128u, planes.mask.size());
    EXPECT_EQ(32, planes.width);
    EXPECT_EQ(32, planes.height);
    // A row takes 4 bytes. Pixel 9 of the first row is byte 1, bit 0x80 >> 1 = 0x40, and the last
    // pixel of the last row is byte 31 * 4 + 3 = 127, bit 0x01. Black sets both planes, white the
    // mask only.
    std::vector<unsigned char> data(128, 0), mask(128, 0);
    data[0] = mask[0] = 0x80;
    mask[1] = 0x40;
    mask[127] = 0x01;
    EXPECT_EQ(data, planes.data);
    EXPECT_EQ(mask, planes.mask);
}

TEST(CursorPlanesTest, RowsOfOtherWidthsArePaddedToWholeBytes)
{
    ImageRGBA32 image(20, 3);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 20; ++x)
            image.GetPixels()(x, y) = ImageRGBA32::Pixel(0, 0, 0, 255);
    const gui::CursorPlanes planes = gui::MakeCursorPlanes(image);
    // 20 pixels round up to 24, or 3 bytes a row; the last byte holds 4 real pixels and 4 clear
    // padding bits, which gives 0xF0.
    EXPECT_EQ(24, planes.width);
    const std::vector<unsigned char> row = {0xFF, 0xFF, 0xF0};
    std::vector<unsigned char> expected;
    for (int y = 0; y < 3; ++y)
        expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(expected, planes.data);
    EXPECT_EQ(expected, planes.mask);
}

// The arrow's tip is the hot spot; only black, white and fully transparent texels, since the
// system cursor knows no others.
TEST(ArrowImageTest, IsAWhiteArrowWithABlackOutlineTippedAtTheTopLeftPixel)
{
    const int side = 32;
    const util::String rgba =
        renderingtest::DecodeWithConvert(String(VEXO_TEXTURE_DIR) + "/mouse.png");
    ASSERT_EQ(size_t(side * side * 4), rgba.size());
    // Outside the picture alpha reads as 0, so opaque pixels on the border count as outline, the
    // tip at (0, 0) among them.
    const auto at = [&](int x, int y, int channel)
    {
        if (x < 0 || y < 0 || x >= side || y >= side)
            return channel == 3 ? 0 : -1;
        return int(static_cast<unsigned char>(rgba[size_t((y * side + x) * 4 + channel)]));
    };
    int white = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const std::string where = std::to_string(x) + "," + std::to_string(y);
            const int alpha = at(x, y, 3);
            ASSERT_TRUE(alpha == 0 || alpha == 255) << where;
            const int grey = at(x, y, 0);
            EXPECT_EQ(grey, at(x, y, 1)) << where;
            EXPECT_EQ(grey, at(x, y, 2)) << where;
            if (alpha == 0)
            {
                EXPECT_EQ(0, grey) << where;
                continue;
            }
            EXPECT_TRUE(grey == 0 || grey == 255) << where;
            // Only the four direct neighbours count; a pixel that touches transparency just at a
            // corner must be white.
            const bool edge =
                !at(x - 1, y, 3) || !at(x + 1, y, 3) || !at(x, y - 1, 3) || !at(x, y + 1, 3);
            EXPECT_EQ(edge, grey == 0) << where << ": black exactly on the outline";
            white += grey == 255;
        }
    EXPECT_EQ(255, at(0, 0, 3)) << "the tip";
    EXPECT_EQ(0, at(side - 1, side - 1, 3));
    EXPECT_EQ(0, at(side - 1, 0, 3));
    EXPECT_LT(50, white);
}

TEST_F(CursorTest, AMissingCursorImageIsLoggedAndChangesNothing)
{
    for (const TextureProxy& handle :
         {TextureProxy(), rendering::TextureManager::GetInstance()->Load("mouse", kType)})
    {
        // Without this the message from the first handle would satisfy the check for the second.
        m_log.Clear();
        gui::SetSDLCursor(handle);
        EXPECT_TRUE(m_log.Contains("Failed to find cursor texture"));
    }
}

TEST_F(CursorTest, WithoutSDLVideoTheCursorIsLeftAlone)
{
    // The test means something only while video is off, so it stops here if anything earlier in
    // the process started it.
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    gui::SetSDLCursor(MakeTexture(10));
    EXPECT_FALSE(m_log.Contains("Failed to create SDL cursor"));
}

} // namespace
