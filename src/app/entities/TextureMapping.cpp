/*
 * Rewrites the target's texture matrix from the world placement of both shapes, leaving the
 * source's matrix alone.
 */
#include "app/entities/TextureMapping.h"

#include "app/entities/GeomEntity.h"
#include "math/Matrix3.h"

namespace app
{

// Texture coordinates of a world point: old matrix × old world-to-shape × new shape-to-world.
void AlignTextureMatrix(GeomEntity& target, const GeomEntity& source)
{
    const physics::GeomPtr& sourceGeom = source.GetGeom();
    const physics::GeomPtr& targetGeom = target.GetGeom();
    // Both transforms are refreshed before they are read; a stale one would shift the texture by
    // the movement it missed.
    sourceGeom->UpdateTransform();
    targetGeom->UpdateTransform();
    target.SetTextureMatrix(source.GetTextureMatrix() *
                            math::ToMat3(sourceGeom->GetWorldTransformInv()) *
                            math::ToMat3(targetGeom->GetWorldTransform()));
}

void TransferTextureMapping(GeomEntity& target, const GeomEntity& source)
{
    AlignTextureMatrix(target, source);
}

} // namespace app
