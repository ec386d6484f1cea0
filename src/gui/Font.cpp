/*
 * Loads a glyph sheet with its widths and draws text from it as one textured quad per character.
 * MakeMentor wraps the loading in a handle that can repeat it, with a default font to fall back
 * on. Draw relies on the state and the bound sheet that BeginDraw sets up, so it belongs between
 * BeginDraw and EndDraw, and its coordinates are in cells, not pixels.
 */
#include "gui/Font.h"

#include "gui/GUI.h"
#include "logging/Log.h"
#include "math/Vector3.h"
#include "rendering/Renderer.h"
#include "util/Assert.h"
#include "util/Color.h"
#include "util/FILEWrapper.h"
#include "util/Profiler2.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace gui
{

namespace
{

using FontMentor = util::Mentor<Font>;
using rendering::GL;

// Mipmapped alpha, repeating, every filter linear.
const rendering::Texture::ImageType kSheetType = {GL_ALPHA, true, {0, 0, 1, 1, 1}};

// One sixteenth, the share of the sheet that a cell takes in each direction.
const math::real kCell = 0.0625f;

// One glyph cell from (x, y) to (x + w, y + 1), the texture's top edge at the top.
void Quad(math::real x, math::real y, math::real w, math::real s0, math::real s1, math::real t0,
          math::real t1)
{
    rendering::GLFunctions& gl = GL();
    gl.TexCoord2f(s0, t0);
    gl.Vertex2f(x, y);
    gl.TexCoord2f(s0, t1);
    gl.Vertex2f(x, y + 1);
    gl.TexCoord2f(s1, t1);
    gl.Vertex2f(x + w, y + 1);
    gl.TexCoord2f(s1, t0);
    gl.Vertex2f(x + w, y);
}

} // namespace

Font::Font()
{
    // Full-cell widths keep a font usable when no widths are loaded, as in MakeDefault.
    for (math::real& width : m_widths)
        width = 1;
}

Font::~Font() = default;

FontProxy Font::MakeMentor(const util::String& imagePath, const util::String& widthsPath)
{
    MakeDefaultHandle();
    return FontProxy(
        new FontMentor([imagePath, widthsPath] { return Load(imagePath, widthsPath); }));
}

void Font::MakeDefaultHandle()
{
    if (FontMentor::s_default)
        return;
    FontMentor::s_default = FontProxy(new FontMentor(&Font::MakeDefault));
    // The handle must leave the live-handle registry, a static object itself, before it goes.
    static const bool s_releasedAtExit =
        std::atexit([] { FontMentor::s_default = FontProxy(); }) == 0;
    (void)s_releasedAtExit;
}

Font* Font::MakeDefault()
{
    std::unique_ptr<Font> font(new Font);
    font->m_texture = rendering::TextureManager::GetInstance()->Load("", kSheetType);
    return font.release();
}

Font* Font::Load(const util::String& imagePath, const util::String& widthsPath)
{
    // Nothing else holds the font yet: an exception takes it down with it.
    std::unique_ptr<Font> font(new Font);
    // The sheet has to be there before the widths, which are scaled by its width in texels.
    font->m_texture = rendering::TextureManager::GetInstance()->Load(imagePath, kSheetType);
    font->LoadWidths(widthsPath);
    return font.release();
}

void Font::LoadWidths(const std::string& path)
{
    try
    {
        util::FILEWrapper file(path, "rb");
        file.Seek(0, SEEK_END);
        const long size = std::ftell(file.Get());
        file.Seek(0, SEEK_SET);
        // Also refuses the -1 that ftell returns on failure.
        if (size != 256 && size != 512)
            THROW(std::runtime_error, "Bad widths file, must be either 256 or 512 bytes of raw "
                                      "little endian data");
        const size_t bytesPerWidth = size_t(size) / 256;
        // A sheet that did not load shows the default texture, whose width is no sheet's.
        if (!rendering::UsableTexture(m_texture))
            THROW(std::runtime_error, "The font sheet did not load");
        const uint32_t sheetWidth = m_texture->Get()->GetWidth();
        if (sheetWidth == 0)
            THROW(std::runtime_error, "The font sheet is 0 texels wide");
        for (math::real& width : m_widths)
        {
            // Zeroed for each glyph, so that with one byte per width the high byte counts as 0.
            unsigned char bytes[2] = {0, 0};
            file.ReadOrDie(bytes, bytesPerWidth);
            if (std::ferror(file.Get()))
                THROW(FileReadException, "File \"" + path + "\" is corrupt.");
            // Texels become a fraction of a cell, which is a sixteenth of the sheet wide. On a
            // sheet 256 texels wide, the bytes 10 and 0 give 10 * 16 / 256 = 0.625.
            width = math::real(bytes[0] + 256 * bytes[1]) * 16 / math::real(sheetWidth);
        }
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
        logging::Log(logging::LOG_WARNING, "Failed to load font widths: " + util::String(e.what()));
        // The failure may come halfway through the file, so the widths already read are reset too.
        for (math::real& width : m_widths)
            width = 1;
    }
}

void Font::BeginDraw()
{
    PROFILE2_SECTION("Font::BeginDraw");
    rendering::GLFunctions& gl = GL();
    gl.PushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    gl.Enable(GL_TEXTURE_2D);
    const util::SharedPtr<rendering::Texture> sheet = m_texture->Get();
    if (sheet->GetImage()->HasAlpha())
    {
        const GUI& settings = *GUI::GetInstance();
        if (settings.AreFontsCrisp())
        {
            gl.Disable(GL_BLEND);
            gl.Enable(GL_ALPHA_TEST);
            const math::real alpha = rendering::Renderer::GetInstance()->GetColor().w;
            // The threshold scales with the current alpha, which also scales the glyph's. With a
            // factor of 0.5 and an alpha of 0.4 it is 0.2, so the same texels pass as for opaque
            // text; a fixed 0.5 would reject everything.
            gl.AlphaFunc(GL_GEQUAL, settings.GetCrispFontFactor() * alpha);
        }
        else
        {
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    sheet->Bind();
}

math::real Font::Draw(const util::String& text, int flags)
{
    if (text.empty())
        return 0;
    PROFILE2_SECTION("Font::Draw");
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor keep;
    const util::SharedPtr<rendering::Texture> sheet = m_texture->Get();
    rendering::GLFunctions& gl = GL();
    if (flags & SELECTED)
    {
        math::real width = 0;
        for (char c : text)
            width += GetWidth(c);
        // With no texture bound the box gets the plain colour. Textures cannot be changed between
        // Begin and End, so the box has its own pair and the sheet is bound again before the
        // glyphs.
        gl.BindTexture(GL_TEXTURE_2D, 0);
        gl.Begin(GL_QUADS);
        Quad(0, 0, width, 0, 0, 0, 0);
        gl.End();
        sheet->Bind();
        const math::Vec4& c = keep.Get();
        renderer.SetColor(math::Vec4(1 - c.x, 1 - c.y, 1 - c.z, c.w));
    }

    const GUI& settings = *GUI::GetInstance();
    const bool shadow = settings.IsFontShadowOn() && !(flags & NO_SHADOW);
    // Read after the selection's inversion, so the shadow suits the colour that the glyphs really
    // get.
    const math::Vec4 color = renderer.GetColor();
    const math::Vec3 outline = util::GetOutlineColor(math::Vec3(color.x, color.y, color.z));
    const math::Vec4 shadowColor(outline.x, outline.y, outline.z, color.w);
    const math::Vec2 offset = settings.GetFontShadowOffset();
    // A 0 x 0 sheet (an empty file) would make the inset infinite.
    const uint32_t sheetHeight = sheet->GetHeight();
    // One texel in texture units, cut from the top and bottom of each cell so that linear
    // filtering does not pick up the neighbouring rows. On a sheet 256 high, 14 of a cell's 16
    // texels remain.
    const math::real e = sheetHeight ? 1 / math::real(sheetHeight) : 0;

    math::real x = 0;
    gl.Begin(GL_QUADS);
    for (char character : text)
    {
        // Codes above 127 would be negative indices where char is signed.
        const unsigned char c = static_cast<unsigned char>(character);
        const math::real w = m_widths[c];
        // The glyph is centred in its cell. For 'A', code 65, the column is 1 and the row 4; with
        // a width of 0.5, s runs from 0.078125 to 0.109375, the middle half of the cell.
        const math::real s0 = math::real(c % 16) * kCell + (kCell - w * kCell) * 0.5f;
        const math::real s1 = s0 + w * kCell;
        // Rows count down from t = 1, the sheet's top edge.
        const math::real t0 = 1 - math::real(c / 16) * kCell - e;
        const math::real t1 = t0 - (kCell - 2 * e);
        if (shadow)
        {
            // Drawn before its glyph, so the glyph covers it.
            renderer.SetColor(shadowColor);
            Quad(x + offset.x, offset.y, w, s0, s1, t0, t1);
            renderer.SetColor(color);
        }
        Quad(x, 0, w, s0, s1, t0, t1);
        x += w;
    }
    gl.End();
    return x;
}

void Font::EndDraw()
{
    PROFILE2_SECTION("Font::EndDraw");
    rendering::GLFunctions& gl = GL();
    gl.BindTexture(GL_TEXTURE_2D, 0);
    // Brings back the colour and the enable flags saved by BeginDraw; each BeginDraw needs exactly
    // one EndDraw to keep the attribute stack level.
    gl.PopAttrib();
}

} // namespace gui
