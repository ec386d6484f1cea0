#pragma once

#include "app/entities/Entity.h"
#include "app/scene/Group.h"
#include "math/Vector4.h"
#include "rendering/TextureManager.h"

// Small steps the scene drawer's passes share; only the drawer's own sources include this.
namespace app
{
namespace scene_drawing
{

// Whether the group holds the entity.
bool Contains(const GroupPtr& group, const EntityPtr& entity);

// The renderer's current colour, which the immediate-mode drawing uses.
void SetColor(const math::Vec4& color);

// The screen texture, made anew when the viewport has outgrown it; also gives the viewport's size.
rendering::TexturePtr ScreenTextureFor(const rendering::TextureProxy& handle, int& width,
                                       int& height);

// The viewport's part of a screen texture over the area of w x h GUI units, upright.
void DrawScreenQuad(const rendering::Texture& texture, int vw, int vh, math::real w, math::real h);

// The frame buffer's viewport copied into the screen texture, as far as it fits.
void CopyViewport(const rendering::TextureProxy& handle);

} // namespace scene_drawing
} // namespace app
