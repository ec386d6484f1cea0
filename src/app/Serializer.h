#pragma once

#include "app/Entity.h"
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

    static util::String SerializeVexolet(GroupPtr group);
    void SaveVexolet(GroupPtr group, const util::String& path);

    // The PNG of a 512 x 512 picture of the scene under the present camera, drawn into the
    // window's lower-left corner; empty when the window is smaller than that either way.
    static void MakeThumbnail(util::VectorPOD<char>& png);
    // Warns about every member of an archive opened for reading that its checksum list does
    // not vouch for; the archive loads all the same.
    static void VerifyChecksums(util::SharedPtr<util::Zip> archive);
    // The value of a hexadecimal digit of either case; any other character is warned about
    // and counts as 0.
    static int ParseHexDigit(char c);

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
