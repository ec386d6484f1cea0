#include "script/Reflection.h"

#include "script/Parser.h"
#include "util/FileSystem.h"

#include <cstdlib>

namespace script
{

namespace
{

// The scopes' destructors use static registries; the instance must go before they do.
void ReleaseReflectionAtExit()
{
    Reflection::s_instance = nullptr;
}

} // namespace

Reflection::Reflection() : Reflected("unnamed", util::WeakPtr<ClassObject>())
{
    SetReflectedName("Reflection");
    AddMemberCmd1<Reflection, util::String>("ExecuteCode", &Reflection::ExecuteCode);
    AddMemberCmd1<Reflection, util::String>("ExecuteFile", &Reflection::ExecuteFile);
    std::atexit(ReleaseReflectionAtExit);
}

Reflection::~Reflection() = default;

ObjectPtr Reflection::ExecuteCode(const util::String& code)
{
    return Parser::GetInstance()->ExecuteCode(code);
}

// Scene files come from other people: the programs they run may not reach other files.
ObjectPtr Reflection::ExecuteFile(const util::String& fileName)
{
    Parser* parser = Parser::GetInstance();
    if (parser->IsRunningSceneCode())
    {
        logging::Log(logging::LOG_WARNING,
                     "ExecuteFile refused in scene code: \"" + fileName + "\"");
        return ObjectPtr(new ErrorObject());
    }
    const util::FileSystem* fileSystem = util::FileSystem::GetInstance();
    util::String path = fileName;
    if (!fileSystem->Exists(path, false))
    {
        path = fileSystem->GetWorkDir() + fileName;
        if (!fileSystem->Exists(path, false))
            THROW(ScriptException, "No file found with the name \"" + fileName + "\"");
    }
    // A text that does not parse has been reported by the parser; none of it runs.
    const ReflectedPtr& root = parser->GetRootScope();
    const CodeBlockPtr code = parser->Parse(fileSystem->ReadTextFile(path), root, path);
    if (!code)
        return ObjectPtr(new ErrorObject());
    parser->Execute(code, root);
    return ObjectPtr(new Void());
}

} // namespace script
