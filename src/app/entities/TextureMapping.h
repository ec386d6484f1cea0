#pragma once

namespace app
{

class GeomEntity;

// The new entity's texture matrix takes the old one's placement in the world, so that the
// texture stays where it was when the shape is replaced.
void AlignTextureMatrix(GeomEntity& target, const GeomEntity& source);
// The same carry-over under the name the replacement uses.
void TransferTextureMapping(GeomEntity& target, const GeomEntity& source);

} // namespace app
