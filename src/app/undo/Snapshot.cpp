#include "app/undo/Snapshot.h"

#include "app/base/FileInfo.h"
#include "app/base/Shell.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/BodyInfo.h"
#include "app/undo/EntChainInfo.h"
#include "app/undo/HookInfo.h"
#include "app/undo/JointInfo.h"
#include "app/undo/PenInfo.h"
#include "app/widgets/Widget.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/water/Particle.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "util/Assert.h"

#include <exception>
#include <string>
#include <unordered_set>
#include <vector>

namespace app
{

namespace
{

// The estimate's costs of the parts whose size it does not look into, in bytes.
const size_t kValueBytes = 48;
const size_t kEntryBytes = 48;
const size_t kExpressionBytes = 256;
const size_t kLinkBytes = 128;

// A step of the restore that may fail alone: the failure is logged with the place of the
// step, and the restore goes on.
template <class Step>
void Guarded(const char* file, long line, const char* function, const Step& step)
{
    try
    {
        step();
    }
    catch (const std::exception& e)
    {
        logging::Log(logging::LOG_ERROR, "Snapshot::Restore failure in " + util::String(e.what()) +
                                             "\n" + util::Where(file, line, function) + "\n");
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR,
                     "Snapshot::Restore failure.\n" + util::Where(file, line, function) + "\n");
    }
}

#define GUARDED(step) Guarded(__FILE__, __LINE__, __PRETTY_FUNCTION__, [&] { step; })

// The file information is brought up to the format the settings statements are written in.
void EnsureCurrentVersion()
{
    FileInfo& info = *FileInfo::GetInstance();
    if (info.m_version->Get() != kSceneFormatVersion)
        info.m_version->Set(kSceneFormatVersion);
}

void CopyMembers(const GroupPtr& group, EntitySet& members)
{
    if (group)
        members = group->m_entities;
}

bool IsRoleName(const util::String& name)
{
    return name == kSelectedGroup || name == kTrackedGroup || name == kGravityGroup;
}

void AddStatement(script::CodeBlock& block, const script::ExpressionPtr& statement)
{
    if (statement)
        block.AddStatement(statement);
}

// An attribute set only when the scene's differs: setting it runs its callbacks.
void SetIfDiffers(script::AttribHandle<util::String>& attribute, const util::String& value)
{
    if (!value.empty() && attribute.Get() != value)
        attribute->Set(value);
}

// What one script value and the values in it hold. A walk, not a recursion, since values come
// from scene files; each object counts once, so that a list holding itself ends the walk.
size_t EstimateValueBytes(const script::ObjectPtr& root)
{
    size_t bytes = 0;
    std::vector<const script::Object*> pending = {root.Get()};
    std::unordered_set<const script::Object*> seen;
    while (!pending.empty())
    {
        const script::Object* object = pending.back();
        pending.pop_back();
        if (!object || !seen.insert(object).second)
            continue;
        bytes += kValueBytes;
        using Text = script::Value<std::string>;
        if (const Text* text = script::ObjectCast<const Text>(object))
            bytes += text->GetValue().size();
        else if (const script::List* list = script::ObjectCast<const script::List>(object))
            for (const script::ObjectPtr& element : list->GetElements())
            {
                bytes += sizeof(element);
                pending.push_back(element.Get());
            }
    }
    return bytes;
}

size_t EstimateRecordBytes(const script::ReflectedSerializer& record)
{
    size_t bytes = sizeof(record);
    for (const auto& [name, value] : record.GetValues())
        bytes += kEntryBytes + name.size() + EstimateValueBytes(value);
    for (const auto& entry : record.GetExpressions())
        bytes += kEntryBytes + entry.first.size() + kExpressionBytes;
    return bytes;
}

} // namespace

Snapshot::RestoreHelper::~RestoreHelper() = default;

