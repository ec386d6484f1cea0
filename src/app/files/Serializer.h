#pragma once

#include "app/entities/Entity.h"
#include "geom/Poly.h"
#include "math/Mat2D.h"
#include "physics/body/Geom.h"
#include "script/Objects.h"
#include "util/HashMap_Closed.h"
#include "util/Singleton.h"
#include "util/VectorPOD.h"

#include <vector>

namespace util
{
class Zip;
}

namespace script
{
class FunctionCall;
class ReflectedSerializer;
struct Settings;
class Variable;
using VariablePtr = util::SharedPtr<Variable>;
} // namespace script

namespace app
{

class Chain;
class GeomEntity;
class Group;
class HookEntity;
class JointEntity;
class StatementSink;
class Widget;
using GroupPtr = util::SharedPtr<Group>;

// Writes scenes and Vexolets as the script text that recreates them, and owns the creator
// commands of "Scene" that the text calls; made at start-up, before the configuration runs.
// The ID tables join what one text names to what it or an earlier reading made.
class Serializer : public util::Pointee, public util::Singleton<Serializer>
{
public:
    using Record = script::ReflectedSerializer;

    // Publishes "FileInfo", adds the scene commands and enters the world geometry under 0.
    Serializer();
    // Releases the tables in the reverse of their order here.
    ~Serializer() override;

    // Before a text runs: the loaded group and every ID table emptied, the world geometry and
    // the world body entered again, so that IDs an earlier text defined bind nothing of this
    // one. Snapshot replays do not pass here.
    void BeginReading();
    // An existing entity, and its shape, under their IDs for the statements that follow.
    void RegisterEntity(EntityPtr entity);

    // The creators: each makes its object from a statement's record and returns it (the
    // entity, or Void).
    script::ObjectPtr AddBox(const Record& record);
    script::ObjectPtr AddCircle(const Record& record);
    script::ObjectPtr AddPolygon(const Record& record);
    script::ObjectPtr AddPlane(const Record& record);
    script::ObjectPtr AddFixjoint(const Record& record);
    script::ObjectPtr AddHinge(const Record& record);
    script::ObjectPtr AddSpring(const Record& record);
    script::ObjectPtr AddPen(const Record& record);
    script::ObjectPtr AddLaserPen(const Record& record);
    script::ObjectPtr AddWater(const Record& record);
    script::ObjectPtr AddGroup(const Record& record);
    script::ObjectPtr AddWidget(const Record& record);
    script::ObjectPtr SetFilter(const Record& record);

    // The parts the creators share. ReadGeom: collision, geometry ID, the entity's keys,
    // colour and body, then ReadEntity: chain, entity ID, old borders, scene, loaded group.
    EntityPtr ReadGeom(const Record& record, util::SharedPtr<GeomEntity> entity);
    EntityPtr ReadEntity(const Record& record, EntityPtr entity);
    void ReadChain(const Record& record, const EntityPtr& entity);
    // The entity's own keys, then ReadEntity.
    EntityPtr ReadAttributes(const Record& record, EntityPtr entity);
    // Finds both ends and their anchors, connects the joint and reads its keys; false, with
    // the reason logged, when the joint is abandoned and stays out of the scene.
    bool ReadJoint(const Record& record, const util::SharedPtr<JointEntity>& joint);
    // Hangs the hook on its shape: by ID with "relPoint" or "pos", else under "pos".
    void ReadHook(const Record& record, HookEntity& hook);

    // Finds the scene or Vexolet of the name (an archive before a text file, as given, then in
    // the scene and the Vexolet directory) and loads it as the scene, or with import adds it
    // to the scene, selected under the pointer. A name that finds no file is logged; a file
    // that cannot be read or parsed throws or is reported, and leaves the scene as it was.
    void Load(const util::String& name, bool import);
    // Reads the file by its ending, scene text (".vxn", ".cfg") or an archive (".vxz"), and
    // runs it; what it made.
    GroupPtr DeserializeFile(const util::String& path);
    // Runs scene text of the current or the old format as code of the named scene; what it
    // made.
    GroupPtr Deserialize(const util::String& text,
                         const util::String& sceneName = util::String("scene text"));
    // The same, but a text that does not parse throws, and so does the first statement that
    // fails, where a scene file's would be reported and the next one run; what the statements
    // before it made stays. The old format reports as it always does.
    GroupPtr DeserializeOrThrow(const util::String& text,
                                const util::String& sceneName = util::String("scene text"));
    // Records of the old format, each a function literal of keys, fed to the creators
    // geometries first, then joints and pens, then water and groups.
    void DeserializeOld(const util::String& text, const util::String& sceneName);

    // The whole scene to the path, whose ending chooses the file kind; throws on failure.
    void SaveScene(const util::String& path);
    // The scene's text: header, settings, filter, entities, water, groups, bound widgets.
    static util::String MakeSceneText();
    // Its statements after the header.
    static void WriteSceneStatements(StatementSink& out);

