// Arbitrary bytes as a downloaded scene: loaded as a text file (".vxn"), as the "scene.vxn"
// member of an archive (".vxz") and as the pictures of an archive whose boxes show them, the
// way the program loads a scene by its name. Nothing may crash, the step budget must end
// every run (libFuzzer's -timeout tells a hang), the scene may write no file, bind no key and
// leave nothing in the configuration the program would write, and afterwards the empty
// golden scene must load to an empty scene without a warning and the golden box scene to its
// one box.
#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/files/Checksum.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "logging/Log.h"
#include "physics/Simulation.h"
#include "script/KeyBinder.h"
#include "script/Parser.h"
#include "script/Reflection.h"
#include "script/SceneCode.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

void Quiet(void*, logging::LogLevel, const util::String&) {}

[[noreturn]] void Fail(const util::String& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

util::String ReadGolden(const char* name)
{
    std::ifstream in(util::String(VEXO_ROOT) + "/tests/app/data/scenes/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty())
        Fail(util::String("golden scene missing: ") + name);
    return text.str();
}

void WriteFile(const util::String& path, const util::String& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The members and a valid checksum list, as the writer leaves them.
void WriteArchive(const util::String& path,
                  const std::vector<std::pair<util::String, util::String>>& members)
{
    fs::remove(path);
    const util::SharedPtr<util::Zip> zip =
        util::Zip::Open(path, util::Zip::OPEN_CREATE | util::Zip::OPEN_TRUNCATE);
    util::String list;
    for (const auto& [name, bytes] : members)
    {
        zip->AddFile(name, bytes.data(), bytes.size());
        char line[64];
        std::snprintf(line, sizeof line, " %x\n",
                      unsigned(app::CalcChecksum(bytes.data(), bytes.size())));
        list += "\"" + name + "\"" + line;
    }
    zip->AddFile("checksums.txt", list.data(), list.size());
    zip->Close();
}

// The bytes as a picture of every kind the program reads, each shown by a box.
const char* const kPictureNames[] = {"fuzz.png", "fuzz.bmp", "fuzz.tga", "fuzz.jpg", "fuzz.raw"};

util::String PictureScene()
{
    util::String text;
    for (const char* name : kPictureNames)
        text += util::String("Scene.addBox {pos = [0.0, 0.0]; texture = \"") + name + "\"};\n";
    return text;
}

std::set<util::String> FilesUnder(const util::String& dir)
{
    std::set<util::String> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        found.insert(entry.path().string());
    return found;
}

// A work directory of its own, which is also the current one, and the objects scene text
// names, published as start-up publishes them.
struct Environment
{
    Environment()
    {
        char pattern[] = "/tmp/vexo-scene-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            Fail("no scratch directory");
        work = util::String(made) + "/";
        fs::create_directories(work + "scenes/vexolets");
        if (chdir(made) != 0)
            Fail("cannot enter the scratch directory");
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        util::FileSystem::GetInstance()->SetWorkDir(work);
        testsupport::PublishMissing({physics::Simulation::GetInstance(), app::Scene::GetInstance(),
                                     app::App::GetInstance(), app::FileInfo::GetInstance(),
                                     app::Defaults::GetInstance(),
                                     script::Reflection::GetInstance()});
        app::Serializer::GetInstance();
        const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        for (const script::VariablePtr& variable : root->GetVariables())
            rootNames.insert(variable->GetName());
        emptyScene = ReadGolden("empty.vxn");
        boxScene = ReadGolden("box.vxn");
        WriteFile(work + "scenes/empty.vxn", emptyScene);
        WriteFile(work + "scenes/box.vxn", boxScene);
        expectedFiles = FilesUnder(work);
        expectedFiles.insert(work + "scenes/fuzz.vxn");
        expectedFiles.insert(work + "scenes/fuzz.vxz");
        expectedFiles.insert(work + "scenes/pictures.vxz");
        // The state every run starts from: a golden scene loaded.
        app::Serializer::GetInstance()->Load("box", false);
    }

    // What a scene left in the root scope goes, so that runs do not pile up.
    void ForgetSceneVariables() const
    {
        const script::ReflectedPtr root = script::Parser::GetInstance()->GetRootScope();
        for (const script::VariablePtr& variable : root->GetVariables())
            if (!rootNames.count(variable->GetName()))
                root->RemoveVariable(variable->GetName());
    }

    util::String work;
    std::set<util::String> rootNames;
    util::String emptyScene;
    util::String boxScene;
    std::set<util::String> expectedFiles;
};

void LoadOne(const util::String& name)
{
    try
    {
        app::Serializer::GetInstance()->Load(name, false);
    }
    catch (const std::exception&)
    {
        // A file that cannot be read leaves the load; the scene-loading action reports it.
    }
}

// After any scene, the golden ones load as they always do.
void CheckGoldenLoads(const util::String& after)
{
    const app::EntityList& entities = app::Scene::GetInstance()->m_entityList;
    testsupport::LogCapture log;
    app::Serializer::GetInstance()->Load("empty", false);
    const util::StringList complaints = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
    if (!complaints.empty())
        Fail("the empty scene loaded after the " + after + " complains: " + complaints[0]);
    if (!entities.empty())
        Fail("the empty scene loaded after the " + after + " is not empty");
    app::Serializer::GetInstance()->Load("box", false);
    if (entities.size() != 1 || !log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
        Fail("the box scene loaded after the " + after + " is not its one box");
}

} // namespace

// The program ends without its static destructors, whose order among the singletons is not
// the one of a run.
void EndWithoutDestructors()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

// The first run enters a scratch directory, after which libFuzzer still reads and writes its
// corpus and artefact paths: they are made absolute before that.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<std::string> kept;
    kept.reserve(size_t(*argc));
    for (int i = 1; i < *argc; ++i)
    {
        const std::string argument = (*argv)[i];
        const size_t equals = argument.find('=');
        const bool pathFlag = argument.rfind("-artifact_prefix=", 0) == 0 ||
                              argument.rfind("-exact_artifact_path=", 0) == 0;
        if (!argument.empty() && argument[0] == '-' && !pathFlag)
            continue;
        const std::string path = pathFlag ? argument.substr(equals + 1) : argument;
        if (path.empty() || path[0] == '/')
            continue;
        std::string absolute = fs::absolute(path).string();
        // A prefix ending in "/" names a directory and must keep its slash.
        if (path.back() == '/' && absolute.back() != '/')
            absolute += '/';
        kept.push_back(pathFlag ? argument.substr(0, equals + 1) + absolute : absolute);
        (*argv)[i] = &kept.back()[0];
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    logging::SetLogTap(Quiet, nullptr);
    static const Environment s_environment;
    static const int s_ending = std::atexit(EndWithoutDestructors);
    (void)s_ending;
    script::SceneCode::SetStepBudget(20000);
    const util::String text(reinterpret_cast<const char*>(data), size);
    WriteFile(s_environment.work + "scenes/fuzz.vxn", text);
    WriteArchive(s_environment.work + "scenes/fuzz.vxz", {{"scene.vxn", text}});
    std::vector<std::pair<util::String, util::String>> pictures = {{"scene.vxn", PictureScene()}};
    for (const char* name : kPictureNames)
        pictures.emplace_back(name, text);
    WriteArchive(s_environment.work + "scenes/pictures.vxz", pictures);
    const struct
    {
        const char* name;
        const char* form;
    } forms[] = {{"fuzz.vxn", "text"}, {"fuzz.vxz", "archive"}, {"pictures.vxz", "pictures"}};
    script::Parser& parser = *script::Parser::GetInstance();
    for (const auto& form : forms)
    {
        // What the program would write as "config.cfg" and run at its next start.
        const util::String config = parser.RootScopeToCode();
        LoadOne(form.name);
        parser.Update();
        if (parser.RootScopeToCode() != config)
            Fail(util::String("the ") + form.form + " changed the configuration:\n" +
                 parser.RootScopeToCode());
        if (script::SceneCode::IsRunning())
            Fail(util::String("the ") + form.form + " left scene code running");
        const script::KeyBinder* keys = dynamic_cast<const script::KeyBinder*>(
            script::Parser::GetInstance()->GetRootScope()->FindValue("Keys").Get());
        if (keys && keys->GetBindings().size() != 0)
            Fail(util::String("the ") + form.form + " bound a key");
        s_environment.ForgetSceneVariables();
        CheckGoldenLoads(form.form);
        const std::set<util::String> files = FilesUnder(s_environment.work);
        for (const util::String& file : files)
            if (!s_environment.expectedFiles.count(file))
                Fail(util::String("the ") + form.form + " wrote " + file);
    }
    logging::SetLogTap(Quiet, nullptr);
    return 0;
}