Snapshot::Snapshot() : m_simTime(0), m_filterMask(127), m_filterRest(true), m_byteSize(0)
{
    EnsureCurrentVersion();
    m_simTime = physics::Simulation::GetInstance()->m_time;
    CaptureGroups();
    m_guiToWorld = Scene::GetInstance()->GetCamera().GetGUIToWorld();
    CaptureWater();
    CaptureBodies();
    CaptureEntities();
    const LayerFilter& filter = Scene::GetInstance()->m_filter;
    m_filterMask = filter.mask;
    m_filterRest = filter.rest;
    CaptureCode();
    m_byteSize = EstimateBytes();
}

Snapshot::~Snapshot() = default;

// Only entities: particles of the role groups come back as new particles of no group.
void Snapshot::CaptureGroups()
{
    const Scene& scene = *Scene::GetInstance();
    CopyMembers(scene.m_selection, m_selected);
    CopyMembers(scene.GetCamera().GetTrackedGroup(), m_tracked);
    CopyMembers(scene.GetGravityGroup(), m_gravity);
}

void Snapshot::CaptureWater()
{
    const physics::ParticleList& particles = physics::Simulation::GetInstance()->GetParticles();
    m_particlePositions.reserve(particles.size());
    m_particleVelocities.reserve(particles.size());
    for (const physics::ParticlePtr& particle : particles)
    {
        m_particlePositions.push_back(particle->m_pos);
        m_particleVelocities.push_back(particle->m_vel);
    }
}

// The world body among them.
void Snapshot::CaptureBodies()
{
    for (const physics::BodyPtr& body : physics::Simulation::GetInstance()->GetSolidBodies())
        m_restoreHelpers.push_back(RestoreHelperPtr(new BodyInfo(body)));
}

// Entities already dead would be removed at the next update: they are left behind.
void Snapshot::CaptureEntities()
{
    for (const EntityPtr& entity : Scene::GetInstance()->m_entityList)
        if (entity->IsAlive())
            m_entities.push_back(entity);
    m_entityStates.reserve(m_entities.size());
    for (const EntityPtr& entity : m_entities)
    {
        const script::ReflectedSerializerPtr record(new script::ReflectedSerializer());
        entity->Serialize(*record);
        m_entityStates.emplace_back(entity, record);
        CaptureLinks(entity);
    }
}

// A joint's ends, or a hook's shape and a tracer's trail, then the place in a chain.
void Snapshot::CaptureLinks(const EntityPtr& entity)
{
    if (JointEntity* joint = dynamic_cast<JointEntity*>(entity.Get()))
        m_restoreHelpers.push_back(RestoreHelperPtr(new JointInfo(JointEntityPtr(joint))));
    else if (HookEntity* hook = dynamic_cast<HookEntity*>(entity.Get()))
    {
        m_restoreHelpers.push_back(RestoreHelperPtr(new HookInfo(HookEntityPtr(hook))));
        if (TracerEntity* tracer = dynamic_cast<TracerEntity*>(hook))
            m_restoreHelpers.push_back(
                RestoreHelperPtr(new PenInfo(util::SharedPtr<TracerEntity>(tracer))));
    }
    if (entity->m_chain)
        m_restoreHelpers.push_back(RestoreHelperPtr(new EntChainInfo(entity)));
}

// Entities travel as objects; the code names them by entity ID.
void Snapshot::CaptureCode()
{
    m_code = script::CodeBlockPtr(new script::CodeBlock());
    for (const GroupPtr& group : Scene::GetInstance()->m_groups)
        if (group->m_isUserGroup || IsRoleName(group->m_name))
            AddStatement(*m_code, Serializer::SerializeGroup(group));
    for (const WidgetPtr& widget : GetShell().GetWidgets())
        if (widget->GetGroup())
            AddStatement(*m_code, Serializer::SerializeWidget(widget));
    const script::ExpressionPtr settings = Serializer::GetVarList(true, true);
    const script::CodeBlock* list = dynamic_cast<const script::CodeBlock*>(settings.Get());
    CODE_ASSERT(list);
    for (const script::ExpressionPtr& statement : list->GetStatements())
        AddStatement(*m_code, statement);
}

