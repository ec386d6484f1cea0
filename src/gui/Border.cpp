#include "gui/Border.h"

#include "gui/LookAndFeel.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "util/Assert.h"
#include "util/Exception.h"
#include "util/LexCast.h"
#include "util/Profiler2.h"

#include <GL/gl.h>

namespace gui
{

namespace
{

using rendering::GL;
using rendering::Texture;
using rendering::TextureProxy;
using rendering::TexturePtr;

// Mipmapped RGBA, every filter linear; only the wrap differs between pieces.
Texture::ImageType BorderImageType(bool clampS, bool clampT)
{
    return {GL_RGBA, true, {clampS, clampT, 1, 1, 1}};
}

// Multiplies the tint into the colour the drawing found; white changes nothing and costs
// nothing. The kept colour comes back when the drawing step ends.
void Tint(const rendering::KeepColor& kept, const math::Vec4& tint)
{
    if (tint == math::Vec4(1, 1, 1, 1))
        return;
    const math::Vec4& c = kept.Get();
    rendering::Renderer::GetInstance()->SetColor(
        math::Vec4(c.x * tint.x, c.y * tint.y, c.z * tint.z, c.w * tint.w));
}

math::Vec4 BackgroundColor()
{
    return LookAndFeel::GetInstance()->GetBackgroundColor();
}

} // namespace

Border::~Border() = default;

SimpleBorder::SimpleBorder(math::real width, const math::Vec4& outlineColor,
                           const std::optional<math::Vec4>& fillColor)
    : m_width(width), m_outlineColor(outlineColor), m_fillColor(fillColor)
{
}

SimpleBorder::~SimpleBorder() = default;

void SimpleBorder::Draw(math::real width, math::real height)
{
    PROFILE2_SECTION("SimpleBorder::Draw");
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const math::real d = m_width;
    {
        const rendering::KeepColor kept;
        Tint(kept, m_fillColor ? *m_fillColor : BackgroundColor());
        // The plain colour, whatever earlier drawing left bound.
        GL().BindTexture(GL_TEXTURE_2D, 0);
        renderer.DrawTexturedRect(-d, -d, width + 2 * d, height + 2 * d, 1, 1);
    }
    if (d == 0)
        return;
    const rendering::KeepColor kept;
    Tint(kept, m_outlineColor);
    renderer.DrawRectOutline(-d, -d, width + 2 * d, height + 2 * d, d);
}

namespace
{

struct PieceImage
{
    const char* name;
    bool clampS;
    bool clampT;
};

// By TextureBorder::Piece: the image name and the wrap; edges repeat along their side.
const PieceImage kPieceImages[] = {{"l", true, false}, {"lt", true, true}, {"t", false, true},
                                   {"rt", true, true}, {"r", true, false}, {"rb", true, true},
                                   {"b", false, true}, {"lb", true, true}, {"body", false, false}};

} // namespace

TextureBorder::TextureBorder() = default;

TextureBorder::TextureBorder(util::String directory)
{
    directory = "gui/" + directory;
    if (!util::EndsWith(directory, "/"))
        directory += "/";
    rendering::TextureManager& textures = *rendering::TextureManager::GetInstance();
    for (Piece piece :
         {LEFT, RIGHT, TOP, BOTTOM, LEFT_TOP, RIGHT_TOP, LEFT_BOTTOM, RIGHT_BOTTOM, BODY})
    {
        const PieceImage& image = kPieceImages[piece];
        m_pieces[piece] =
            textures.Load(directory + image.name, BorderImageType(image.clampS, image.clampT));
    }

    // Neighbours around the frame share the side they meet on: a corner is as high as the
    // top or bottom edge beside it and as wide as the left or right edge.
    struct Pair
    {
        Piece first;
        Piece second;
        bool width;
    };
    const Pair pairs[] = {{LEFT_TOP, TOP, false},        {TOP, RIGHT_TOP, false},
                          {RIGHT_TOP, RIGHT, true},      {RIGHT, RIGHT_BOTTOM, true},
                          {RIGHT_BOTTOM, BOTTOM, false}, {BOTTOM, LEFT_BOTTOM, false},
                          {LEFT_BOTTOM, LEFT, true},     {LEFT, LEFT_TOP, true}};
    for (const Pair& pair : pairs)
    {
        const TexturePtr first = m_pieces[pair.first]->Get();
        const TexturePtr second = m_pieces[pair.second]->Get();
        const bool fits = pair.width ? first->GetWidth() == second->GetWidth()
                                     : first->GetHeight() == second->GetHeight();
        if (!fits)
            THROW(BadDataException, "Bad sizes on border");
    }
}

TextureBorder::~TextureBorder() = default;

math::real TextureBorder::Inset(Piece piece, bool width) const
{
    const TexturePtr texture = rendering::UsableTexture(m_pieces[piece]);
    if (!texture)
        return 0;
    return math::real(width ? texture->GetWidth() : texture->GetHeight());
}

math::real TextureBorder::GetLeft() const
{
    return Inset(LEFT, true);
}

math::real TextureBorder::GetRight() const
{
    return Inset(RIGHT, true);
}

math::real TextureBorder::GetTop() const
{
    return Inset(TOP, false);
}

math::real TextureBorder::GetBottom() const
{
    return Inset(BOTTOM, false);
}

void TextureBorder::Draw(math::real width, math::real height)
{
    PROFILE2_SECTION("TextureBorder::Draw");
    const rendering::KeepColor kept;
    Tint(kept, BackgroundColor());
    const math::real l = GetLeft(), r = GetRight(), t = GetTop(), b = GetBottom();
    const math::real w = width, h = height;

    // An edge repeats once per texel length of its own image; 1 where there is none to draw.
    const auto repeats = [this](Piece piece, math::real length, bool alongWidth) -> math::real
    {
        const TexturePtr texture = rendering::UsableTexture(m_pieces[piece]);
        if (!texture)
            return 1;
        return length / math::real(alongWidth ? texture->GetWidth() : texture->GetHeight());
    };
    struct Quad
    {
        Piece piece;
        math::real x, y, w, h, s, t;
    };
    const Quad quads[] = {
        {LEFT_TOP, -l, -t, l, t, 1, 1},   {TOP, 0, -t, w, t, repeats(TOP, w, true), 1},
        {RIGHT_TOP, w, -t, r, t, 1, 1},   {RIGHT, w, 0, r, h, 1, repeats(RIGHT, h, false)},
        {RIGHT_BOTTOM, w, h, r, b, 1, 1}, {BOTTOM, 0, h, w, b, repeats(BOTTOM, w, true), 1},
        {LEFT_BOTTOM, -l, h, l, b, 1, 1}, {LEFT, -l, 0, l, h, 1, repeats(LEFT, h, false)},
        {BODY, 0, 0, w, h, 1, 1}};

    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    for (const Quad& quad : quads)
    {
        const TexturePtr texture = rendering::UsableTexture(m_pieces[quad.piece]);
        if (!texture)
            continue;
        texture->Bind();
        renderer.DrawTexturedRect(quad.x, quad.y, quad.w, quad.h, quad.s, quad.t);
    }
}

FastTextureBorder::FastTextureBorder(const util::String& image)
    : m_inset(0),
      m_texture(rendering::TextureManager::GetInstance()->Load(image, BorderImageType(true, true)))
{
    m_inset = math::real(m_texture->Get()->GetWidth()) / 4;
}

FastTextureBorder::~FastTextureBorder() = default;

namespace
{

// The strip over the grid of x and y lines -m, 0, w, w + m, as (column, row): three rows of
// quads joined by degenerate triangles.
const unsigned char kStrip[28][2] = {
    {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, // top row
    {3, 1}, {0, 1}, {0, 1},                                         // join
    {0, 2}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2},         // middle row
    {3, 2}, {0, 2}, {0, 2},                                         // join
    {0, 3}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}};        // bottom row

// The image's quarter lines: its outer quarters become the band, the middle half the inside.
const math::real kQuarters[4] = {0, 0.25f, 0.75f, 1};

} // namespace

void FastTextureBorder::Draw(math::real width, math::real height)
{
    PROFILE2_SECTION("FastTextureBorder::Draw");
    const rendering::KeepColor kept;
    Tint(kept, BackgroundColor());
    const math::real m = m_inset;
    const math::real xs[4] = {-m, 0, width, width + m};
    const math::real ys[4] = {-m, 0, height, height + m};

    m_texture->Get()->Bind();
    rendering::GLFunctions& gl = GL();
    gl.Begin(GL_TRIANGLE_STRIP);
    for (const auto& [column, row] : kStrip)
    {
        // t grows downward with y, from the texture's first row at the top edge.
        gl.TexCoord2f(kQuarters[column], kQuarters[row]);
        gl.Vertex2f(xs[column], ys[row]);
    }
    gl.End();
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

} // namespace gui
