#pragma once

#include "app/entities/Entity.h"
#include "app/scene/LayerFilter.h"
#include "geom/Poly.h"
#include "math/Mat2D.h"
#include "math/Matrix3.h"
#include "math/Vector3.h"
#include "physics/body/Geom.h"
#include "script/TypedAttributes.h"
#include "util/CallbackSet.h"
#include "util/Singleton.h"

#include <functional>
#include <vector>

namespace app
{

class Camera;
class FiniteGeomEntity;
class GeomEntity;
using GeomEntityPtr = util::SharedPtr<GeomEntity>;
class Group;
using GroupPtr = util::SharedPtr<Group>;
using GroupSet = util::HashSet_Closed<GroupPtr>;
class PolyEntity;
using PolyEntityPtr = util::SharedPtr<PolyEntity>;
// What the searches for shapes met by a line, a surface or another shape append to.
using FiniteGeomEntList = std::vector<util::SharedPtr<FiniteGeomEntity>>;
using ParticleSet = util::HashSet_Closed<physics::ParticlePtr>;
// The geometry of each replaced entity to the geometry of its replacement.
using GeomMap = util::HashMap_Closed<physics::GeomPtr, physics::GeomPtr>;

// Which entities the finite-geometry searches consider.
enum SearchMode
{
    SEARCH_SELECTED = 0,
    SEARCH_UNSELECTED = 1,
    // The selected ones; every entity when that finds none.
    SEARCH_SELECTED_ELSE_ALL = 2,
    SEARCH_ALL = 3,
};

// The kinds of entity that the selection menu selects all of, each by its own test.
enum class SelectableKind
{
    Polygons,
    Hinges,
    Planes,
    Circles,
    Springs,
    Tracers,
    FixJoints,
    LaserPens,
    Boxes,
    ChainMembers,
};

// Whether the entity passes the kind's test: its class, or for chains its chain reference.
bool IsOfKind(const EntityPtr& entity, SelectableKind kind);

// The names of the groups with a role: the selection, the group the camera follows and the
// group that turns gravity.
extern const char* const kSelectedGroup;
extern const char* const kTrackedGroup;
extern const char* const kGravityGroup;
// The picking queries look between minus and plus this depth unless told otherwise.
extern const math::real kUnboundedDepth;

// The distance term of the four killer planes around every empty scene.
math::real GetDefaultPlaneDistance();
// A killer plane entity at the default distance, whatever its normal.
bool IsDefaultPlane(const EntityPtr& entity);
// The order of SortByZDepth.
bool CompareZDepth(const EntityPtr& a, const EntityPtr& b);
// How close to a point a water particle must lie to be picked there.
math::real GetWaterPickRadius();
// Whether the entity's outline in the world and the surface meet: a vertex of either lies
// strictly inside the other, or an edge of one crosses an edge of the other.
bool IntersectsFiniteGeom(const geom::SurfaceList& surfaces, const FiniteGeomEntity& entity);

// "Scene": the one scene. It holds every entity in drawing order, the registered groups
// with the selection among them, the gravity group, the collision-layer filter and the
// camera, and updates and flushes them once per frame.
class Scene : public script::Reflected, public util::Singleton<Scene>
{
public:
    // Starts cleared: four default planes and the empty selection.
    Scene();
    // Releases the members in the reverse of their order here.
    ~Scene() override;

    // Runs the clear listeners (the tools cancel the active tool's work), drops the edits in
    // progress, empties the scene, the simulation, the file information and the windows
    // bound to groups, and adds the default planes.
    void ClearScene();
    // A listener every clear runs first, in the order they joined.
    void JoinClear(std::function<void()> listener);
    // A clear, then the scene's settings back to their defaults and the simulation paused;
    // the archive's extra files go.
    void ResetScene();
    // "Clear" and "New": a clear and a reset, each one undoable step.
    void Clear();
    void New();
    // "Open": the scene loaded as the current file.
    void Open(const util::String& name);
    // "SaveAs": the scene written as the current file; refused in scene code.
    void SaveAs(const util::String& name);
    // "title" becomes the file's display name.
    void SetFileName(const util::String& fileName);
    // The window caption: the program's full name, and " - " and the title when there is one.
    void OnTitleChanged();
    // Attaches a killer, immortal plane of that equation to the world body and adds its
    // entity, unless an equal default plane is there.
    void AddDefaultPlane(const math::Vec3& equation);

