#pragma once

namespace app
{

class GeomEntity;

// The new entity's texture matrix takes the old one's placement in the world, so that the
// texture stays where it was when the shape is replaced.
void TransferTextureMapping(GeomEntity& target, const GeomEntity& source);

} // namespace app