    // The settings statements; complete writes every file text and fade setting, withView
    // the camera and the background.
    static script::ExpressionPtr GetVarList(bool complete, bool withView);
    // "FileInfo -> {...}", its empty texts first taken from the scene's.
    static script::ExpressionPtr SerializeFileInfo(bool complete);
    // "object -> {...}" of the listed variables, in list order.
    static script::ExpressionPtr
    SerializeVariables(script::ReflectedPtr object,
                       const std::vector<script::VariablePtr>& variables);
    // One entry per variable with a text form; an object value gives "name -> {...}".
    static script::CodeBlockPtr
    MakeAssignmentBlock(const std::vector<script::VariablePtr>& variables);
    static script::ExpressionPtr MakeIndirection(const script::ClassObject& object,
                                                 const script::CodeBlockPtr& block);

    static util::SharedPtr<script::FunctionCall> SerializeGroup(GroupPtr group);
    static util::SharedPtr<script::FunctionCall> SerializeWidget(util::SharedPtr<Widget> widget);
    // Appends "Scene." + creator {...}; ends on written geometries go by geometry ID.
    static void SerializeEntity(script::CodeBlockPtr block, const util::String& creator,
                                EntityPtr entity, const physics::GeomSet& written);
    static void SerializeEntity(StatementSink& out, const util::String& creator,
                                const EntityPtr& entity, const physics::GeomSet& written);

    static util::String SerializeVexolet(GroupPtr group);
    // Its statements after the header.
    static void WriteVexoletStatements(StatementSink& out, const GroupPtr& group);
    void SaveVexolet(GroupPtr group, const util::String& path);

    // The PNG of a 512 x 512 picture of the scene, by the painter; empty without one.
    static void MakeThumbnail(util::VectorPOD<char>& png);
    // The shell's painter draws the scene under the present camera into the window; a
    // program without a window (the scene generator) may set its own; null paints nothing.
    using ThumbnailPainter = void (*)(util::VectorPOD<char>& png);
    static void SetThumbnailPainter(ThumbnailPainter painter);
    // Warns about every member of an archive opened for reading that its checksum list does
    // not vouch for; the archive loads all the same.
    static void VerifyChecksums(util::SharedPtr<util::Zip> archive);
    // The value of a hexadecimal digit of either case; any other character is warned about
    // and counts as 0.
    static int ParseHexDigit(char c);

    // Joints and hooks name shapes by geometry ID, links their chain by the file's number,
    // groups and widgets entities by entity ID, shapes their rigid body by body ID.
    util::HashMap_Closed<int, physics::GeomPtr> m_geomsByID;
    util::HashMap_Closed<unsigned, util::SharedPtr<Chain>> m_chainsByID;
    util::HashMap_Closed<unsigned, EntityPtr> m_entitiesByID;
    util::HashMap_Closed<unsigned, physics::BodyPtr> m_bodiesByID;
    // The base transform of every plane the plane creator made; joint anchors are undone by it.
    util::HashMap_Closed<physics::GeomPtr, math::TMat2D<float>> m_planeBases;
    // What the current reading made: entities and water.
    GroupPtr m_loadedGroup;

private:
    struct SceneFile;
    static void ReadSceneFile(SceneFile& file);
    static void ParseSceneFile(SceneFile& file, const util::String& sceneName);
    GroupPtr RunSceneFile(const SceneFile& file, const util::String& sceneName);
    void ApplyOldBorders();
    static void ApplyOldGravity();
    static void PrepareFullLoad(const util::String& name, const util::String& path);
    static void FrameLoadedScene();
    static void PlaceImport(GroupPtr group);

    script::ObjectPtr AddJoint(const Record& record, const util::SharedPtr<JointEntity>& joint);
    script::ObjectPtr AddHook(const Record& record, const util::SharedPtr<HookEntity>& hook);
    // The entities of the IDs, each once; IDs the table lacks are entered empty.
    GroupPtr GroupOfEntityIDs(const Record& record);
    math::Vec2 FromPlaneBase(const physics::GeomPtr& geom, const math::Vec2& anchor) const;
    void RegisterCommands();
};

using SerializerCreator = script::ObjectPtr (Serializer::*)(const Serializer::Record& record);

// Runs a creator command's argument, an inline function of no parameters, and hands the
// variables its call left to the creator; anything else is refused before anything is made.
script::ObjectPtr Helper(SerializerCreator creator, const script::ObjectPtr& argument,
                         const script::Settings& settings);
// Calls the argument, an inline function of no parameters, and copies the variables its call
// left into the record.
void ReadRecord(const script::ObjectPtr& argument, const script::Settings& settings,
                script::ReflectedSerializer& record);
// "loadScene" and "importVexolet": the name, loaded or imported.
void LoadHelper(const script::ObjectPtr& argument, bool import);
// "surfaces" (outline, then holes), else "vecs" (one outline), appended to dest.
void ReadPolygonSurface(const script::ReflectedSerializer& record, geom::SurfaceList& dest);

// The statements of a block joined as the top level of a file: ";" and a newline between.
util::String JoinStatements(const script::CodeBlock& block);

} // namespace app
