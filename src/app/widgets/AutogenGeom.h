#pragma once

#include "rendering/ImageBackground.h"
#include "util/Pointee.h"

#include <vector>

namespace app
{

class GeomEntity;
using GeomEntityPtr = util::SharedPtr<GeomEntity>;

using rendering::HasTransparentPixel;
using rendering::IsFullyTransparent;

// Replaces a textured shape by one polygon per opaque region of its picture (alpha 253 and
// above on a lattice of 128 x 128 samples), each where the texture draws that region, through
// the scene's geometry replacement. A picture without transparent pixels first loses its
// background (see RemoveBackground); a fully transparent one counts as opaque. Pieces smaller
// than "geomGenMinArea" go, the outlines move "geomGenShrink" inwards. The texture's own image
// is never changed. False, changing nothing, without a usable texture, for an image that is not
// RGBA, or when no piece is left. Throws, before anything changed, for a singular
// "textureMatrix" and for outlines the polygon mesh refuses.
bool AutogenGeom(GeomEntityPtr geomEnt);

// AutogenGeom on every listed shape that the scene holds; one undo step "UndoAutogenGeom" and
// the menus closed when any was replaced, else nothing at all. A failure puts the scene back as
// it was and passes the error on.
void AutogenGeoms(const std::vector<GeomEntityPtr>& entities);

} // namespace app
