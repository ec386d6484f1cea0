/*
 * Turns a text into positioned runs and draws those runs through OpenGL. Layout reads the text
 * byte by byte, growing one open run and storing it at a newline, a tab or the wrap width. The
 * stored runs are index ranges into the text copy inside the TextFormat, so that text must not
 * change afterwards. Drawing and character boxes both work from the runs, so formatting comes
 * first; DrawString does both steps in one call.
 */
#include "gui/FontFormater.h"

#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/LexCast.h"
#include "util/Profiler2.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

using Run = TextFormat::Run;

// The runs of one text as FormatText builds them, line by line.
class Layout
{
public:
    Layout(const TextStyle& style, const util::String& text, math::real startX)
        : m_result(style, text),
          m_font(style.font->Get()), m_run{0, 0, startX, 0, 0, style.glyphHeight}, m_lineTop(0)
    {
    }

    // Moves the result out, so a Layout serves for one call. The open run's end doubles as the
    // read position, and a wrap can set it back.
    TextFormat Take()
    {
        const util::String& text = m_result.text;
        while (m_run.end < text.size())
            Step(static_cast<unsigned char>(text[m_run.end]));
        Finish();
        return std::move(m_result);
    }

private:
    void Step(unsigned char c)
    {
        const TextStyle& style = m_result.style;
        if (c == '\n')
        {
            // Stored even when empty, so a blank line keeps its height: "a\n\nb" gives three runs.
            Push();
            NewLine(m_run.end + 1);
            return;
        }
        if (c == '\t')
        {
            Push();
            const math::real stop = FontFormater::NextTabStop(style, m_run.x + m_run.width);
            // A stop at or past the wrap width turns the tab into a line break; the tab is
            // consumed either way.
            if (style.wrapWidth <= stop)
                NewLine(m_run.end + 1);
            else
                m_run = Run{m_run.end + 1, m_run.end + 1, stop, m_lineTop, 0, style.glyphHeight};
            return;
        }
        const math::real width = m_font->GetWidth(c) * style.glyphWidth;
        // A run without width takes the character even if it is too wide. Otherwise a narrow wrap
        // width would break before the same character forever.
        if (m_run.width <= 0 || m_run.x + m_run.width + width <= style.wrapWidth)
        {
            m_run.width += width;
            ++m_run.end;
            return;
        }
        Wrap();
    }

    // The character at the run's end does not fit: break at the last whitespace after the
    // run's first character, or before the character when there is none.
    void Wrap()
    {
        const util::String& text = m_result.text;
        size_t i = m_run.end;
        // The search starts at the overflowing character itself. With characters 10 wide and a
        // wrap width of 40, "ab cd" overflows at d: i goes from 4 back to 2, the run becomes "ab"
        // with width 40, and the next line measures c again from index 3.
        while (m_run.begin < i && !util::IsSpaceByte(text[i]))
            --i;
        if (i == m_run.begin)
        {
            Push();
            NewLine(m_run.end);
            return;
        }
        // The run keeps the width measured up to the overflowing character.
        m_run.end = i;
        Push();
        NewLine(i + 1);
    }

    void NewLine(size_t begin)
    {
        m_lineTop += m_result.style.glyphHeight;
        m_run = Run{begin, begin, 0, m_lineTop, 0, m_result.style.glyphHeight};
    }

    void Push()
    {
        m_result.runs.push_back(m_run);
        m_result.width = std::max(m_result.width, m_run.x + m_run.width);
        m_result.height = std::max(m_result.height, m_run.y + m_run.height);
    }

    // The last run counts when it holds characters, when the text is empty, and as the
    // empty line after a final newline.
    void Finish()
    {
        const util::String& text = m_result.text;
        if (text.empty() || m_run.begin < m_run.end ||
            (m_run.begin > 0 && text[m_run.begin - 1] == '\n'))
            Push();
    }

    TextFormat m_result;
    const util::SharedPtr<Font> m_font;
    // The open run; it reaches the result only through Push.
    Run m_run;
    math::real m_lineTop;
};

} // namespace

TextStyle::TextStyle(const FontProxy& font_)
    : font(font_), glyphWidth(16), glyphHeight(16), color(1, 0, 0, 1), wrapWidth(math::Infinity())
{
}

