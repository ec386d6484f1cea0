#include "AgainstPeer.h"
#include "ChildProcess.h"

#include "app/entities/BoxEntity.h"
#include "app/files/Checksum.h"
#include "app/files/SceneStatements.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Scene archives of 100 to 100 000 boxes sharing 20 textures of 1 MB against the system's
// "zip -6" of the same members, whose start-up, timed on an archive of one empty member in
// the same iteration, is subtracted; and the member checksum against zlib's Adler-32.
namespace
{

const int kTextureCount = 20;
const size_t kTextureSize = size_t(1) << 20;

std::string TemporaryDir()
{
    char pattern[] = "/tmp/vexo-archivebench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// Like a packed picture: bytes that do not compress.
std::string NoiseBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

std::string TextureName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "t%02d.png", i);
    return name;
}

// A box statement of the length a saved box has.
std::string SceneText(int entityCount)
{
    std::string text = "// Vexo scene\n\n";
    for (int i = 0; i < entityCount; ++i)
        text += "Scene.addBox {\n    entityID = " + std::to_string(i) +
                ";\n    color = [0.301, 0.702, 0.205, 1.0];\n    pos = [" + std::to_string(i) +
                ".5, 2.25];\n    size = [1.0, 1.0];\n    texture = \"" +
                TextureName(i % kTextureCount) + "\";\n    zDepth = " + std::to_string(i) +
                ".0\n};\n";
    return text;
}

long FileSize(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

// zip at level 6 without extra attributes, in the directory.
double RunZip(const std::string& directory, std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"-q", "-X", "-6"});
    return benchpeer::RunSilenced("zip", arguments, directory);
}

template <class F> double Seconds(F work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The work directory with its textures, and the boxes that name them.
struct ArchiveWork
{
    explicit ArchiveWork(int entityCount) : dir(TemporaryDir()), text(SceneText(entityCount))
    {
        // The world's own geometry takes the first ID, so the simulation comes before boxes.
        physics::Simulation::GetInstance();
        util::FileSystem* files = util::FileSystem::GetInstance();
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        files->SetWorkDir(dir + "/");
        files->CreateDirectories(files->GetTextureDir());
        for (int i = 0; i < kTextureCount; ++i)
        {
            const std::string bytes = NoiseBytes(kTextureSize, unsigned(i));
            files->WriteBinaryFile(files->GetTextureDir() + TextureName(i), bytes.data(),
                                   bytes.size());
            members.push_back("textures/" + TextureName(i));
        }
        for (int i = 0; i < entityCount; ++i)
        {
            const util::SharedPtr<app::BoxEntity> box(
                new app::BoxEntity(util::SharedPtr<physics::Box>(
                    new physics::Box(math::Vec2(1, 1), math::Vec2(float(i), 0)))));
            box->FindVariable("texture")->SetValue(
                script::ToObject(TextureName(i % kTextureCount)));
            entities.push_back(box);
        }
        // The peer's copies of the two members that ours makes in memory.
        files->WriteBinaryFile(dir + "/scene.vxn", text.data(), text.size());
        files->WriteBinaryFile(dir + "/checksums.txt", text.data(), 64 * kTextureCount);
        files->WriteBinaryFile(dir + "/empty", "", 0);
    }
    ~ArchiveWork()
    {
        const std::string command = "rm -rf '" + dir + "'";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    }

    std::string dir;
    std::string text;
    std::vector<std::string> members;
    std::vector<app::EntityPtr> entities;
};

void BM_WriteSceneArchiveAgainstZip(benchmark::State& state)
{
    ArchiveWork work(int(state.range(0)));
    std::vector<std::string> zipArguments = {"peer.zip", "scene.vxn"};
    zipArguments.insert(zipArguments.end(), work.members.begin(), work.members.end());
    zipArguments.push_back("checksums.txt");
    double ours = 0, zip = 0, startup = 0;
    for (auto _ : state)
    {
        const double t =
            Seconds([&] { app::WriteSceneFile(work.text, work.dir + "/ours.vxz", work.entities); });
        state.SetIterationTime(t);
        ours += t;
        std::remove((work.dir + "/peer.zip").c_str());
        std::remove((work.dir + "/startup.zip").c_str());
        zip += RunZip(work.dir, zipArguments);
        startup += RunZip(work.dir, {"startup.zip", "empty"});
    }
    const double n = double(state.iterations());
    const double theirs = (zip - startup) / n;
    state.counters["vexo_ms"] = 1000 * ours / n;
    state.counters["zip_ms"] = 1000 * theirs;
    state.counters["ratio"] = theirs > 0 ? (ours / n) / theirs : 0;
    state.counters["vexo_bytes"] = double(FileSize(work.dir + "/ours.vxz"));
    state.counters["zip_bytes"] = double(FileSize(work.dir + "/peer.zip"));
}
BENCHMARK(BM_WriteSceneArchiveAgainstZip)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The same sums over the same 16 MB; zlib's loop is unrolled, ours plain.
void BM_ChecksumAgainstAdler32(benchmark::State& state)
{
    const std::string bytes = NoiseBytes(size_t(16) << 20, 85);
    uint32_t ourSum = 0;
    uLong peerSum = 0;
    const uLong seed = (uLong(app::kChecksumStartB) << 16) | app::kChecksumStartA;
    benchpeer::RunAgainstPeer(
        state, [&] { ourSum = app::CalcChecksum(bytes.data(), bytes.size()); },
        [&] {
            peerSum =
                adler32(seed, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        });
    if (ourSum != peerSum)
        state.SkipWithError("the checksums differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ChecksumAgainstAdler32)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