size_t Snapshot::EstimateBytes() const
{
    size_t bytes = sizeof(*this);
    for (const EntityState& state : m_entityStates)
        bytes += sizeof(state) + sizeof(EntityPtr) + EstimateRecordBytes(*state.second);
    bytes += m_restoreHelpers.size() * kLinkBytes;
    bytes += (m_particlePositions.size() + m_particleVelocities.size()) * sizeof(math::Vec2);
    bytes += (m_selected.size() + m_tracked.size() + m_gravity.size()) * kEntryBytes;
    // The code's text is about as long as what its syntax tree holds.
    try
    {
        bytes += m_code->ToCode().size();
    }
    catch (const std::exception&)
    {
        bytes += m_code->GetStatements().size() * kExpressionBytes;
    }
    return bytes;
}

// Attributes first, then the links, then the attributes again on the linked objects, and
// only then the entities enter the scene.
void Snapshot::Restore()
{
    PASS_ON(EnsureCurrentVersion());
    Scene& scene = *Scene::GetInstance();
    Camera& camera = scene.GetCamera();
    const math::Mat3 view = camera.GetWorldToGUI();
    PASS_ON(ClearWorld());
    camera.SetFromMatrix(view);
    camera.JumpToTarget();
    physics::Simulation::GetInstance()->m_time = m_simTime;
    for (const EntityState& state : m_entityStates)
        GUARDED(state.first->Deserialize(*state.second));
    for (const RestoreHelperPtr& helper : m_restoreHelpers)
        GUARDED(helper->Restore());
    for (const EntityState& state : m_entityStates)
        GUARDED(state.first->Deserialize(*state.second));
    // One entity that fails to enter keeps none of the others out.
    for (const EntityPtr& entity : m_entities)
        GUARDED(AddToScene(entity));
    GUARDED(RestoreWater());
    // Emptied with one notification, refilled with one more.
    GUARDED(scene.Select(GroupPtr(new Group(m_selected))));
    GUARDED(camera.SetTrackedGroup(GroupPtr(new Group(m_tracked))));
    GUARDED(scene.SetGravityGroup(GroupPtr(new Group(m_gravity))));
    // Only the target: the view moves there from where it was as it always follows.
    GUARDED(camera.SetFromInverseMatrix(m_guiToWorld));
    GUARDED(RestoreFilter());
    GUARDED(RunCode());
    CopyFileInfoToScene();
}

// The clear adds the default planes, which a snapshot of a scene without them must not.
void Snapshot::ClearWorld()
{
    Scene& scene = *Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
}

void Snapshot::AddToScene(const EntityPtr& entity) const
{
    Scene::GetInstance()->AddEntity(entity);
    Serializer::GetInstance()->RegisterEntity(entity);
}

// New particles: only position and velocity survive.
void Snapshot::RestoreWater() const
{
    physics::Simulation& simulation = *physics::Simulation::GetInstance();
    for (size_t i = 0; i < m_particlePositions.size(); ++i)
        simulation.AddParticle(physics::ParticlePtr(
            new physics::Particle(m_particlePositions[i], m_particleVelocities[i])));
}

void Snapshot::RestoreFilter() const
{
    LayerFilter& filter = Scene::GetInstance()->m_filter;
    filter.mask = m_filterMask;
    filter.rest = m_filterRest;
}

void Snapshot::RunCode() const
{
    script::Parser& parser = *script::Parser::GetInstance();
    parser.Execute(m_code, parser.GetRootScope());
}

// The title gives the scene its file name; author and description are taken as they are.
void Snapshot::CopyFileInfoToScene()
{
    const FileInfo& info = *FileInfo::GetInstance();
    Scene& scene = *Scene::GetInstance();
    if (!info.m_title.Get().empty())
        scene.SetFileName(info.m_title.Get());
    SetIfDiffers(scene.m_author, info.m_author.Get());
    SetIfDiffers(scene.m_description, info.m_description.Get());
}

} // namespace app
