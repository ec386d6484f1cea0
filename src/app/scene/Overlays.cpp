/*
 * Works out and draws what the scene shows on top of its entities: scale bar, contact records,
 * arrows and attraction sums. DrawArrow scales the vector, drops short arrows, binds the texture
 * for DrawArrowStrip, then unbinds it and writes the text from GetArrowLabel. The functions keep
 * no state between calls, but the strip relies on the colour and texture its caller has set.
 */
#include <GL/gl.h>

#include "app/scene/Overlays.h"

#include "physics/Simulation.h"
#include "physics/body/Geom.h"
#include "physics/body/Plane.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"
#include "util/LexCast.h"

#include <cmath>

namespace app
{

using math::real;
using math::Vec2;

namespace
{

// The shaft's share of the texture, and of the arrow's length the head's.
const real kNeck = 0.46f;
const real kHeadLength = 0.4f;
const real kHalfWidth = 0.2f;

} // namespace

real GetVelocityLineTime()
{
    return physics::Simulation::GetInstance()->m_timeDelta.Get() * 5;
}

real GetScaleBarLength(real centimetre)
{
    // The floor of the logarithm rounds down to a power of ten: 0.03 gives 0.3, whose logarithm of
    // about -0.52 floors to -1, so the bar is 0.1 long. The centimetre must be positive.
    return std::pow(real(10), std::floor(std::log10(10 * centimetre)));
}

util::String GetScaleBarLabel(real length)
{
    return util::ToString(float(length), 3) + " m";
}

// The merged record takes the place of the first; the last record fills the second's place
// and is looked at next.
void CombineContacts(ContactInfoList& contacts, real distance)
{
    const real d2 = distance * distance;
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        size_t j = i + 1;
        while (j < contacts.size())
        {
            ContactInfo& a = contacts[i];
            const ContactInfo& b = contacts[j];
            // The second record's share of the force: lengths 3 and 1 give 0.25, a quarter of the
            // way from a to b. Two zero forces give NaN, which the finite test below keeps from
            // merging.
            const real w = b.force.Length() / (a.force.Length() + b.force.Length());
            if ((b.point - a.point).SqrLength() >= d2 || a.friction != b.friction ||
                !std::isfinite(w))
            {
                ++j;
                continue;
            }
            // Later records are measured from this moved point, so the outcome can depend on the
            // list's order.
            a.point = a.point * (1 - w) + b.point * w;
            Vec2 normal = a.normal * (1 - w) + b.normal * w;
            const real length = normal.Length();
            // Opposite normals of equal weight cancel; the normal and tangent then become zero
            // instead of dividing by almost nothing.
            normal = length < 1e-7f ? Vec2(0, 0) : normal / length;
            a.normal = normal;
            a.tangent = Vec2(-normal.y, normal.x);
            a.force = a.force + b.force;
            contacts[j] = contacts.back();
            contacts.pop_back();
        }
    }
}

util::String GetArrowLabel(const ArrowStyle& style, const Vec2& vector, const util::String& name,
                           const util::String& unit)
{
    if (!style.drawValue)
        return style.drawName ? name : util::String();
    // The length is that of the vector before scaling, so the label does not change with the
    // style's scale.
    const util::String value = util::ToString(float(vector.Length()), 2) + " " + unit;
    return style.drawName ? name + " = " + value : value;
}

void DrawArrow(const ArrowStyle& style, const Vec2& origin, const Vec2& vector,
               const util::String& name, const util::String& unit)
{
    const Vec2 tip = origin + vector * style.scale;
    // Squared length as drawn, after scaling: a minimum of 4 drops arrows shorter than 2.
    const real q = (tip - origin).SqrLength();
    if (q < style.minSquaredLength)
        return;
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const rendering::KeepColor color;
    renderer.SetColor(math::Vec4(1, 1, 1, 0.65f));
    if (const rendering::TexturePtr texture = rendering::UsableTexture(style.texture))
        texture->Bind();
    DrawArrowStrip(origin, tip);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
    const util::String label = GetArrowLabel(style, vector, name, unit);
    if (label.empty())
        return;
    renderer.SetColor(math::Vec4(1, 1, 1, 0.95f));
    // Glyphs are a fifth of the drawn length: q = 25 gives a size of 1, and the text is placed
    // that far from the tip in y.
    const real a = 0.2f * std::sqrt(q);
    gui::TextStyle text = style.text;
    text.glyphWidth = a;
    text.glyphHeight = -a;
    gui::FontFormater::DrawString(text, Vec2(tip.x, tip.y + a), label, 0);
}

void DrawArrowStrip(const Vec2& start, const Vec2& tip)
{
    const real l = (tip - start).Length();
    Vec2 d(0, 0), o(0, 0);
    // A shorter arrow has no usable direction; d and o stay zero, which avoids the division and
    // collapses the strip's width.
    if (l >= 1e-7f)
    {
        d = (tip - start) / l;
        o = Vec2(-d.y, d.x) * (kHalfWidth * l);
    }
    // With l = 10 the neck lies 1.84 before the tip, and the strip is 4 wide.
    const Vec2 neck = tip - d * (kHeadLength * l * kNeck);
    rendering::GLFunctions& gl = rendering::GL();
    gl.Begin(GL_TRIANGLE_STRIP);
    const struct
    {
        real u, v;
        Vec2 p;
    } vertices[] = {
        {0, 0, start + o},    {1, 0, start - o}, {0, kNeck, neck + o},
        {1, kNeck, neck - o}, {0, 1, tip + o},   {1, 1, tip - o},
    };
    for (const auto& vertex : vertices)
    {
        gl.TexCoord2f(vertex.u, vertex.v);
        gl.Vertex2f(vertex.p.x, vertex.p.y);
    }
    gl.End();
}

Vec2 SumAttractionForces(const std::vector<physics::GeomPtr>& geoms, const Vec2& point, real radius)
{
    Vec2 sum(0, 0);
    for (const physics::GeomPtr& geom : geoms)
    {
        const bool isPlane = dynamic_cast<const physics::Plane*>(geom.Get()) != nullptr;
        // One such shape discards what was summed so far. Distance is asked of planes only; other
        // shapes block just from inside.
        if ((isPlane && geom->Distance(point) < radius) || geom->IsInside(point))
            return Vec2(0, 0);
        sum += geom->AttractionForce(point);
    }
    return sum;
}

} // namespace app