TextFormat::TextFormat(const TextStyle& style_, const util::String& text_)
    : style(style_), text(text_), width(0), height(0)
{
}

math::BoundingBox2 TextFormat::GetCharBounds(size_t index) const
{
    const math::real h = style.glyphHeight;
    if (runs.empty() || (runs.size() == 1 && runs[0].begin == runs[0].end))
        return math::BoundingBox2(math::Vec2(0, 0), math::Vec2(0, h));
    // For "a\n", index 5 becomes 1, the newline, whose box is the empty one at the start of the
    // second line.
    if (index >= runs.back().end)
        index = runs.back().end - 1;
    for (const Run& run : runs)
    {
        // Runs are in text order, so the first one ending after the index either holds it or
        // follows it.
        if (index >= run.end)
            continue;
        // Dropped at a break, or a newline or tab: no width, at the start of the next run.
        if (index < run.begin)
            return math::BoundingBox2(math::Vec2(run.x, run.y), math::Vec2(run.x, run.y + h));
        const util::SharedPtr<Font> font = style.font->Get();
        math::real x = run.x;
        for (size_t i = run.begin; i < index; ++i)
            x += font->GetWidth(text[i]) * style.glyphWidth;
        const math::real w = font->GetWidth(text.at(index)) * style.glyphWidth;
        return math::BoundingBox2(math::Vec2(x, run.y), math::Vec2(x + w, run.y + h));
    }
    THROW(BadCoderException, "Error in TextFormat::GetCharBounds");
}

math::real FontFormater::NextTabStop(const TextStyle& style, math::real x)
{
    // With glyphs 16 wide the stops are 64 apart: x = 70 gives 128, and so does x = 64, since a
    // position on a stop moves on to the next.
    const math::real stop = 4 * style.glyphWidth;
    // trunc, not a cast to int: x may be far beyond the int range.
    return stop * (std::trunc(x / stop) + 1);
}

TextFormat FontFormater::FormatText(const TextStyle& style, const util::String& text,
                                    math::real startX)
{
    PROFILE2_SECTION("FF::FormatText");
    return Layout(style, text, startX).Take();
}

// Font, glyph size and tint come from the style argument, not from formatted.style, while
// positions come from the runs. Pass the style used for formatting, or glyphs and positions no
// longer match.
math::Vec2 FontFormater::DrawText(const TextStyle& style, const math::Vec2& position,
                                  const TextFormat& formatted, int flags)
{
    PROFILE2_SECTION("FF::DrawText");
    rendering::GLFunctions& gl = rendering::GL();
    {
        const rendering::AttribScope attribs(GL_CURRENT_BIT | GL_TRANSFORM_BIT);
        gl.MatrixMode(GL_MODELVIEW);
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        const rendering::KeepColor keep;
        const math::Vec4& c = keep.Get();
        const math::Vec4& tint = style.color;
        // A current colour of (1, 1, 1, 0.8) with the tint (1, 0, 0, 1) gives (1, 0, 0, 0.8), so
        // the caller's opacity carries over.
        renderer.SetColor(math::Vec4(c.x * tint.x, c.y * tint.y, c.z * tint.z, c.w * tint.w));
        const util::SharedPtr<Font> font = style.font->Get();
        const FontBracket bracket(*font);
        for (const Run& run : formatted.runs)
        {
            const util::String piece = formatted.text.substr(run.begin, run.end - run.begin);
            // One scope per run, so each offset starts from the caller's matrix instead of adding
            // to the previous run's.
            const rendering::MatrixScope matrix;
            gl.Translatef(position.x + run.x, position.y + run.y, 0);
            gl.Scalef(style.glyphWidth, style.glyphHeight, 1);
            font->Draw(piece, flags);
        }
    }
    if (formatted.runs.empty())
        return position;
    // The returned y is the top of the last line, not its bottom.
    const Run& last = formatted.runs.back();
    return math::Vec2(position.x + last.x + last.width, position.y + last.y);
}

math::Vec2 FontFormater::DrawString(const TextStyle& style, const math::Vec2& position,
                                    const util::String& text, int flags)
{
    return DrawText(style, position, FormatText(style, text, 0), flags);
}

} // namespace gui
