#pragma once

#include "gui/FontFormater.h"
#include "math/Vector2.h"
#include "physics/Forward.h"
#include "rendering/TextureManager.h"
#include "util/VectorPOD.h"

#include <vector>

namespace app
{

// The time a velocity line covers: five simulation steps.
math::real GetVelocityLineTime();

// The scale bar's length: the longest power of ten of world units within ten screen
// centimetres, given one centimetre in world units.
math::real GetScaleBarLength(math::real centimetre);
// Its label, in metres.
util::String GetScaleBarLabel(math::real length);

// One contact of a body pair as its force arrows show it, seen from the pair's first body.
struct ContactInfo
{
    math::Vec2 point;
    math::Vec2 normal;
    math::Vec2 tangent;
    math::Vec2 force;
    math::real friction;
};

using ContactInfoList = util::VectorPOD<ContactInfo>;

// How the caller wants its arrows drawn. The texture holds the shaft up to v = 0.46 and the
// head above it, u across the arrow.
struct ArrowStyle
{
    explicit ArrowStyle(const gui::TextStyle& text_) : text(text_) {}

    // Shorter arrows (in squared world units) are left out.
    math::real minSquaredLength = 0;
    // World units per unit of the drawn vector.
    math::real scale = 1;
    rendering::TextureProxy texture;
    // Its size follows the arrow's length.
    gui::TextStyle text;
    bool drawName = false;
    bool drawValue = false;
};

// Records of one pair closer than the distance with equal friction become one, at the point
// between them weighted by force, with the summed force.
void CombineContacts(ContactInfoList& contacts, math::real distance);

// The arrow's label: the name, the value with its unit, or both, as the style's flags say.
util::String GetArrowLabel(const ArrowStyle& style, const math::Vec2& vector,
                           const util::String& name, const util::String& unit);
// One arrow from the origin along the vector (in force units) with its label, unless it is
// shorter than the style's minimum.
void DrawArrow(const ArrowStyle& style, const math::Vec2& origin, const math::Vec2& vector,
               const util::String& name, const util::String& unit);
// The arrow's body from start to tip, with the bound texture: the shaft, then the head.
void DrawArrowStrip(const math::Vec2& start, const math::Vec2& tip);

// The shapes' summed attraction at the point; none inside a shape or within the radius of a
// plane.
math::Vec2 SumAttractionForces(const std::vector<physics::GeomPtr>& geoms, const math::Vec2& point,
                               math::real radius);

} // namespace app
