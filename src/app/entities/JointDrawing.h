#pragma once

#include "math/Vector4.h"
#include "rendering/TextureManager.h"

namespace physics
{
class Geom;
}

namespace app
{

class Entity;
struct EntityDrawInfo;

// The joints' pictures: the fixed joint's marker and the selection ring that every joint
// draws around itself, loaded on first use and kept until exit.
extern rendering::TextureProxy s_fixJointTexture;
extern rendering::TextureProxy s_ringTexture;

// The hinge's pictures, loaded together on the first draw of a hinge.
enum HingeImage
{
    kHingeMotor,
    kHingeMotorCW,
    kHingeMotorCCW,
    kHingeMotorBrake,
    kHingeInner,
    kHingeBackground,
    kHingeBalls,
    kHingeImageCount
};

extern rendering::TextureProxy s_hingeTextures[kHingeImageCount];

// The handle of a joint picture of the data textures, loaded into the given one the first time:
// mipmapped and linear throughout, clamped at the edges unless it repeats.
const rendering::TextureProxy& JointTexture(rendering::TextureProxy& handle, const char* name,
                                            bool repeat = false);
// The ring, which repeats.
const rendering::TextureProxy& RingTexture();

const rendering::TextureProxy& HingeTexture(HingeImage image);

// A textured square of the given side centred on the origin, texture (0, 0) at its corner of
// smallest x and y. A missing image draws the texture manager's default texture. Enables
// texturing: the caller restores it.
void DrawJointSquare(const rendering::TextureProxy& texture, math::real side);

// Turns the modelview counter-clockwise by the angle about the origin.
void RotateModelview(math::real angle);

// The selection ring's colour: the border colour while the joint is selected or under the
// pointer, else clear.
math::Vec4 RingColor(const EntityDrawInfo& info, const Entity& joint);

// The colour a joint takes from the shape it lies on: the sky's for the world geometry, else
// the shape's, with the given alpha.
math::Vec4 ColorBeneath(const physics::Geom& geom, float alpha);

} // namespace app