    // Places the entity by depth and puts it into the simulation. Nothing for null, for an
    // entity already here and for a default plane that a killer plane of the same equation
    // already stands for; an entity that fails to join the simulation is taken out again.
    void AddEntity(EntityPtr entity);
    // The others keep their order and depths; groups keep the entity until the next flush.
    void RemoveEntity(EntityPtr entity);
    // Last to first; touches nothing else.
    void RemoveAllEntities();
    // False for null.
    bool HasEntity(const EntityPtr& entity) const;
    // Stable; depths are not changed.
    void SortByZDepth();
    // Every entity's depth becomes its index in the list.
    void NormalizeZDepths();
    // Exact and case-sensitive; null for none.
    GroupPtr FindGroupByName(const util::String& name) const;

    // Registers the group; nothing when it is registered already. A group named "selected"
    // becomes the selection's contents instead while the selection is registered; one named
    // "tracked" is followed by the camera and one named "gravityGroup" turns gravity, each
    // registered by its role unless the role drops it.
    void AddGroup(GroupPtr group);
    // The registered group of that name, made and registered when there is none.
    GroupPtr GetGroup(const util::String& name);
    // Never the selection; nothing for a group that is not registered.
    void RemoveGroup(GroupPtr group);
    // The registered user groups other than the selection, copied: a walk over them may
    // register or remove groups.
    std::vector<GroupPtr> GetOtherUserGroups() const;
    // Null clears it. The group is named "gravityGroup"; a "gravityRotationOffset" that is not
    // set starts at minus the group's angle, so that gravity does not jump, and a group
    // without an angle is not taken.
    void SetGravityGroup(GroupPtr group);
    const GroupPtr& GetGravityGroup() const { return m_gravityGroup; }
    // The selection holds exactly the group's entities and particles.
    void Select(GroupPtr group);

    // Once per frame: gravity, the entity updates, the removal of the dead, the flush and the
    // selection's subscribers.
    void Update(math::real timeStep);
    // Gravity points down, turned by "gravityAngleOffset" of "Sim" and, with a gravity group,
    // by the group's angle and "gravityRotationOffset".
    void UpdateGravity();
    // Trims every group to what still exists and unregisters the emptied ones.
    void Flush();
    // The selection group changed; its subscribers hear of it once, at the next update.
    void MarkSelectionChanged() { m_selectionChanged = true; }
    // Whether the collision-layer filter shows the entity; true for null.
    bool PassesFilter(const EntityPtr& entity) const;
    // Every joint puts its physics joint back when the simulation lost it.
    void RestoreJoints();
    // The shapes of the live geometry entities and the world geometry.
    physics::GeomSet GetWorldGeoms() const;

    // The entities under the point whose depth lies strictly between zMin and zMax, topmost
    // first; with selectedFirst the selected ones come before the rest.
    EntityList GetEntitiesAt(const math::Vec2& point, math::real zMin, math::real zMax,
                             bool selectedFirst) const;
    EntityList GetEntitiesAtPoint(const math::Vec2& point, math::real zMax,
                                  bool selectedFirst) const;
    // Null for none.
    EntityPtr GetEntityAt(const math::Vec2& point, bool selectedFirst) const;
    // The shapes of the geometry entities under the point, selected ones first; the world
    // geometry last when zMin is minus infinity.
    physics::GeomList FindGeomsAt(const math::Vec2& point, math::real zMin, math::real zMax) const;
    // Always ends with the world geometry.
    physics::GeomList GetGeomsAt(const math::Vec2& point, math::real zMax) const;
    // Never null: the world geometry over empty background.
    physics::GeomPtr GetGeomAt(const math::Vec2& point, math::real zMax) const;
    physics::GeomPtr GetGeomUnderMouse() const;
    // The first particle in the simulation's order strictly within the pick radius, not the
    // nearest; null for none.
    physics::ParticlePtr FindWaterParticleAt(const math::Vec2& point) const;
    bool IsWaterAt(const math::Vec2& point) const;
    // Every particle linked to the one at the point through neighbours, however far.
    ParticleSet GetWaterAt(const math::Vec2& point) const;

