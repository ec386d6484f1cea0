#include "FakeCoreWindow.h"

#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/LaserSink.h"
#include "app/files/Checksum.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "rendering/TextureManager.h"
#include "script/KeyBinder.h"
#include "script/Parser.h"
#include "script/Reflection.h"
#include "script/SceneCode.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"
#include "support/ScratchDir.h"
#include "support/TestData.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using util::String;

// Scene code runs under a smaller budget than the program's, so that the rows that spend it
// all stay quick; the limit is reached the same way.
const uint64_t kStepBudget = 50000;

const char* const kBox = "Scene.addBox {pos = [1.0, 2.0]}";

// Zip members built by hand, so that an archive may state what no writer would.
struct Member
{
    String name;
    // Deflated unless stored.
    String bytes;
    bool stored = true;
    uint64_t size = 0;
    uint32_t crc = 0;
};

Member Stored(const String& name, const String& bytes)
{
    Member member{name, bytes, true, bytes.size(), 0};
    member.crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    return member;
}

// A member of that many zero bytes, deflated: large unpacked, small on disk.
Member Zeros(const String& name, uint64_t size)
{
    static std::map<uint64_t, Member> s_made;
    const auto made = s_made.find(size);
    if (made != s_made.end())
    {
        Member member = made->second;
        member.name = name;
        return member;
    }
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    const std::vector<Bytef> chunk(1 << 20, 0);
    std::vector<Bytef> out(1 << 16);
    Member member{name, String(), false, size, 0};
    for (uint64_t left = size;;)
    {
        const uInt part = uInt(std::min<uint64_t>(left, chunk.size()));
        stream.next_in = const_cast<Bytef*>(chunk.data());
        stream.avail_in = part;
        member.crc = uint32_t(crc32(member.crc, chunk.data(), part));
        left -= part;
        const int flush = left ? Z_NO_FLUSH : Z_FINISH;
        do
        {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            member.bytes.append(reinterpret_cast<const char*>(out.data()),
                                out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (!left)
            break;
    }
    deflateEnd(&stream);
    s_made[size] = member;
    return member;
}

void Put16(String& out, unsigned value)
{
    out += char(value & 0xff);
    out += char((value >> 8) & 0xff);
}

void Put32(String& out, uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

void WriteZip(const String& path, const std::vector<Member>& members)
{
    String data;
    String directory;
    for (const Member& member : members)
    {
        const uint32_t offset = uint32_t(data.size());
        String common;
        Put16(common, 20);
        Put16(common, 0);
        Put16(common, member.stored ? 0 : 8);
        Put16(common, 0);
        Put16(common, 0x21);
        Put32(common, member.crc);
        Put32(common, uint32_t(member.bytes.size()));
        Put32(common, uint32_t(member.size));
        Put16(common, unsigned(member.name.size()));
        Put16(common, 0);
        Put32(data, 0x04034b50);
        data += common + member.name + member.bytes;
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        directory += common;
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += member.name;
    }
    String end;
    Put32(end, 0x06054b50);
    Put32(end, 0);
    Put16(end, unsigned(members.size()));
    Put16(end, unsigned(members.size()));
    Put32(end, uint32_t(directory.size()));
    Put32(end, uint32_t(data.size()));
    Put16(end, 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data << directory << end;
}

// The scene member with the checksum list the writer would give it.
std::vector<Member> WithChecksums(std::vector<Member> members)
{
    String list;
    for (const Member& member : members)
    {
        char line[32];
        std::snprintf(line, sizeof line, " %x\n",
                      unsigned(app::CalcChecksum(member.bytes.data(), member.bytes.size())));
        list += "\"" + member.name + "\"" + line;
    }
    members.push_back(Stored("checksums.txt", list));
    return members;
}

enum Outcome
{
    // The load failed: the open scene is as it was.
    kKept,
    // The scene was replaced by what the file made, its bad statements skipped.
    kLoaded,
};

struct HostileRow
{
    // Under the data folder's "scenes/hostile/", or made by write into the scene directory.
    const char* file;
    // Part of a warning or error the load must log; null: none is needed.
    const char* message;
    Outcome outcome;
    // Entities of the loaded scene.
    size_t entities;
    std::function<void(const String& path)> write;
};

struct SegmentCount : app::LaserSink
{
    void Add(const app::LaserSegment&) override { ++segments; }
    size_t segments = 0;
};

// Every file under the directory with its bytes.
std::map<String, String> FilesUnder(const String& dir)
{
    std::map<String, String> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        files[entry.path().string()] =
            entry.is_regular_file() ? testsupport::ReadDiskFile(entry.path().string()) : "dir";
    return files;
}

// The child: the runtime core on the fake video, the objects published as at start-up, the
// shell's load of each file; each broken promise is a line on stderr.
class HostileSceneRun
{
public:
    HostileSceneRun()
    {
        testsupport::PublishMissing({core::Subsystem::GetInstance(), app::Defaults::GetInstance(),
                                     physics::Simulation::GetInstance(), app::Scene::GetInstance(),
                                     app::FileInfo::GetInstance(),
                                     script::Reflection::GetInstance(), app::App::GetInstance()});
        app::Serializer::GetInstance();
        script::SceneCode::SetStepBudget(kStepBudget);
        m_work = util::FileSystem::GetInstance()->GetWorkDir();
        // Relative writes would land here too.
        if (chdir(m_work.c_str()) != 0)
            Fail("", "cannot enter the work directory");
        fs::create_directories(m_work + "scenes");
        fs::create_directories(m_work + "textures");
        // What a scene might be after: the user's settings and files beside the scenes.
        std::ofstream(m_work + "config.cfg") << "App.maxUndo = 30";
        std::ofstream(m_work + "autoexec.cfg") << "Scene.Clear";
        std::ofstream(m_work + "x.png") << "not a picture";
        std::ofstream(m_work + "scenes/empty.vxn") << "";
        // Small enough for a row to pass it.
        script::Parser::GetInstance()->ExecuteCode("Scene.maxEntities = 5");
    }

    int Run(const HostileRow& row)
    {
        const String path = m_work + "scenes/" + row.file;
        if (row.write)
            row.write(path);
        else
            std::ofstream(path, std::ios::binary) << testsupport::ReadDiskFile(
                testsupport::DataPath((String("scenes/hostile/") + row.file).c_str()));
        app::Scene& scene = *app::Scene::GetInstance();
        scene.ResetScene();
        scene.RemoveAllEntities();
        const util::SharedPtr<app::BoxEntity> open(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(math::Vec2(1, 1), math::Vec2(3, 4)))));
        scene.AddEntity(open);
        scene.m_title = String("open");
        const std::map<String, String> before = FilesUnder(m_work);
        int failures = 0;
        {
            testsupport::LogCapture log;
            String name = row.file;
            app::App::GetInstance()->GetGUI().LoadScene(name, false);
            // Textures load when they are drawn.
            rendering::TextureManager::GetInstance()->LoadAll();
            // And pens shine.
            for (const app::EntityPtr& entity : scene.m_entityList)
                if (auto* pen = dynamic_cast<app::LaserPenEntity*>(entity.Get()))
                {
                    SegmentCount sink;
                    pen->TraceLaser(pen->GetPos(), math::Vec2(1, 0), 0.1f,
                                    script::ObjectToValue<float>(pen->FindValue("fadeDist")), sink);
                }
            bool found = !row.message;
            for (const String& text : log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}))
                found = found || text.find(row.message) != String::npos;
            if (!found)
            {
                String logged;
                for (const String& text : log.Texts())
                    logged += "\n    " + text;
                failures += Fail(row.file, String("no \"") + row.message + "\" in" + logged);
            }
        }
        const app::EntityList& entities = scene.m_entityList;
        if (row.outcome == kKept &&
            (entities.size() != 1 || entities[0].Get() != open.Get() ||
             open->GetGeom()->GetWorldTransform().tx != 3 || scene.m_title.Get() != "open"))
            failures += Fail(row.file, "the open scene changed");
        if (row.outcome == kLoaded && (entities.size() != row.entities || scene.HasEntity(open)))
            failures += Fail(row.file, "loaded " + std::to_string(entities.size()) +
                                           " entities, not " + std::to_string(row.entities));
        if (FilesUnder(m_work) != before)
            failures += Fail(row.file, "a file changed");
        const auto* keys = dynamic_cast<const script::KeyBinder*>(
            script::Parser::GetInstance()->GetRootScope()->FindValue("Keys").Get());
        if (!keys || keys->GetBindings().size() != 0)
            failures += Fail(row.file, "a key is bound");
        if (core::Subsystem::GetInstance()->IsExitRequested())
            failures += Fail(row.file, "the program was asked to end");
        if (script::SceneCode::IsRunning())
            failures += Fail(row.file, "scene code still runs");
        // The program goes on: the next scene loads as it should.
        {
            testsupport::LogCapture log;
            app::Serializer::GetInstance()->Load("empty", false);
            if (!scene.m_entityList.empty() ||
                !log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
                failures += Fail(row.file, "the empty scene after it does not load as empty");
        }
        fs::remove(path);
        return failures;
    }

private:
    static int Fail(const String& file, const String& what)
    {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
        return 1;
    }

    String m_work;
};

const HostileRow kRows[] = {
    // Commands that end the program, run or write files, bind keys: refused, the rest loads.
    {"exit.vxn", "System.exit refused in scene code", kLoaded, 1, nullptr},
    {"screenshot.vxn", "System.screenshot refused in scene code", kLoaded, 1, nullptr},
    {"executefile.vxn", "ExecuteFile refused in scene code: \"config.cfg\"", kLoaded, 1, nullptr},
    {"saveas.vxn", "SaveAs refused in scene code: \"config.cfg\"", kLoaded, 1, nullptr},
    {"bind.vxn", "Keys.bind refused in scene code", kLoaded, 1, nullptr},
    // Endless work: the call depth and the step budget end it.
    // Each load from scene code costs a share of the budget; the one past it is refused before
    // it clears the scene the last one made.
    {"itself.vxn", "Scene \"itself\" ran past its budget", kLoaded, 1, nullptr},
    // Loading itself twice would load scenes without end.
    {"twice.vxn", "ran past its budget", kLoaded, 1, nullptr},
    {"recursion.vxn", "Stack overflow! Please don't make too deep function calls", kLoaded, 1,
     nullptr},
    {"blowup.vxn", "Scene \"blowup\" ran past its budget of 50000 evaluation steps", kLoaded, 1,
     nullptr},
    {"brackets.vxn", "not loaded: its text does not parse", kKept, 0, nullptr},
    {"values.vxn", "Expected vector of length 2, got list of length 1", kLoaded, 1, nullptr},
    // Textures that name files outside the search directories, or no picture.
    {"texture-passwd.vxn", "Failed to find image \"/etc/passwd\"", kLoaded, 1, nullptr},
    {"texture-parent.vxn", "Failed to find image \"../../x.png\"", kLoaded, 1, nullptr},
    {"texture-config.vxn", "Failed to find image \"config.cfg\"", kLoaded, 1, nullptr},
    // Numbers no shape can have.
    {"nan-sizes.vxn", "Shape with a size or place that is no finite number", kLoaded, 1, nullptr},
    // Joint ends that are no point take the other end's; pens are refused.
    {"nan-anchors.vxn", "Pen at a point that is no finite number", kLoaded, 5, nullptr},
    {"polytrans-zero.vxn", "Failed to evaluate: Scene.addPolygon", kLoaded, 0, nullptr},
    {"laser.vxn", "A laser pen's \"velocity\" must be above 0; it shines no beam", kLoaded, 3,
     nullptr},
    {"chain.vxn", "index < 100000", kLoaded, 1, nullptr},
    // The user's budget of entities holds, whatever the scene sets it to.
    {"many-boxes.vxn", "more entities than \"Scene\".maxEntities (5) allows", kLoaded, 5,
     [](const String& path)
     {
         std::ofstream file(path);
         file << "Scene.maxEntities = 1000;\n";
         for (int i = 0; i < 7; ++i)
             file << kBox << ";\n";
     }},
    // Pictures that decoded past their bytes; the scene's other shapes load.
    {"short-bmp.vxz", "the file is shorter than its header and pixels need", kLoaded, 2,
     [](const String& path)
     {
         // "BM", the file header and 15 bytes of an info header that states 40.
         String bmp = "BM";
         Put32(bmp, 29);
         Put32(bmp, 0);
         Put32(bmp, 26);
         Put32(bmp, 40);
         Put32(bmp, 4);
         Put32(bmp, 4);
         bmp += String(3, '\0');
         WriteZip(path, WithChecksums(
                            {Stored("scene.vxn", "Scene.addBox {pos = [1.0, 2.0]; texture = "
                                                 "\"short.bmp\"}; Scene.addBox {pos = [3.0, 2.0]}"),
                             Stored("short.bmp", bmp)}));
     }},
    {"sizeless-tga.vxz", "its TGA header states no size", kLoaded, 1,
     [](const String& path)
     {
         // Colour map type 2: no size the decoder would keep to.
         String tga(21, '\0');
         tga[1] = 2;
         tga[2] = 2;
         WriteZip(path, WithChecksums({Stored("scene.vxn", "Scene.addBox {pos = [1.0, 2.0]; "
                                                           "texture = \"x.tga\"}"),
                                       Stored("x.tga", tga)}));
     }},
    // The old format's garbage is named and skipped; the floor of old files comes with it.
    {"old-garbage.vxn", "Unknown garbage found in scene file: ", kLoaded, 2, nullptr},
    {"nul.vxn", "NUL byte in ", kKept, 0, nullptr},
    // Archives.
    {"huge-member.vxz", "Exception caught while loading scene: ", kKept, 0,
     [](const String& path)
     {
         WriteZip(path, WithChecksums({Stored("scene.vxn", kBox),
                                       Zeros("wood.png", util::Zip::MAX_MEMBER_SIZE + 1)}));
     }},
    {"many-large.vxz", "Exception caught while loading scene: ", kKept, 0,
     [](const String& path)
     {
         const uint64_t large = util::Zip::MAX_MEMBER_SIZE - 1;
         WriteZip(path, {Stored("scene.vxn", kBox), Zeros("a.png", large), Zeros("b.png", large),
                         Zeros("c.png", large)});
     }},
    {"escaping.vxz", "Unknown non-image file in .vxz: ../x", kLoaded, 1,
     [](const String& path)
     {
         WriteZip(path, WithChecksums({Stored("scene.vxn", kBox), Stored("../x", "up"),
                                       Stored("/abs/x", "root"), Stored("../x.png", "up"),
                                       Stored("/abs/y.png", "root")}));
     }},
    {"truncated.vxz", "Exception caught while loading scene: ", kKept, 0,
     [](const String& path)
     {
         WriteZip(path, WithChecksums({Stored("scene.vxn", kBox)}));
         fs::resize_file(path, fs::file_size(path) - 30);
     }},
    {"sceneless.vxz", "Exception caught while loading scene: ", kKept, 0,
     [](const String& path) { WriteZip(path, WithChecksums({Stored("notes.vxn", kBox)})); }},
    {"blank.vxz", nullptr, kLoaded, 0,
     [](const String& path) { WriteZip(path, WithChecksums({Stored("scene.vxn", "")})); }},
    {"bad-checksum.vxz", "BAD CHECKSUM FILE!", kLoaded, 1,
     [](const String& path) {
         WriteZip(path,
                  {Stored("scene.vxn", kBox), Stored("checksums.txt", "\"scene.vxn\" xyz\n")});
     }},
};

void RunTable()
{
    apptest::FakeCoreWindow window;
    HostileSceneRun run;
    int failures = 0;
    for (const HostileRow& row : kRows)
        failures += run.Run(row);
    std::fflush(stderr);
    std::_Exit(failures ? 1 : 0);
}

// Each file must be reported, leave the open scene as it was when it fails (or load with its
// bad statements skipped), write no file, bind no key and end. The runtime core wants a
// process of its own.
TEST(HostileScenesTest, EveryFileIsReportedAndTheProgramGoesOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTable(), testing::ExitedWithCode(0), "");
}

} // namespace
