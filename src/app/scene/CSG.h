#pragma once

#include "app/scene/CrossingIndex.h"
#include "app/scene/CutPiece.h"
#include "geom/Poly.h"
#include "physics/mesh/PolygonMesh.h"
#include "util/HashSet_Closed.h"
#include "util/Pointee.h"
#include "util/String.h"

#include <cstdint>

#include <vector>

namespace app
{

class Entity;
using EntityPtr = util::SharedPtr<Entity>;
using EntitySet = util::HashSet_Closed<EntityPtr>;
class FiniteGeomEntity;
using FiniteGeomEntList = std::vector<util::SharedPtr<FiniteGeomEntity>>;
class Group;
using GroupPtr = util::SharedPtr<Group>;
class PolyEntity;
using PolyEntityPtr = util::SharedPtr<PolyEntity>;

// The results of a boolean operation, each a polygon with holes.
using Surfaces = std::vector<geom::SurfaceList>;

// The first crossing of the segment a->b with an edge of the contour, at t >= minT along the
// segment. Direction 0 takes only edges the segment enters (the solid lies left of every edge),
// 1 only those it leaves. Only proper crossings count; an edge ending at a or starting at b is
// passed over, as is the skipped edge (-1 for none). Ties keep the lower edge. t and u (along
// the edge) are clamped to [0, 1]; any output may be null.
bool FindFirstCrossing(bool closed, const math::Vec2List& contour, math::Vec2 a, math::Vec2 b,
                       math::real minT, math::real* tOut, math::real* uOut, int* edgeOut,
                       int direction, int skipEdge);

// The same over every contour of the list, each closed; the skipped edge applies to the
// skipped contour only. Ties keep the lower contour.
bool FindFirstSurfaceCrossing(const geom::SurfaceList& surfaces, math::Vec2 a, math::Vec2 b,
                              math::real minT, math::real* tOut, int* contourOut, int* edgeOut,
                              int direction, int skipContour, int skipEdge);

// The searches above on an indexed list, with the same results: contour of the index.
bool FindFirstCrossing(const CrossingIndex& index, int contour, math::Vec2 a, math::Vec2 b,
                       math::real minT, math::real* tOut, math::real* uOut, int* edgeOut,
                       int direction, int skipEdge);
bool FindFirstSurfaceCrossing(const CrossingIndex& index, math::Vec2 a, math::Vec2 b,
                              math::real minT, math::real* tOut, int* contourOut, int* edgeOut,
                              int direction, int skipContour, int skipEdge);

// Boolean operations on polygons with holes. Every contour must keep the solid on its left
// (outer contours counter-clockwise, holes clockwise, y up), and the results keep that rule.
// Each operation appends to its output and never clears it; an operation that throws leaves
// what it already appended.
class CSG
{
public:
    enum Operation : int
    {
        CUT = 1,
        INTERSECT = 2,
        DIFFERENCE = 3,
        UNION = 4
    };

    // A crossing of an edge of a with an edge of b: a's contour and b's, then a's edge and b's.
    struct CrossingKey
    {
        int32_t contour0, contour1, edge0, edge1;

        bool operator==(const CrossingKey& o) const
        {
            return contour0 == o.contour0 && contour1 == o.contour1 && edge0 == o.edge0 &&
                   edge1 == o.edge1;
        }
    };
    struct CrossingKeyHasher
    {
        uint32_t operator()(const CrossingKey& key) const;
    };
    // The crossings one union has passed.
    using CrossingSet = util::HashSet_Closed<CrossingKey, CrossingKeyHasher>;