    // How a pick joins the selection, by the modifiers held now: replace, or a selection
    // that is empty, or no modifier, makes or extends it; Shift takes the pick out, Ctrl adds
    // it and Ctrl with Shift toggles every member of it.
    void UpdateSelection(GroupPtr picked, bool replace);
    // A new nameless group: the topmost entity at the point, with its chain neighbours and
    // the user groups that hold it unless Alt is held; else, with includeWater, the water
    // linked to the particle there.
    GroupPtr GetClickGroup(const math::Vec2& point, bool includeWater) const;
    // Whether something is selected after the click's pick joined the selection.
    bool SelectAt(const math::Vec2& point, bool replace);
    // Any entity at the point, or selected water.
    bool IsSelectionAt(const math::Vec2& point) const;
    // A selected particle strictly within the pick radius.
    bool IsSelectedWaterAt(const math::Vec2& point) const;
    // The filtered entities wholly inside the shape and the particles it contains join the
    // selection as a pick; false, leaving the selection alone, when there are none.
    bool GetEntitiesInside(const physics::Geom& shape);
    // The selection becomes the entities of the set that are of the kind and still in the
    // scene: one notification for the clear, one for each entity added.
    void SelectByKind(const EntitySet& entities, SelectableKind kind);

    // The searches append finite geometry entities, in list order, that pass the layer filter
    // and the search mode, and return how many they appended.
    // Shapes the polyline crosses, lies inside or encloses.
    int FindGeomsCrossingLine(const math::Vec2List& polyline, FiniteGeomEntList& out,
                              int mode) const;
    // Shapes the surface meets.
    int FindIntersectingFiniteGeoms(const geom::SurfaceList& surface, FiniteGeomEntList& out,
                                    int mode, const EntitySet& exclude) const;
    // Shapes that overlap the geometry by more than a sliver, the geometry's own entity aside.
    int FindFiniteGeomsTouching(physics::GeomPtr geom, FiniteGeomEntList& out, int mode) const;
    int FindTouchingFiniteGeoms(physics::GeomPtr geom, FiniteGeomEntList& out, int mode) const
    {
        return FindFiniteGeomsTouching(geom, out, mode);
    }
    // Geometry replacement: the new entities, not yet in the scene, take the old entity's
    // depth, properties, groups, motion, joints and hooks; its body is split into islands.
    void ReplaceGeom(GeomEntityPtr old, const std::vector<GeomEntityPtr>& replacements);
    // The union: the new entity, not yet in the scene, takes the old ones' mean depth, the
    // largest one's properties, their weighted motion, groups, joints and hooks, and one body
    // with whatever was welded to any of them.
    void ReplaceGeoms(const std::vector<GeomEntityPtr>& olds, PolyEntityPtr replacement);

    // Every geometry entity of the group is replaced by a copy scaled by the diagonal of m
    // and placed by m; bodies, groups, chain links, texture placement, joints and hooks
    // follow, and the group's water moves by m. The maps name each replacement; the exact
    // identity changes nothing, not even the maps. A singular or non-finite matrix is refused
    // before anything changes.
    void ScaleTransform(GroupPtr group, math::Mat3 m, EntityMap& entityMap, GeomMap& geomMap);
    void ScaleGroup(GroupPtr group, const math::Mat3& m);
    // Reflects the group across its longer axis, or, for a squarish group, about its weighted
    // centre along its one plane or the vertical; one undo step "UndoMirror".
    void Mirror(GroupPtr group);

    // A copy of the group's shapes, joints, hooks, bodies, chains, groups and water, each copy
    // drawn directly above its source; the maps name each copy. Without add nothing enters
    // the scene or the simulation: copies of world shapes get a static body of their own and
    // copied joints are not connected.
    GroupPtr CreateClone(GroupPtr source, bool add, EntityMap& entityMap, GeomMap& geomMap);
    // The clone moved by the offset; a moved copy touching another part of its source's body
    // is glued into that body.
    GroupPtr FindCloneIntersections(GroupPtr source, bool add, math::real dx, math::real dy);

