#pragma once

#include "math/Math.h"
#include "rendering/TextureManager.h"
#include "util/Mentor.h"
#include "util/String.h"

namespace gui
{

class Font;

// A reloadable font: loaded on first use, dropped and made again with the GL context.
using FontProxy = util::SharedPtr<util::Mentor<Font>>;

// A bitmap font of 256 glyphs: one alpha sheet of 16 x 16 cells and the glyph widths as
// fractions of a cell. Draws one line of 8-bit text in a frame where a cell is 1 x 1 and y
// grows downward.
class Font : public util::Pointee
{
public:
    enum DrawFlags
    {
        // A box in the current colour under glyphs in the inverted colour.
        SELECTED = 1,
        // No drop shadow, whatever the GUI says.
        NO_SHADOW = 2
    };

    Font();
    ~Font() override;

    // A handle whose loader reads the sheet and the widths from these files; nothing is
    // loaded yet.
    static FontProxy MakeMentor(const util::String& imagePath, const util::String& widthsPath);
    static Font* Load(const util::String& imagePath, const util::String& widthsPath);
    // A ".dat" of 256 8-bit or 512 16-bit little-endian widths in texels. Any failure is
    // logged and leaves every glyph one cell wide.
    void LoadWidths(const std::string& path);

    // One bracket around any number of Draw calls, each with its own modelview transform.
    void BeginDraw();
    // Returns the pen advance in cells.
    math::real Draw(const util::String& text, int flags);
    void EndDraw();

    math::real GetWidth(unsigned char code) const { return m_widths[code]; }

private:
    // What every font handle shows when its own loader fails: boxes of the texture
    // manager's default texture, one cell wide.
    static Font* MakeDefault();
    static void MakeDefaultHandle();

    rendering::TextureProxy m_texture;
    math::real m_widths[256];
};

// The font's drawing bracket, closed also when an exception leaves a Draw.
class FontBracket
{
public:
    explicit FontBracket(Font& font) : m_font(font) { m_font.BeginDraw(); }
    ~FontBracket() { m_font.EndDraw(); }
    FontBracket(const FontBracket&) = delete;
    FontBracket& operator=(const FontBracket&) = delete;

private:
    Font& m_font;
};

} // namespace gui