    // True when a has changed; its replacement (possibly nothing) is in outPolys then.
    static bool Operate(Operation op, const geom::SurfaceList& a, const geom::SurfaceList& b,
                        Surfaces& outPolys);
    // a split along every contour of b; true when some contour cut it.
    static bool Cut(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    static bool Intersect(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    static bool Subtract_s_s(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    // False when the two neither cross nor contain one another (or one lies in a hole of the
    // other); nothing is appended then.
    static bool Union_s_s(const geom::SurfaceList& a, const geom::SurfaceList& b, Surfaces& out);
    // Every piece of a cut by the line, whatever its side.
    static bool CutWithLine(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                            Surfaces& out);

    // Afterwards side 0 marks the parts of a inside b and side 1 those outside.
    static bool Cut_s_s(const geom::SurfaceList& a, const geom::SurfaceList& b, CutPieceList& out);
    static bool Cut_s_v(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                        CutPieceList& out);
    static bool RecursiveCut(const geom::SurfaceList& a, const math::Vec2List& line, bool closed,
                             CutPieceList& out);
    // Drops the pieces below 1e-5 of the reference's area; the order of the rest changes.
    static void RemoveSmallPolygons(const geom::SurfaceList& reference, CutPieceList& pieces);

    // Appends one contour to result for every closed walk along the outside of both that starts
    // at a crossing where contour c of the side enters the other polygon; true when it crosses.
    static bool TraceSurface(const CrossingIndex& a, const CrossingIndex& b, int side, int c,
                             CrossingSet& visited, geom::SurfaceList& result);
    // Walks along contour contourA of a and contourB of b (side 0 and 1), switching to the other
    // at every crossing into it; true when the walk came back to a crossing it passed, or, from
    // a start at t 0 or less, to its start after switching.
    static bool TraceOutline(const CrossingIndex& a, const CrossingIndex& b, int contourA,
                             int contourB, int startSide, int startEdge, math::real startT,
                             int skipEdge, math::Vec2List& outline, CrossingSet& visited);

    // The operations on the scene's shapes, which are replaced by new polygon entities; each
    // returns whether the scene changed. Every shape of the group acts in turn as the tool on
    // the scene that the ones before it left, never on the group itself.
    static bool OperateWithGroup(Operation op, GroupPtr group);
    // The tool, jittered a little so that its edges never lie exactly on a shape's, acts on
    // the shapes it meets (the selected ones when it meets any), those of leave aside.
    static bool OperateOnScene(Operation op, const geom::SurfaceList& tool, const EntitySet& leave);
    // Every target is built and checked before the first one is replaced, so a failure throws
    // with the scene as it was. newEntities, when given, receives the entities added.
    static bool OperateOnGeoms(Operation op, const geom::SurfaceList& tool,
                               const FiniteGeomEntList& targets,
                               std::vector<PolyEntityPtr>* newEntities,
                               physics::PolygonMesh::Flags flags);
    // The tool and every target it reaches, directly or through another, become one polygon
    // entity, which newEntity receives when given.
    static bool Operate_Union(const geom::SurfaceList& tool, const FiniteGeomEntList& targets,
                              PolyEntityPtr* newEntity, physics::PolygonMesh::Flags flags);
    // A polygon standing where the world outline lies.
    static physics::PolygonPtr MakePolygon(geom::SurfaceList surfaces,
                                           physics::PolygonMesh::Flags flags);
    // The shared mesh of the outline, which becomes its simplified copy where that keeps
    // three points in every contour. offset, when given, receives the shift from the mesh's
    // coordinates to the outline's.
    static physics::PolygonMeshPtr MakeSimplifiedMesh(geom::SurfaceList& surfaces,
                                                      physics::PolygonMesh::Flags flags,
                                                      math::Vec2* offset = nullptr);

    // Throws BadCoderException with the message when ok is false.
    static void Fail(bool ok, const util::String& message);

    // The crossing search as the cutter asks it: inside false looks for entering crossings.
    static bool FindNearestCrossing(const geom::SurfaceList& surfaces, math::Vec2 p, math::Vec2 q,
                                    math::real tmin, math::real* t, int* contour, int* edge,
                                    bool inside, int skipContour, int skipEdge)
    {
        return FindFirstSurfaceCrossing(surfaces, p, q, tmin, t, contour, edge, inside ? 1 : 0,
                                        skipContour, skipEdge);
    }
};

} // namespace app
