#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"

#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/base/Meta.h"
#include "app/base/Shell.h"
#include "app/entities/JointEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "core/Subsystem.h"
#include "logging/Log.h"
#include "physics/RemovalBatch.h"
#include "physics/Simulation.h"
#include "physics/body/WorldGeom.h"
#include "physics/water/SPH.h"
#include "script/SceneCode.h"
#include "util/Callback.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace app
{

const char* const kSelectedGroup = "selected";
const char* const kTrackedGroup = "tracked";
const char* const kGravityGroup = "gravityGroup";
const math::real kUnboundedDepth = math::REAL_INFINITY;

namespace
{

// The places the per-frame reports name, whichever helper reports.
const char* const kUpdateSignature = "void app::Scene::Update(math::real)";
const char* const kRemoveEntitySignature = "void app::Scene::RemoveEntity(app::EntityPtr)";

const math::real kHalfPi = 1.5707964f;

const math::Vec4 kDefaultPlaneColor(0.1f, 0.1f, 0.1f, 1.0f);

// The entity's killer setting is its shape's flag.
bool IsKillerPlane(const PlaneEntity& plane)
{
    return plane.GetGeom()->IsKiller();
}

bool SameEquation(const math::Vec3& a, const math::Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A copy to walk while the groups' change callbacks may register or unregister groups.
std::vector<GroupPtr> ListOf(const GroupSet& groups)
{
    std::vector<GroupPtr> list;
    list.reserve(groups.size());
    for (const GroupPtr& group : groups)
        list.push_back(group);
    return list;
}

// A null handle throws the shared pointer's error before anything changes.
Group& Checked(const GroupPtr& group)
{
    return *group;
}

} // namespace

math::real GetDefaultPlaneDistance()
{
    return 1000;
}

bool IsDefaultPlane(const EntityPtr& entity)
{
    const PlaneEntity* plane = dynamic_cast<const PlaneEntity*>(entity.Get());
    return plane && IsKillerPlane(*plane) &&
           plane->GetPlane()->GetEquation().z == GetDefaultPlaneDistance();
}

bool CompareZDepth(const EntityPtr& a, const EntityPtr& b)
{
    return a->GetZDepth() < b->GetZDepth();
}

math::real GetWaterPickRadius()
{
    return physics::SPH::GetInstance()->m_radius.Get() * math::real(2.2);
}

// ---- construction and clearing ----

namespace
{

// Some 6 kB a box in the scene, its undo snapshots and the drawing: 2 GB at most.
const unsigned kDefaultMaxEntities = 300000;

} // namespace

Scene::Scene()
    : Reflected("unnamed", util::WeakPtr<script::ClassObject>()),
      m_gravityRotationOffset(script::CreateAttrib(this, "gravityRotationOffset", math::NaN())),
      m_title(script::CreateAttrib(this, "title", util::String())),
      m_author(script::CreateAttrib(this, "author", util::String())),
      m_description(script::CreateAttrib(this, "description", util::String())),
      m_camera(new Camera), m_selectionChanged(false)
{
    SetReflectedName("Scene");
    // The most entities a load reads; what a scene sets it to does not count (a setting of
    // the user's, read where the scene is read).
    script::CreateAttrib(this, "maxEntities", kDefaultMaxEntities);
    m_title->AddCallback(util::MakeCallback(&Scene::OnTitleChanged, this));
    m_selection = GroupPtr(new Group(kSelectedGroup));
    ClearScene();
    AddReflectedChild(script::ReflectedPtr(m_camera.Get()));
    AddMemberCmd("Clear", &Scene::Clear);
    AddMemberCmd("New", &Scene::New);
    AddMemberCmd("MoveToOrigo", &Scene::MoveToOrigo);
    AddMemberVoidCmd1<Scene, util::String>("Open", &Scene::Open);
    AddStringCmd("SaveAs", [this](const util::String& name) { SaveAs(name); });
    AddVoidCmd("EraseWater", [] { physics::Simulation::GetInstance()->ClearParticles(); });
    ReleaseAtExit();
}

Scene::~Scene() = default;

// Nothing here catches: a failing step leaves the later ones undone and reaches the caller.
void Scene::ClearScene()
{
    for (const std::function<void()>& listener : m_clearListeners)
        listener();
    // The tools' previews show entities of the scene that goes.
    GetShell().DropEditPreviews();
    SetGravityGroup(GroupPtr());
    m_camera->Reset();
    RemoveEveryEntity();
    m_filter = LayerFilter();
    EmptyGroups();
    m_title = util::String();
    m_author = util::String();
    m_description = util::String();
    PublishUserObject();
    physics::Simulation::GetInstance()->Clear();
    FileInfo& fileInfo = *FileInfo::GetInstance();
    fileInfo.m_title = util::String();
    fileInfo.m_author = util::String();
    fileInfo.m_description = util::String();
    CloseGroupWindows();
    Flush();
    const math::real d = GetDefaultPlaneDistance();
    for (const math::Vec3& equation :
         {math::Vec3(1, 0, d), math::Vec3(0, 1, d), math::Vec3(-1, 0, d), math::Vec3(0, -1, d)})
        AddDefaultPlane(equation);
}

// A plain function joins once, however often the object that joins it is made.
void Scene::JoinClear(std::function<void()> listener)
{
    using Plain = void (*)();
    if (const Plain* plain = listener.target<Plain>())
        for (const std::function<void()>& joined : m_clearListeners)
            if (const Plain* other = joined.target<Plain>(); other && *other == *plain)
                return;
    m_clearListeners.push_back(std::move(listener));
}

void Scene::TrackGroup(GroupPtr group)
{
    m_camera->SetTrackedGroup(std::move(group));
}

void Scene::AddDefaultPlane(const math::Vec3& equation)
{
    const util::SharedPtr<physics::Plane> plane(new physics::Plane(equation));
    physics::Simulation::GetInstance()->GetWorldBody()->AddGeom(plane);
    plane->SetKiller(true);
    plane->SetImmortal(true);
    const EntityPtr entity(new PlaneEntity(plane));
    math::Vec4 color = kDefaultPlaneColor;
    entity->SetColor(color);
    AddEntity(entity);
}

// The windows that show or edit a group of the old scene; the others stay open.
void Scene::CloseGroupWindows()
{
    Shell& shell = GetShell();
    const WidgetList windows = shell.GetWidgets();
    for (const WidgetPtr& window : windows)
        if (window->GetGroup())
            shell.RemoveWindow(window);
}

void Scene::ResetScene()
{
    ClearScene();
    ResetSettings();
    util::FileSystem::GetInstance()->ClearExtraFiles();
}

namespace
{

enum class SettingsOwner
{
    Simulation,
    Application,
    Camera,
    Background,
    ApplicationGUI,
};

// What a new scene starts with; every other setting keeps its value.
const struct
{
    SettingsOwner owner;
    const char* attribute;
    // Otherwise the attribute takes its default.
    bool pause;
} kNewSceneSettings[] = {
    {SettingsOwner::Simulation, "gravityAngleOffset", false},
    {SettingsOwner::Simulation, "gravityStrength", false},
    {SettingsOwner::Simulation, "gravitySwitch", false},
    {SettingsOwner::Simulation, "airSwitch", false},
    {SettingsOwner::Simulation, "airFrictionMultiplier", false},
    {SettingsOwner::Simulation, "airFrictionLinear", false},
    {SettingsOwner::Simulation, "airFrictionQuadratic", false},
    {SettingsOwner::Simulation, "rotFrictionLinear", false},
    {SettingsOwner::Simulation, "airDensity", false},
    {SettingsOwner::Simulation, "timeFactor", false},
    {SettingsOwner::Application, "waterColor", false},
    {SettingsOwner::Simulation, "running", true},
    {SettingsOwner::Camera, "pan", false},
    {SettingsOwner::Camera, "zoom", false},
    {SettingsOwner::Camera, "rotation", false},
    {SettingsOwner::Camera, "trackRotation", false},
    {SettingsOwner::Background, "cloudOpacity", false},
    {SettingsOwner::Background, "drawClouds", false},
    {SettingsOwner::Background, "skyColor", false},
    {SettingsOwner::Application, "fadeColor", false},
    {SettingsOwner::ApplicationGUI, "drawHingesWhenRunning", false},
};

script::ClassObject& SettingsOf(SettingsOwner owner, Camera& camera)
{
    Shell& shell = GetShell();
    switch (owner)
    {
    case SettingsOwner::Simulation:
        return *physics::Simulation::GetInstance();
    case SettingsOwner::Application:
        return shell.GetAppObject();
    case SettingsOwner::Camera:
        return camera;
    case SettingsOwner::Background:
        return shell.GetBackground();
    case SettingsOwner::ApplicationGUI:
        break;
    }
    return shell.GetGUIObject();
}

} // namespace

void Scene::ResetSettings()
{
    for (const auto& setting : kNewSceneSettings)
    {
        if (setting.pause)
        {
            physics::Simulation::GetInstance()->m_running = false;
            continue;
        }
        script::AbstractAttrib* attribute = dynamic_cast<script::AbstractAttrib*>(
            SettingsOf(setting.owner, *m_camera).FindVariablePtr(setting.attribute));
        CODE_ASSERT(attribute);
        attribute->ResetToDefault();
    }
}

// Each one step for the undo service, with the scene as it was before.
void Scene::Clear()
{
    const SnapshotPtr before(new Snapshot);
    ClearScene();
    Undoer::GetInstance()->PushSnapshot(before, "UndoClear");
}

void Scene::New()
{
    const SnapshotPtr before(new Snapshot);
    ResetScene();
    Undoer::GetInstance()->PushSnapshot(before, "UndoNewScene");
}

void Scene::Open(const util::String& name)
{
    util::String path = name;
    GetShell().LoadScene(path, false);
}

// Scene files come from other people: their code may not write files.
void Scene::SaveAs(const util::String& name)
{
    if (script::SceneCode::IsRunning())
    {
        logging::Log(logging::LOG_WARNING, "SaveAs refused in scene code: \"" + name + "\"");
        return;
    }
    util::String path = name;
    GetShell().SaveScene(path, false);
}

void Scene::SetFileName(const util::String& fileName)
{
    m_title = GetSceneShortName(fileName);
}

// Without the runtime core (tests of the scene alone) there is no window to caption.
void Scene::OnTitleChanged()
{
    if (!core::Subsystem::s_instance)
        return;
    const util::String& title = m_title.Get();
    core::Subsystem::GetInstance()->SetCaption(Meta::GetInstance()->GetFullName() +
                                               (title.empty() ? "" : " - " + title));
}

// First to last, in one walk of the list rather than one each; the shapes leave the broad
// phase together, not one search of it each.
void Scene::RemoveEveryEntity()
{
    EntityList doomed;
    doomed.swap(m_entityList);
    for (const EntityPtr& entity : doomed)
        m_entitySet.erase(entity);
    CODE_ASSERT(m_entityList.empty());
    CODE_ASSERT(m_entitySet.empty());
    const physics::RemovalBatch batch(*physics::Simulation::GetInstance());
    for (const EntityPtr& entity : doomed)
        TakeOutOfSimulation(entity);
}

// Every group is emptied without a notification per member and told once; the selection
// is registered again.
void Scene::EmptyGroups()
{
    for (const GroupPtr& group : ListOf(m_groups))
    {
        group->m_entities.clear();
        group->m_particles.clear();
        group->OnChange();
    }
    m_groups.clear();
    m_selection->m_entities.clear();
    m_selection->m_particles.clear();
    m_selection->OnChange();
    // Registered as itself: routing it by its name would empty it and notify once more.
    m_groups.insert(m_selection);
}

void Scene::PublishUserObject()
{
    if (m_userObject)
        RemoveVariable(m_userObject->GetReflectedName());
    m_userObject = script::ReflectedPtr(new script::Reflected("my", util::WeakPtr<ClassObject>()));
    AddReflectedChild(m_userObject);
}

// ---- the entity list ----

void Scene::AddEntity(EntityPtr entity)
{
    if (!entity || HasEntity(entity))
        return;
    if (IsDefaultPlane(entity) && IsDuplicatePlane(entity))
    {
        RefuseDuplicatePlane(entity);
        return;
    }
    m_entityList.push_back(entity);
    m_entitySet.insert(entity);
    CODE_ASSERT(m_entityList.size() == m_entitySet.size());
    const bool isNew = entity->GetZDepth() == math::REAL_INFINITY;
    PlaceByDepth();
    try
    {
        entity->AddToSimulation();
    }
    catch (...)
    {
        TakeBackFailedEntity(entity, isNew);
        throw;
    }
    entity->SetOwner(this);
}

// Compares plane equations exactly.
bool Scene::IsDuplicatePlane(const EntityPtr& plane) const
{
    const PlaneEntity* newPlane = dynamic_cast<const PlaneEntity*>(plane.Get());
    CODE_ASSERT(newPlane);
    const math::Vec3& equation = newPlane->GetPlane()->GetEquation();
    for (const EntityPtr& entity : m_entityList)
    {
        const PlaneEntity* other = dynamic_cast<const PlaneEntity*>(entity.Get());
        if (other && IsKillerPlane(*other) &&
            SameEquation(other->GetPlane()->GetEquation(), equation))
            return true;
    }
    return false;
}

// A refused plane's shape leaves the world body it was attached to, so that no invisible
// killer stays behind once the visible one is deleted.
void Scene::RefuseDuplicatePlane(const EntityPtr& plane) const
{
    const physics::GeomPtr& geom = static_cast<const PlaneEntity&>(*plane).GetGeom();
    const physics::BodyPtr& world = physics::Simulation::GetInstance()->GetWorldBody();
    if (geom->GetBody() != world)
        return;
    for (const EntityPtr& entity : m_entityList)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (shape->GetGeom() == geom)
                return;
    world->RemoveGeom(geom);
}

// The last entity, new in the list: a placed one moves in front of every greater depth and
// stays behind equal ones (NaN compares as not greater and stays last); a new one goes on
// top, one deeper than the entity before it.
void Scene::PlaceByDepth()
{
    const size_t n = m_entityList.size();
    Entity& entity = *m_entityList.back();
    if (entity.GetZDepth() != math::REAL_INFINITY)
    {
        for (size_t i = n - 1; i-- > 0;)
        {
            if (!(m_entityList[i]->GetZDepth() > m_entityList[i + 1]->GetZDepth()))
                break;
            std::swap(m_entityList[i], m_entityList[i + 1]);
        }
        return;
    }
    entity.SetZDepth(n == 1 ? 0 : m_entityList[n - 2]->GetZDepth() + 1);
}

// The scene as before the add, the entity's depth included.
void Scene::TakeBackFailedEntity(const EntityPtr& entity, bool wasNew)
{
    EraseFromList(entity);
    m_entitySet.erase(entity);
    if (wasNew)
        entity->SetZDepth(math::REAL_INFINITY);
}

void Scene::RemoveEntity(EntityPtr entity)
{
    if (!HasEntity(entity))
        return;
    EraseFromList(entity);
    m_entitySet.erase(entity);
    CODE_ASSERT(m_entityList.size() == m_entitySet.size());
    TakeOutOfSimulation(entity);
}

// Searched from the back: the newest entities and the removal of all, last to first, find
// theirs at once.
void Scene::EraseFromList(const EntityPtr& entity)
{
    const EntityList::reverse_iterator found =
        std::find(m_entityList.rbegin(), m_entityList.rend(), entity);
    if (found != m_entityList.rend())
        m_entityList.erase(std::next(found).base());
}

// A failure in the simulation is reported and the removal goes on.
void Scene::TakeOutOfSimulation(const EntityPtr& entity)
{
    try
    {
        entity->RemoveFromSimulation();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, util::Where(__FILE__, __LINE__, kRemoveEntitySignature));
        logging::Log(logging::LOG_ERROR,
                     util::String("Exception caught when removing entity from simulation:") +
                         e.what());
    }
    entity->SetOwner(util::WeakPtr<script::ClassObject>());
}

// The shapes and bodies leave the simulation's lists together, not one search of them each.
void Scene::RemoveAllEntities()
{
    const EntityList entities = m_entityList;
    const physics::RemovalBatch batch(*physics::Simulation::GetInstance());
    for (size_t i = entities.size(); i-- > 0;)
        RemoveEntity(entities[i]);
}

bool Scene::HasEntity(const EntityPtr& entity) const
{
    return entity && m_entitySet.find(entity) != m_entitySet.end();
}

void Scene::SortByZDepth()
{
    std::stable_sort(m_entityList.begin(), m_entityList.end(), CompareZDepth);
}

void Scene::NormalizeZDepths()
{
    for (size_t i = 0; i < m_entityList.size(); ++i)
        m_entityList[i]->SetZDepth(math::real(i));
}

GroupPtr Scene::FindGroupByName(const util::String& name) const
{
    for (const GroupPtr& group : m_groups)
        if (group->m_name == name)
            return group;
    return GroupPtr();
}

// ---- the group registry ----

void Scene::AddGroup(GroupPtr group)
{
    const util::String& name = Checked(group).m_name;
    if (m_groups.find(group) != m_groups.end())
        return;
    if (name == kSelectedGroup)
    {
        Select(group);
        if (FindGroupByName(kSelectedGroup))
            return;
    }
    if (name == kTrackedGroup)
    {
        m_camera->SetTrackedGroup(group);
        if (FindGroupByName(kTrackedGroup))
            return;
    }
    if (name == kGravityGroup)
    {
        SetGravityGroup(group);
        if (FindGroupByName(kGravityGroup))
            return;
    }
    m_groups.insert(group);
}

GroupPtr Scene::GetGroup(const util::String& name)
{
    if (const GroupPtr found = FindGroupByName(name))
        return found;
    const GroupPtr group(new Group(name));
    AddGroup(group);
    return group;
}

void Scene::RemoveGroup(GroupPtr group)
{
    if (&Checked(group) == m_selection.Get())
        return;
    m_groups.erase(group);
}

void Scene::SetGravityGroup(GroupPtr group)
{
    if (group == m_gravityGroup)
        return;
    if (m_gravityGroup)
    {
        const GroupPtr previous = m_gravityGroup;
        m_gravityGroup = GroupPtr();
        RemoveGroup(previous);
    }
    if (!group)
    {
        ResetGravityRotationOffset();
        return;
    }
    m_gravityGroup = group;
    group->m_name = kGravityGroup;
    if (!math::IsFinite(m_gravityRotationOffset.Get()))
        m_gravityRotationOffset = -m_camera->GetTrackedAngle(group);
    if (!math::IsFinite(m_gravityRotationOffset.Get()))
    {
        m_gravityGroup = GroupPtr();
        ResetGravityRotationOffset();
        return;
    }
    AddGroup(group);
    if (!m_gravityGroup)
        ResetGravityRotationOffset();
}

// Only a set offset changes: NaN never equals itself, and each reset would notify.
void Scene::ResetGravityRotationOffset()
{
    if (!std::isnan(m_gravityRotationOffset.Get()))
        m_gravityRotationOffset->ResetToDefault();
}

// The selection given as its own contents keeps them.
void Scene::Select(GroupPtr group)
{
    Group& selection = Checked(m_selection);
    const GroupPtr contents = &Checked(group) == &selection ? group->Copy() : group;
    selection.m_entities.clear();
    selection.m_particles.clear();
    selection.OnChange();
    selection.AddGroup(contents);
}

// ---- the frame ----

void Scene::Update(math::real timeStep)
{
    UpdateGravity();
    EntitySet dead;
    UpdateEntities(timeStep, dead);
    RemoveDead(dead);
    Flush();
    CallSelectionCallbacks();
}

void Scene::UpdateGravity()
{
    const physics::Simulation& simulation = *physics::Simulation::GetInstance();
    math::real angle = simulation.m_gravityAngleOffset.Get() - kHalfPi;
    if (m_gravityGroup)
    {
        const math::real groupAngle = m_camera->GetTrackedAngle(m_gravityGroup);
        const math::real offset = m_gravityRotationOffset.Get();
        if (math::IsFinite(groupAngle) && math::IsFinite(offset))
            angle += offset + groupAngle;
        else
            SetGravityGroup(GroupPtr());
    }
    const math::real strength = simulation.m_gravityStrength.Get();
    physics::Simulation::GetInstance()->m_gravity =
        math::Vec2(std::cos(angle) * strength, std::sin(angle) * strength);
}

// Entities appended during the walk are updated in the same walk. An entity whose update,
// or whose answer to IsAlive, fails is reported and removed like a dead one.
void Scene::UpdateEntities(math::real timeStep, EntitySet& dead)
{
    util::ProfileScope scope("Ent::IsAlive/Update");
    for (size_t i = 0; i < m_entityList.size(); ++i)
    {
        const EntityPtr entity = m_entityList[i];
        try
        {
            if (entity->IsAlive())
                entity->Update(timeStep);
            else
                dead.insert(entity);
        }
        catch (const std::exception& e)
        {
            util::ReportException(e, util::Where(__FILE__, __LINE__, kUpdateSignature));
            logging::Log(logging::LOG_WARNING, util::String("Entity update error:") + e.what());
            dead.insert(entity);
        }
        catch (...)
        {
            util::ReportUnknownException(util::Where(__FILE__, __LINE__, kUpdateSignature));
            logging::Log(logging::LOG_WARNING, "Entity update error: unknown exception");
            dead.insert(entity);
        }
    }
}

void Scene::RemoveDead(const EntitySet& dead)
{
    RemoveEntities(dead, kUpdateSignature);
}

// The entities leave the list in one walk, so that removing many costs no more per entity
// than removing one, then the set, then the simulation one by one in the set's order; a
// failure escaping one of them is noted and the others still go.
void Scene::RemoveEntities(const EntitySet& doomedSet, const char* where)
{
    if (doomedSet.empty())
        return;
    EntityList doomed;
    for (const EntityPtr& entity : doomedSet)
        if (HasEntity(entity))
            doomed.push_back(entity);
    m_entityList.erase(std::remove_if(m_entityList.begin(), m_entityList.end(),
                                      [&doomedSet](const EntityPtr& entity)
                                      { return doomedSet.find(entity) != doomedSet.end(); }),
                       m_entityList.end());
    for (const EntityPtr& entity : doomed)
        m_entitySet.erase(entity);
    CODE_ASSERT(m_entityList.size() == m_entitySet.size());
    for (const EntityPtr& entity : doomed)
    {
        try
        {
            TakeOutOfSimulation(entity);
        }
        catch (...)
        {
            util::ReportPassedOn(util::Where(__FILE__, __LINE__, where));
        }
    }
}

void Scene::Flush()
{
    util::ProfileScope flushScope("Scene::Flush");
    PROFILE2_SECTION("Scene::Flush");
    util::ProfileScope trimScope("Group::Trim");
    std::vector<GroupPtr> emptied;
    for (const GroupPtr& group : ListOf(m_groups))
    {
        group->Trim();
        if (group->IsEmpty())
            emptied.push_back(group);
    }
    for (const GroupPtr& group : emptied)
        RemoveGroup(group);
}

void Scene::CallSelectionCallbacks()
{
    if (!m_selectionChanged)
        return;
    m_selectionChangedCallbacks.CallAll();
    m_selectionChanged = false;
}

// ---- queries ----

bool Scene::PassesFilter(const EntityPtr& entity) const
{
    return m_filter.Passes(entity.Get());
}

void Scene::RestoreJoints()
{
    for (size_t i = 0; i < m_entityList.size(); ++i)
        if (JointEntity* joint = dynamic_cast<JointEntity*>(m_entityList[i].Get()))
            joint->EnsureInSimulation();
}

physics::GeomSet Scene::GetWorldGeoms() const
{
    physics::GeomSet geoms;
    for (const EntityPtr& entity : m_entityList)
        if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
            if (entity->IsAlive())
                geoms.insert(shape->GetGeom());
    geoms.insert(physics::Simulation::GetInstance()->GetWorldGeom());
    return geoms;
}

} // namespace app
