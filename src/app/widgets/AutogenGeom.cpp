#include "app/widgets/AutogenGeom.h"

#include "app/base/Shell.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Scene.h"
#include "app/tools/ToolEdit.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "geom/Poly.h"
#include "geom/PolyGen.h"
#include "geom/Simplify.h"
#include "math/Matrix3.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/TextureManager.h"
#include "script/ClassObject.h"
#include "script/ValueConversions.h"
#include "util/Assert.h"
#include "util/Profiler.h"

#include <cmath>

namespace app
{
namespace
{

// The trace's lattice, whatever the picture's size.
const int kLatticeSize = 128;

// One of the outline settings of "GUI", read at every call.
math::real Setting(const char* name)
{
    return script::ObjectToValue<float>(GetShell().GetGUIObject().FindValue(name));
}

rendering::ImageRGBA32Ptr CopyOf(const rendering::ImageRGBA32& image)
{
    return rendering::ImageRGBA32Ptr(new rendering::ImageRGBA32(image));
}

// The picture to trace: the texture's own, or a copy made opaque or freed of its background.
rendering::ImageRGBA32Ptr WorkingImage(const rendering::ImageRGBA32Ptr& image, math::real tolerance)
{
    rendering::ImageRGBA32Ptr work = image;
    // The texture's image is shared by every shape that shows it, so only a copy is changed.
    if (IsFullyTransparent(*work))
    {
        work = CopyOf(*image);
        for (rendering::ImageRGBA32::Pixel& p : work->GetPixels().GetData())
            p.w = 255;
    }
    if (!HasTransparentPixel(*work))
    {
        if (work == image)
            work = CopyOf(*image);
        rendering::RemoveBackground(*work, tolerance);
    }
    return work;
}

bool IsSmall(const math::Vec2List& contour, math::real minArea)
{
    return std::fabs(geom::SignedArea(contour)) < minArea;
}

// A removed element makes room for the last one of its list, which is examined in its place.
void DropSmallPieces(std::vector<geom::SurfaceList>& polygons, math::real minArea)
{
    for (size_t i = 0; i < polygons.size();)
    {
        geom::SurfaceList& polygon = polygons[i];
        if (polygon.empty() || IsSmall(polygon[0], minArea))
        {
            polygon = std::move(polygons.back());
            polygons.pop_back();
            continue;
        }
        for (size_t j = 1; j < polygon.size();)
        {
            if (IsSmall(polygon[j], minArea))
            {
                polygon[j] = std::move(polygon.back());
                polygon.pop_back();
            }
            else
                ++j;
        }
        ++i;
    }
}

void Shrink(std::vector<geom::SurfaceList>& polygons, math::real distance)
{
    util::ProfileScope scope("PolyGen::Shrink");
    for (geom::SurfaceList& polygon : polygons)
    {
        geom::SurfaceList shrunk;
        geom::OffsetSurfaces(shrunk, polygon, -distance);
        // Where the traced outline turns back within less than the distance, the moved
        // vertices cross over; the mesh would take the crossing as it is.
        geom::CutOffsetLoops(shrunk);
        polygon.swap(shrunk);
    }
}

void Simplify(std::vector<geom::SurfaceList>& polygons)
{
    util::ProfileScope scope("PolyGen::simplify");
    for (geom::SurfaceList& polygon : polygons)
    {
        geom::SurfaceList simplified;
        if (geom::SimplifySurfaces(simplified, polygon))
            polygon.swap(simplified);
    }
}

// The texture coordinates of the polygon mapped to the world; the mesh places the shape.
GeomEntityPtr MakePlacedPolygon(const geom::SurfaceList& polygon, const math::Mat3& toWorld)
{
    geom::SurfaceList outline;
    geom::SimplifySurfaces(outline, polygon);
    for (math::Vec2List& contour : outline)
        for (math::Vec2& point : contour)
            point = math::TransformPoint(toWorld, point);
    math::Vec2 offset;
    const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(outline, 0, &offset);
    return GeomEntityPtr(new PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
}

} // namespace

bool AutogenGeom(GeomEntityPtr geomEnt)
{
    CODE_ASSERT(geomEnt);
    const rendering::TexturePtr texture = rendering::UsableTexture(geomEnt->GetTexture());
    if (!texture)
        return false;
    const rendering::ImageRGBA32Ptr image =
        util::SharedPtrDynamicCast<rendering::ImageRGBA32>(texture->GetImage());
    if (!image)
        return false;

    const rendering::ImageRGBA32Ptr work = WorkingImage(image, Setting("geomGenTolerance"));
    std::vector<geom::SurfaceList> polygons;
    PolyGen(kLatticeSize, kLatticeSize, 0).Generate(*work, polygons);
    DropSmallPieces(polygons, Setting("geomGenMinArea"));
    if (polygons.empty())
        return false;
    Shrink(polygons, Setting("geomGenShrink"));
    Simplify(polygons);

    const math::Mat3 toWorld =
        geomEnt->GetWorldTransform() * math::Inverted(geomEnt->GetTextureMatrix());
    std::vector<GeomEntityPtr> replacements;
    replacements.reserve(polygons.size());
    for (const geom::SurfaceList& polygon : polygons)
        replacements.push_back(MakePlacedPolygon(polygon, toWorld));
    Scene::GetInstance()->ReplaceGeom(geomEnt, replacements);
    return true;
}

void AutogenGeoms(const std::vector<GeomEntityPtr>& entities)
{
    const SnapshotPtr before(new Snapshot());
    bool replaced = false;
    try
    {
        const Scene& scene = *Scene::GetInstance();
        for (const GeomEntityPtr& entity : entities)
            // A shape listed twice is gone after its first replacement.
            if (entity && scene.HasEntity(entity) && AutogenGeom(entity))
                replaced = true;
    }
    catch (...)
    {
        PutBack(*before);
        throw;
    }
    if (!replaced)
        return;
    Undoer::GetInstance()->PushSnapshot(before, "UndoAutogenGeom");
    GetShell().CloseMenus();
}

} // namespace app
