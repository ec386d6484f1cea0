/*
 * Turns the running scene, or one group of it, into script statements and registers the commands
 * that read such statements back. Settings come first, then entities, water, groups and widgets,
 * because a group refers to entities by ID and to water by position. The text is finished in
 * memory before it goes to the file writer. The ID maps serve reading: BeginReading empties them
 * and puts the world back, and RegisterEntity fills them as entities arrive.
 */
#include "app/files/Serializer.h"

#include "app/base/FileInfo.h"
#include "app/base/Meta.h"
#include "app/base/Settings.h"
#include "app/base/Shell.h"
#include "app/entities/GeomEntity.h"
#include "app/entities/HookEntity.h"
#include "app/entities/JointEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/files/SceneStatements.h"
#include "app/files/StatementSink.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/widgets/Widget.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/body/Polygon.h"
#include "physics/body/WorldGeom.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/water/Particle.h"
#include "script/Expressions.h"
#include "script/ReflectedSerializer.h"
#include "script/Settings.h"
#include "util/Assert.h"

#include <algorithm>
#include <string>
#include <utility>

namespace app
{

namespace
{

const util::String kSceneHeader = "// Vexo scene created by ";
const util::String kVexoletHeader = "// Vexolet created by ";

// Writes the named variables in the order given. Each name must exist on the object, so renaming a
// script variable means changing the lists in GetVarList as well.
script::ExpressionPtr SerializeNamed(const script::ClassObject& object,
                                     std::initializer_list<const char*> names)
{
    std::vector<script::VariablePtr> variables;
    for (const char* name : names)
    {
        const script::VariablePtr variable = object.FindVariable(name);
        CODE_ASSERT(variable);
        variables.push_back(variable);
    }
    return Serializer::MakeIndirection(object, Serializer::MakeAssignmentBlock(variables));
}

// Takes the block apart so that the sink receives each statement singly. The expression must be a
// code block, as the one from GetVarList is.
void AppendStatements(StatementSink& out, const script::ExpressionPtr& statements)
{
    const script::CodeBlock* list = dynamic_cast<const script::CodeBlock*>(statements.Get());
    CODE_ASSERT(list);
    for (const script::ExpressionPtr& statement : list->GetStatements())
        out.Add(statement);
}

// "Scene.my.x := value" for every variable of "my" with a text form; the others (and those
// whose form cannot be made, nested too deeply) are left out with a warning, so that one
// unprintable value never stops a save.
void AppendUserVariables(script::CodeBlock& block)
{
    const Scene& scene = *Scene::GetInstance();
    const script::VariablePtr myVar = scene.FindVariable("my");
    CODE_ASSERT(myVar);
    const script::ClassObject* my =
        script::ObjectCast<const script::ClassObject>(myVar->GetValue().Get());
    CODE_ASSERT(my);
    // One expression for the owner serves every declaration below; each adds only its own variable
    // name.
    const script::ExpressionPtr owner(
        new script::Identifier(scene.GetFullName(), myVar->GetName()));
    for (const script::VariablePtr& variable : my->GetVariables())
    {
        script::ExpressionPtr value;
        try
        {
            value = variable->GetValue()->ToExpression();
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_WARNING, "Scene.my." + variable->GetName() +
                                                   " cannot be written (" + e.what() +
                                                   ") and is not saved");
            continue;
        }
        if (!value)
        {
            logging::Log(logging::LOG_WARNING,
                         "Scene.my." + variable->GetName() + " has no text form and is not saved");
            continue;
        }
        block.AddStatement(script::ExpressionPtr(new script::Declaration(
            script::IdentifierPtr(new script::Identifier(owner, variable->GetName())), value)));
    }
}

void AppendFilter(StatementSink& out)
{
    const LayerFilter& filter = Scene::GetInstance()->m_filter;
    // Mask 127 with "rest" set writes no statement, so a text without one stands for that state.
    // Any other combination, such as mask 126 with "rest" set, writes both values.
    if (filter.mask == 127 && filter.rest)
        return;
    script::ReflectedSerializer table;
    table.SetObject("mask", script::ToObject(int(filter.mask)));
    table.SetObject("rest", script::ToObject(filter.rest));
    out.AddCall("Scene.setFilter", table);
}

void AppendJointEnds(script::ReflectedSerializer& table, const JointEntity& joint,
                     const physics::GeomSet& written)
{
    for (int i = 0; i < 2; ++i)
    {
        const util::String end = std::to_string(i);
        const physics::GeomPtr& geom = joint.m_geoms[i];
        // Each end is judged by itself. If end 0 is on a written shape and end 1 on one left out,
        // the table gets "geom0" with "geom0pos", then "geom1" as -1 with "world1pos". An ID that
        // the text never creates would mean nothing to its reader.
        if (geom && written.find(geom) != written.end())
        {
            table.SetObject("geom" + end, script::ToObject(int(geom->GetGeomID())));
            table.Set("geom" + end + "pos", joint.m_localPos[i]);
        }
        else
        {
            table.SetObject("geom" + end, script::ToObject(-1));
            table.Set("world" + end + "pos", joint.m_worldPos[i]);
        }
    }
}

// GetPos gives the pose held for a transform while one runs; on a written shape that pose
// is written in the shape's frame, or a save during a move would put the hook back.
void AppendHookEnd(script::ReflectedSerializer& table, const HookEntity& hook,
                   const physics::GeomSet& written)
{
    const physics::GeomPtr& geom = hook.GetGeom();
    // As with a joint's end, a shape that is not written counts as none, and the hook then keeps
    // its place in world coordinates.
    if (geom && written.find(geom) != written.end())
    {
        table.SetObject("geom", script::ToObject(int(geom->GetGeomID())));
        table.Set("relPoint",
                  hook.IsTransforming()
                      ? math::TransformPoint(geom->GetWorldTransformInv(), hook.GetPos())
                      : hook.GetLocalPos());
    }
    else
    {
        table.SetObject("geom", script::ToObject(-1));
        table.Set("pos", hook.GetPos());
    }
}

script::ObjectPtr EntityIDsOf(const Group& group)
{
    const std::vector<uint32_t> ids = group.GetEntityIDs();
    return script::ToObject(std::vector<unsigned int>(ids.begin(), ids.end()));
}

// Water has no IDs: a group names its particles by where they are, as the water statement of
// the same text places them, sorted so that the set's hashed order gives no text of its own.
script::ObjectPtr WaterPositionsOf(const Group& group)
{
    math::Vec2List positions;
    positions.reserve(group.m_particles.size());
    for (const physics::ParticlePtr& particle : group.m_particles)
        positions.push_back(particle->m_pos);
    // Sorted by x and then by y: (1, 5), (1, 2), (0, 9) become (0, 9), (1, 2), (1, 5).
    std::sort(positions.begin(), positions.end(),
              [](const math::Vec2& a, const math::Vec2& b)
              { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    return script::ToObject(positions);
}

util::SharedPtr<script::FunctionCall> AsCall(const script::ExpressionPtr& expression)
{
    return util::SharedPtrDynamicCast<script::FunctionCall>(expression);
}

const util::String kGroupHead = "Scene.addGroup";
const util::String kWidgetHead = "Scene.addWidget";

// A snapshot brings its water back in no group; a file names the water of its groups.
void WriteGroup(script::ReflectedSerializer& table, const Group& group, bool withWater)
{
    group.WriteName(table);
    table.SetObject("entityIDs", EntityIDsOf(group));
    // A group without particles gets no "water" entry at all instead of an empty list.
    if (withWater && !group.m_particles.empty())
        table.SetObject("water", WaterPositionsOf(group));
}

void AppendGroup(StatementSink& out, const Group& group)
{
    script::ReflectedSerializer table;
    WriteGroup(table, group, true);
    out.AddCall(kGroupHead, table);
}

} // namespace

Serializer::Serializer() : m_loadedGroup(new Group())
{
    script::Reflected::Publish(script::ReflectedPtr(FileInfo::GetInstance()));
    RegisterCommands();
    // Makes the world's shape known by its ID even before the first BeginReading, which clears
    // this map and enters the shape again.
    const physics::GeomPtr world = physics::Simulation::GetInstance()->GetWorldGeom();
    m_geomsByID[world->GetGeomID()] = world;
}

Serializer::~Serializer() = default;

void Serializer::RegisterCommands()
{
    Scene& scene = *Scene::GetInstance();
    // Both commands go through LoadHelper and differ only in its flag, which is true for
    // importing.
    scene.AddVoidCmd1("loadScene", [](const script::ObjectPtr& argument, const script::Settings&)
                      { LoadHelper(argument, false); });
    scene.AddVoidCmd1("importVexolet", [](const script::ObjectPtr& argument,
                                          const script::Settings&) { LoadHelper(argument, true); });
    // These names must match the calls that saving writes: the creators chosen for entities,
    // "addWater", "addGroup", "addWidget" and "setFilter". Changing one on only one side makes
    // saved texts call a command that is not there.
    const std::pair<const char*, SerializerCreator> creators[] = {
        {"addPlane", &Serializer::AddPlane},       {"addCircle", &Serializer::AddCircle},
        {"addPolygon", &Serializer::AddPolygon},   {"addBox", &Serializer::AddBox},
        {"addFixjoint", &Serializer::AddFixjoint}, {"addHinge", &Serializer::AddHinge},
        {"addSpring", &Serializer::AddSpring},     {"addPen", &Serializer::AddPen},
        {"addLaserPen", &Serializer::AddLaserPen}, {"addWater", &Serializer::AddWater},
        {"addGroup", &Serializer::AddGroup},       {"addWidget", &Serializer::AddWidget},
        {"setFilter", &Serializer::SetFilter},
    };
    // The creator is copied into the lambda because the command outlives this loop and its local
    // table.
    for (const auto& [name, creator] : creators)
        scene.AddCmd1(name, [creator = creator](const script::ObjectPtr& argument,
                                                const script::Settings& settings)
                      { return Helper(creator, argument, settings); });
}

// To be called before a new text is read. IDs have a meaning only within their own text, so an
// entry left from an earlier one could attach a new joint to an old shape.
void Serializer::BeginReading()
{
    m_loadedGroup->m_entities.clear();
    m_loadedGroup->m_particles.clear();
    // Told once, after both sets are empty, so that the group never reacts to a half-cleared
    // state.
    m_loadedGroup->OnChange();
    m_geomsByID.clear();
    m_chainsByID.clear();
    m_entitiesByID.clear();
    m_bodiesByID.clear();
    m_planeBases.clear();
    const physics::Simulation& sim = *physics::Simulation::GetInstance();
    // Clearing took the world out as well, yet a text may attach things to it by ID, and no
    // statement creates it.
    m_geomsByID[sim.GetWorldGeom()->GetGeomID()] = sim.GetWorldGeom();
    m_bodiesByID[unsigned(sim.GetWorldBody()->GetBodyID())] = sim.GetWorldBody();
}

// Enters the entity under the ID it has at this moment, so its ID must be final before the call. A
// second entity with the same ID replaces the first in the map.
void Serializer::RegisterEntity(EntityPtr entity)
{
    CODE_ASSERT(entity);
    m_entitiesByID[entity->GetEntityID()] = entity;
    // Shapes have IDs of their own, and joints and hooks refer to those, not to the entity's. A
    // geometry entity must already have its shape here.
    if (const GeomEntity* shape = dynamic_cast<const GeomEntity*>(entity.Get()))
        m_geomsByID[shape->GetGeom()->GetGeomID()] = shape->GetGeom();
}

// The text is complete before the file writer is called, so an exception while serializing leaves
// the old file untouched. The entity list goes along for the textures an archive stores.
void Serializer::SaveScene(const util::String& path)
{
    WriteSceneFile(MakeSceneText(), path, Scene::GetInstance()->m_entityList);
}

util::String Serializer::MakeSceneText()
{
    util::String text = kSceneHeader + Meta::GetInstance()->GetFullName() + "\n\n";
    // The sink writes into this string, so the header must stand in it beforehand and Finish must
    // run before it is returned.
    StatementText out(text);
    WriteSceneStatements(out);
    out.Finish();
    return text;
}

void Serializer::WriteSceneStatements(StatementSink& out)
{
    Scene& scene = *Scene::GetInstance();
    // The short form of the settings, with camera and background.
    AppendStatements(out, GetVarList(false, true));
    AppendFilter(out);
    SerializeEntities(out, scene.m_entityList);
    SerializeWater(out, physics::Simulation::GetInstance()->GetParticles());
    // Groups not marked as the user's are not saved. This loop has to stay behind the entities and
    // the water, which the group statements refer to.
    for (const GroupPtr& group : scene.m_groups)
        if (group->m_isUserGroup)
            AppendGroup(out, *group);
    // Only widgets tied to a group are saved; they come after the groups.
    for (const WidgetPtr& widget : GetShell().GetWidgets())
        if (widget->GetGroup())
        {
            script::ReflectedSerializer table;
            widget->Serialize(table);
            out.AddCall(kWidgetHead, table);
        }
}

// With "complete", empty file details and all fade settings are written too; without it they are
// left out where they say nothing. "withView" adds the camera and the background, which otherwise
// stay out.
script::ExpressionPtr Serializer::GetVarList(bool complete, bool withView)
{
    const script::CodeBlockPtr block(new script::CodeBlock());
    block->AddStatement(SerializeFileInfo(complete));
    block->AddStatement(
        SerializeNamed(*physics::Simulation::GetInstance(),
                       {"gravityAngleOffset", "gravityStrength", "gravitySwitch", "airSwitch",
                        "airFrictionMultiplier", "airFrictionLinear", "airFrictionQuadratic",
                        "rotFrictionLinear", "airDensity", "timeFactor"}));
    Shell& shell = GetShell();
    // In the short form, a black fade colour drops the scale, translate and rotate settings; any
    // other colour writes all of them. The water colour and the fade colour are written either
    // way.
    if (complete || GetSettings().GetFadeColor() != math::Vec3(0, 0, 0))
        block->AddStatement(
            SerializeNamed(shell.GetAppObject(), {"waterColor", "fadeColor", "fadeScale",
                                                  "fadeTranslate", "fadeRotate"}));
    else
        block->AddStatement(SerializeNamed(shell.GetAppObject(), {"waterColor", "fadeColor"}));
    block->AddStatement(SerializeNamed(shell.GetGUIObject(), {"drawHingesWhenRunning"}));
    const Scene& scene = *Scene::GetInstance();
    block->AddStatement(SerializeNamed(scene, {"gravityRotationOffset"}));
    AppendUserVariables(*block);
    if (withView)
    {
        block->AddStatement(
            SerializeNamed(scene.GetCamera(), {"pan", "rotation", "trackRotation", "zoom"}));
        block->AddStatement(
            SerializeNamed(shell.GetBackground(), {"cloudOpacity", "drawClouds", "skyColor"}));
    }
    return block;
}

// Not a pure read: it first changes the shared file info, filling empty details from the scene and
// bringing the version up to date, and then writes from it.
script::ExpressionPtr Serializer::SerializeFileInfo(bool complete)
{
    FileInfo& info = *FileInfo::GetInstance();
    const Scene& scene = *Scene::GetInstance();
    // Only an empty title is filled, so one already set in the file info wins over the scene's.
    // The author and the description follow the same rule.
    if (info.m_title->Get().empty())
        info.m_title->Set(scene.m_title->Get());
    if (info.m_author->Get().empty())
        info.m_author->Set(scene.m_author->Get());
    if (info.m_description->Get().empty())
        info.m_description->Set(scene.m_description->Get());
    // Whatever version was there before, the text is written in the current format and must say
    // so.
    if (info.m_version->Get() != kSceneFormatVersion)
        info.m_version->Set(kSceneFormatVersion);
    std::vector<script::VariablePtr> variables;
    for (const char* name : {"title", "author", "description"})
    {
        const script::VariablePtr variable = info.FindVariable(name);
        // In the short form, a title "Boat" with no author and no description gives just the title
        // and the version.
        if (complete || !script::ObjectToValue<util::String>(variable->GetValue()).empty())
            variables.push_back(variable);
    }
    variables.push_back(info.FindVariable("version"));
    return MakeIndirection(info, MakeAssignmentBlock(variables));
}

// The assignments are placed under the object's name, so the variables should be its own.
script::ExpressionPtr
Serializer::SerializeVariables(script::ReflectedPtr object,
                               const std::vector<script::VariablePtr>& variables)
{
    CODE_ASSERT(object);
    return MakeIndirection(*object, MakeAssignmentBlock(variables));
}

script::CodeBlockPtr
Serializer::MakeAssignmentBlock(const std::vector<script::VariablePtr>& variables)
{
    const script::CodeBlockPtr block(new script::CodeBlock());
    // A variable without an expression is skipped silently, so the block may hold fewer entries
    // than the list, or none.
    for (const script::VariablePtr& variable : variables)
        if (const script::ExpressionPtr entry = variable->ToExpression())
            block->AddStatement(entry);
    return block;
}

script::ExpressionPtr Serializer::MakeIndirection(const script::ClassObject& object,
                                                  const script::CodeBlockPtr& block)
{
    // The object must have a full name, as that is how the text finds it again. The block becomes
    // the body of a function without parameters, applied to that name.
    const script::IdentifierPtr name = object.GetFullName();
    CODE_ASSERT(name);
    return script::ExpressionPtr(new script::Indirection(
        name, script::ExpressionPtr(new script::FunctionDeclaration(util::StringList(), block))));
}

util::SharedPtr<script::FunctionCall> Serializer::SerializeGroup(GroupPtr group)
{
    CODE_ASSERT(group);
    script::ReflectedSerializer table;
    WriteGroup(table, *group, false);
    // The same head as in AppendGroup, so one command reads both forms.
    return AsCall(table.ToFunctionCall(kGroupHead));
}

util::SharedPtr<script::FunctionCall> Serializer::SerializeWidget(util::SharedPtr<Widget> widget)
{
    CODE_ASSERT(widget);
    script::ReflectedSerializer table;
    widget->Serialize(table);
    return AsCall(table.ToFunctionCall(kWidgetHead));
}

void Serializer::SerializeEntity(script::CodeBlockPtr block, const util::String& creator,
                                 EntityPtr entity, const physics::GeomSet& written)
{
    CODE_ASSERT(block);
    // Wrapping the block in a sink lets both overloads share one way of building the statement.
    StatementTrees trees(block);
    SerializeEntity(trees, creator, entity, written);
}

// Collects the attachments first and the entity's own attributes after them in one table.
// "written" must hold every shape the same text creates, and the world's, or attachments to them
// turn into plain world positions.
void Serializer::SerializeEntity(StatementSink& out, const util::String& creator,
                                 const EntityPtr& entity, const physics::GeomSet& written)
{
    CODE_ASSERT(entity);
    script::ReflectedSerializer table;
    if (const JointEntity* joint = dynamic_cast<const JointEntity*>(entity.Get()))
        AppendJointEnds(table, *joint, written);
    if (const HookEntity* hook = dynamic_cast<const HookEntity*>(entity.Get()))
        AppendHookEnd(table, *hook, written);
    if (const PolyEntity* poly = dynamic_cast<const PolyEntity*>(entity.Get()))
        table.SetObject("surfaces", script::ToObject(poly->GetPolygon()->GetMesh()->GetSurfaces()));
    entity->Serialize(table);
    out.AddCall("Scene." + creator, table);
}

namespace
{

// The members of a set in the order of the list that holds them, those it lacks last in the
// set's order: a set hashed by address would give every run its own text.
template <class T, class Set>
std::vector<util::SharedPtr<T>> InListOrder(const Set& members,
                                            const std::vector<util::SharedPtr<T>>& list)
{
    // With the list A, B, C, D and the set D, X, B the result is B, D, X: the list's order first,
    // then what the list lacks.
    std::vector<util::SharedPtr<T>> ordered;
    ordered.reserve(members.size());
    for (const util::SharedPtr<T>& item : list)
        if (members.find(item) != members.end())
            ordered.push_back(item);
    // The search through the result is costly for large sets, so it runs only when some member was
    // not found in the list.
    if (ordered.size() < members.size())
        for (const util::SharedPtr<T>& item : members)
            if (std::find(ordered.begin(), ordered.end(), item) == ordered.end())
                ordered.push_back(item);
    return ordered;
}

} // namespace

util::String Serializer::SerializeVexolet(GroupPtr group)
{
    CODE_ASSERT(group);
    util::String text = kVexoletHeader + Meta::GetInstance()->GetFullName() + "\n\n";
    StatementText out(text);
    WriteVexoletStatements(out, group);
    out.Finish();
    return text;
}

// Writes the file info in its short form, then the group's entities and water, then related
// groups. Gravity, camera, layer filter and widgets are not part of it, unlike in
// WriteSceneStatements.
void Serializer::WriteVexoletStatements(StatementSink& out, const GroupPtr& group)
{
    CODE_ASSERT(group);
    const Scene& scene = *Scene::GetInstance();
    out.Add(SerializeFileInfo(false));
    SerializeEntities(out, InListOrder(group->m_entities, scene.m_entityList));
    SerializeWater(
        out, InListOrder(group->m_particles, physics::Simulation::GetInstance()->GetParticles()));
    // A user group counts as related as soon as it shares members with this one, and is then
    // written with all its members. If it holds entities 4 and 7 and only 7 is in this text, both
    // IDs still appear. The selection is passed over.
    for (const GroupPtr& other : scene.m_groups)
        if (other->m_isUserGroup && other != scene.m_selection && other->SharesMembers(group))
            AppendGroup(out, *other);
}

void Serializer::SaveVexolet(GroupPtr group, const util::String& path)
{
    // The group's own entities are passed on, so an archive takes its textures from them and not
    // from the whole scene.
    WriteSceneFile(SerializeVexolet(group), path, group->m_entities);
}

util::String JoinStatements(const script::CodeBlock& block)
{
    return block.ToCode(";\n");
}

} // namespace app
