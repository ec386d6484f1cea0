/*
 * Converts between small text drawings and RGBA images, so that a test can write its input and
 * expected result as rows of characters. DrawPicture builds the image from a legend, ClearedPixels
 * maps transparent pixels back onto the drawing, and SamePixels compares two images outright.
 */
#pragma once

#include "rendering/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{

using PictureRows = std::vector<std::string>;
using PictureLegend = std::map<char, rendering::ImageRGBA32::Pixel>;

// A picture drawn as text, top row first as it is seen, one character a pixel; the image's
// grid keeps row 0 at the bottom.
inline rendering::ImageRGBA32Ptr DrawPicture(const PictureRows& rows, const PictureLegend& legend)
{
    const uint32_t height = uint32_t(rows.size());
    const uint32_t width = height ? uint32_t(rows[0].size()) : 0;
    rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, height));
    for (uint32_t r = 0; r < height; ++r)
    {
        EXPECT_EQ(width, rows[r].size()) << "row " << r << " of a drawn picture";
        // The second bound stops a row shorter than the first from being read past its end.
        for (uint32_t x = 0; x < width && x < rows[r].size(); ++x)
        {
            const auto colour = legend.find(rows[r][x]);
            EXPECT_NE(colour, legend.end()) << "no colour for '" << rows[r][x] << "'";
            // The row is flipped: with height 3, drawn row 0 lands at y = 2. An unknown character
            // fails the test but stores a default pixel, so end() is not dereferenced.
            image->GetPixels()(x, height - 1 - r) =
                colour == legend.end() ? rendering::ImageRGBA32::Pixel() : colour->second;
        }
    }
    return image;
}

// The picture as drawn, '.' wherever the alpha is 0.
inline PictureRows ClearedPixels(const rendering::ImageRGBA32& image, const PictureRows& drawn)
{
    // The drawing must be at least as large as the image, because rows[r][x] is written without a
    // check.
    PictureRows rows = drawn;
    const uint32_t height = image.GetHeight();
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t x = 0; x < image.GetWidth(); ++x)
            if (image.GetPixels()(x, height - 1 - r).w == 0)
                rows[r][x] = '.';
    return rows;
}

inline bool SamePixels(const rendering::ImageRGBA32& a, const rendering::ImageRGBA32& b)
{
    // The sizes are compared first, so that memcmp reads equal lengths.
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

} // namespace testsupport
