#pragma once

#include "gui/Font.h"
#include "math/BoundingBox2.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

#include <cstddef>
#include <vector>

namespace gui
{

// How text is laid out and drawn; a plain value, copied freely.
struct TextStyle
{
    explicit TextStyle(const FontProxy& font_);

    FontProxy font;
    // Drawn size of a full glyph cell; a character advances by its font width times this.
    math::real glyphWidth;
    // Drawn height of a line, and the distance between lines.
    math::real glyphHeight;
    // Multiplied into the current colour when drawing.
    math::TVector4<float> color;
    // Lines end at or before this x.
    math::real wrapWidth;
};

// A text laid out in lines and runs, in drawing units with y downward. A snapshot: it keeps
// its own copy of the style, and a change of style or font needs a new one.
struct TextFormat
{
    // A piece of one line drawn in one go.
    struct Run
    {
        size_t begin;
        size_t end;
        math::real x;
        math::real y;
        math::real width;
        math::real height;
    };

    TextFormat(const TextStyle& style_, const util::String& text_);

    // The box of one character; an index past the end gives the last character's.
    math::BoundingBox2 GetCharBounds(size_t index) const;

    // A copy: callers format with styles that are gone before the result is.
    TextStyle style;
    util::String text;
    std::vector<Run> runs;
    // The largest right edge and bottom edge of any run, at least 0.
    math::real width;
    math::real height;
};

// Lays text out in runs (newlines, tab stops, word wrap) and draws it with its style.
class FontFormater
{
public:
    // startX is where the first line starts.
    static TextFormat FormatText(const TextStyle& style, const util::String& text,
                                 math::real startX);
    // Flags as for Font::Draw; returns the point just after the text.
    static math::Vec2 DrawText(const TextStyle& style, const math::Vec2& position,
                               const TextFormat& formatted, int flags);
    static math::Vec2 DrawString(const TextStyle& style, const math::Vec2& position,
                                 const util::String& text, int flags);
    // The next stop after x; stops are four glyph widths apart.
    static math::real NextTabStop(const TextStyle& style, math::real x);
};

} // namespace gui