    // In the world body and held by no fixed joint.
    bool IsGluedToWorld(physics::GeomPtr geom) const;
    // Of the entities with finite boxes, with the water unless it would more than double the
    // area; the empty box for an empty scene.
    math::BoundingBox2 CalcAABB() const;
    // Shows the scene's box, or resets the camera when there is none.
    void FitCamera();

    // The group and every shape glued into the bodies of its shapes, the world body aside.
    GroupPtr GetMoveGroup(GroupPtr group) const;
    // The others keep their order; every depth becomes its index.
    void SendToBack(GroupPtr group);
    void BringToFront(GroupPtr group);
    // With withMoveGroup the caller's handle is replaced by the move group, which then moves.
    void TransformGroup(GroupPtr& group, const math::TMat2D<float>& transform, bool withMoveGroup);
    // "MoveToOrigo": the scene's box centred on the origin, the view following unless the
    // camera tracks a group.
    void MoveToOrigo();
    // Joints and other entities leave before the shapes they may hold, then the particles.
    void EraseGroup(GroupPtr group);

    Camera& GetCamera() const { return *m_camera; }
    // The camera follows the group; null follows nothing.
    void TrackGroup(GroupPtr group);

    script::AttribHandle<math::real> m_gravityRotationOffset;
    script::AttribHandle<util::String> m_title;
    script::AttribHandle<util::String> m_author;
    script::AttribHandle<util::String> m_description;
    // "my": the scripts' own values, a new empty object after every clear.
    script::ReflectedPtr m_userObject;
    // The drawing order: first drawn furthest back. Depths never decrease along it.
    EntityList m_entityList;
    // The same entities.
    EntitySet m_entitySet;
    GroupSet m_groups;
    // "selected": made once and never replaced, registered after every clear.
    GroupPtr m_selection;
    util::SharedPtr<Camera> m_camera;
    LayerFilter m_filter;
    // Called at the end of the update after the selection changed.
    util::CallbackSet m_selectionChangedCallbacks;
    bool m_selectionChanged;
    GroupPtr m_gravityGroup;
    std::vector<std::function<void()>> m_clearListeners;

private:
    bool IsDuplicatePlane(const EntityPtr& plane) const;
    void RefuseDuplicatePlane(const EntityPtr& plane) const;
    void PlaceByDepth();
    void TakeBackFailedEntity(const EntityPtr& entity, bool wasNew);
    void EraseFromList(const EntityPtr& entity);
    void TakeOutOfSimulation(const EntityPtr& entity);
    void RemoveEveryEntity();
    void EmptyGroups();
    void PublishUserObject();
    void CloseGroupWindows();
    void ResetSettings();
    void UpdateEntities(math::real timeStep, EntitySet& dead);
    void RemoveDead(const EntitySet& dead);
    void ResetGravityRotationOffset();
    void CallSelectionCallbacks();
    bool IsConsidered(const EntityPtr& entity, int mode) const;
    // The finite shape of an entity that the filter, the mode and the box let through.
    FiniteGeomEntity* Candidate(const EntityPtr& entity, int mode,
                                const math::BoundingBox2& box) const;
    int CrossingLine(const math::Vec2List& polyline, FiniteGeomEntList& out, int mode) const;
    int IntersectingSurface(const geom::SurfaceList& surface, FiniteGeomEntList& out, int mode,
                            const EntitySet& exclude) const;
    int TouchingGeom(const physics::GeomPtr& geom, const math::BoundingBox2& box,
                     FiniteGeomEntList& out, int mode) const;
    void ReorderGroup(const GroupPtr& group, bool toFront);
    void RemoveEntities(const EntitySet& doomed, const char* where);
    // Takes the pick's entities, then its particles, out of the selection one at a time.
    void Deselect(const Group& picked);
    void AddGroupsHolding(const EntityPtr& entity, Group& picked) const;
    void ReplaceScaled(GeomEntity& old, const GeomEntityPtr& replacement, const GroupPtr& group,
                       const math::Mat3& m);
    void ScaleJointsAndHooks(const GroupPtr& group, const math::Mat3& m, const GeomMap& geomMap);
};

} // namespace app
