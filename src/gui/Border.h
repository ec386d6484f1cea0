#pragma once

#include "gui/Forward.h"
#include "math/Math.h"
#include "math/Vector4.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <optional>

namespace rendering
{
class Texture;
}

namespace util
{
template <class T> class Mentor;
}

namespace gui
{

// The frame a component draws around and behind its inner area, and the room it takes on
// each side. Drawn in the component's local frame: the inner area runs from (0, 0) to
// (width, height), y downward, and the frame covers the band out to the insets. Shared by
// every component that shows it.
class Border : public util::Pointee
{
public:
    ~Border() override;

    virtual void Draw(math::real width, math::real height) = 0;
    virtual math::real GetLeft() const = 0;
    virtual math::real GetRight() const = 0;
    virtual math::real GetTop() const = 0;
    virtual math::real GetBottom() const = 0;
};

// A flat fill under an outline of one width, in plain colours.
class SimpleBorder : public Border
{
public:
    // Without a fill colour the fill takes the look and feel's background colour.
    SimpleBorder(math::real width, const math::Vec4& outlineColor,
                 const std::optional<math::Vec4>& fillColor = std::nullopt);
    ~SimpleBorder() override;

    void Draw(math::real width, math::real height) override;
    math::real GetLeft() const override { return m_width; }
    math::real GetRight() const override { return m_width; }
    math::real GetTop() const override { return m_width; }
    math::real GetBottom() const override { return m_width; }

private:
    math::real m_width;
    math::Vec4 m_outlineColor;
    std::optional<math::Vec4> m_fillColor;
};

// A frame of nine images of one directory below "gui/": four corners drawn once, four edges
// tiled along their side and a body stretched over the inner area.
class TextureBorder : public Border
{
public:
    // No pieces: draws nothing and takes no room.
    TextureBorder();
    // Loads the pieces of "gui/" + directory; throws BadDataException when their sizes do
    // not fit together.
    explicit TextureBorder(util::String directory);
    ~TextureBorder() override;

    void Draw(math::real width, math::real height) override;
    // The width or height of the edge's image; 0 while it shows no image of its own.
    math::real GetLeft() const override;
    math::real GetRight() const override;
    math::real GetTop() const override;
    math::real GetBottom() const override;

private:
    // In the order the handles are held (and released backwards).
    enum Piece
    {
        LEFT,
        LEFT_TOP,
        TOP,
        RIGHT_TOP,
        RIGHT,
        RIGHT_BOTTOM,
        BOTTOM,
        LEFT_BOTTOM,
        BODY,
        PIECE_COUNT
    };

    math::real Inset(Piece piece, bool width) const;

    util::SharedPtr<util::Mentor<rendering::Texture>> m_pieces[PIECE_COUNT];
};

// A frame cut from one image at its quarter lines and drawn as one triangle strip: the outer
// quarters make the band and the corners, the middle half is stretched over the inner area.
class FastTextureBorder : public Border
{
public:
    // The image name goes to the texture manager as it is ("gui/4px"); the texture is loaded
    // at once to measure it.
    explicit FastTextureBorder(const util::String& image);
    ~FastTextureBorder() override;

    void Draw(math::real width, math::real height) override;
    math::real GetLeft() const override { return m_inset; }
    math::real GetRight() const override { return m_inset; }
    math::real GetTop() const override { return m_inset; }
    math::real GetBottom() const override { return m_inset; }

private:
    // A quarter of the texture's width, on every side.
    math::real m_inset;
    util::SharedPtr<util::Mentor<rendering::Texture>> m_texture;
};

} // namespace gui
