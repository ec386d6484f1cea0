#pragma once

#include "app/Entity.h"
#include "math/Mat2D.h"
#include "physics/body/Geom.h"
#include "script/Objects.h"
#include "util/HashMap_Closed.h"
#include "util/Singleton.h"

#include <vector>

namespace script
{
class FunctionCall;
class Variable;
using VariablePtr = util::SharedPtr<Variable>;
} // namespace script

namespace app
{

class Chain;
class Group;
class Widget;
using GroupPtr = util::SharedPtr<Group>;

// Writes scenes and Vexolets as the script text that recreates them; made at start-up, before
// the configuration runs. The tables serve the scene reader.
class Serializer : public util::Pointee, public util::Singleton<Serializer>
{
public:
    Serializer();
    // Releases the tables in the reverse of their order here.
    ~Serializer() override;

    // The whole scene to the path, whose ending chooses the file kind; throws on failure.
    void SaveScene(const util::String& path);
    // The scene's text: header, settings, filter, entities, water, groups, bound widgets.
    static util::String MakeSceneText();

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

    // Enters an entity that exists already into the ID tables, replacing earlier entries, so
    // that statements run afterwards can name it and, for a shape, its geometry.
    void RegisterEntity(EntityPtr entity);

    static util::String SerializeVexolet(GroupPtr group);
    void SaveVexolet(GroupPtr group, const util::String& path);

    util::HashMap_Closed<int, physics::GeomPtr> m_geomIDs;
    util::HashMap_Closed<unsigned, util::SharedPtr<Chain>> m_chainIDs;
    util::HashMap_Closed<unsigned, EntityPtr> m_entityIDs;
    util::HashMap_Closed<unsigned, physics::BodyPtr> m_bodyIDs;
    util::HashMap_Closed<physics::GeomPtr, math::TMat2D<float>> m_geomTransforms;
    GroupPtr m_group;
};

// The statements of a block joined as the top level of a file: ";" and a newline between.
util::String JoinStatements(const script::CodeBlock& block);

} // namespace app
