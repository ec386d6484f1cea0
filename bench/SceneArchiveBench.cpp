#include "AgainstPeer.h"
#include "ChildProcess.h"
#include "SourceWorkDir.h"
#include "WindowedCore.h"

#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/files/Checksum.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Scene archives of 100 to 100 000 boxes sharing 20 textures of 1 MB against the system's
// "zip -6" of the same members, whose start-up, timed on an archive of one empty member in
// the same iteration, is subtracted; the archive's thumbnail of a scene of as many boxes
// against libpng writing the same pixels with its defaults; and the member checksum against
// zlib's Adler-32.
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

const int kThumbnailSide = 512;

// The window the thumbnail is drawn in; llvmpipe draws on the calling thread, so that the
// drawing counts in that thread's time.
bool UseThumbnailWindow()
{
    setenv("LP_NUM_THREADS", "0", 0);
    const math::Vec2i size =
        benchcore::WindowedCore(math::Vec2i(640, 640))->GetCurrentParams().resolution;
    benchtext::UseSourceWorkDir();
    return size.x >= kThumbnailSide && size.y >= kThumbnailSide;
}

// The boxes of the archive rows, in the scene: a row through the middle of the view.
void FillSceneWithBoxes(int count)
{
    app::Scene& scene = *app::Scene::GetInstance();
    scene.ClearScene();
    scene.RemoveAllEntities();
    for (int i = 0; i < count; ++i)
        scene.AddEntity(app::EntityPtr(new app::BoxEntity(util::SharedPtr<physics::Box>(
            new physics::Box(math::Vec2(1, 1), math::Vec2(float(i), 0))))));
}

// The RGB pixels of a PNG, top row first, by libpng; empty when it cannot read them.
std::vector<unsigned char> DecodeRGB(const util::VectorPOD<char>& png, png_image& image)
{
    image = png_image();
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> pixels;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return pixels;
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    return pixels;
}

void AppendPNGBytes(png_structp png, png_bytep data, size_t length)
{
    std::vector<char>& out = *static_cast<std::vector<char>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

// libpng's defaults, row by row: deflate level 6 and its own filter choice.
void EncodeRGBWithLibpng(const std::vector<unsigned char>& pixels, int width, int height,
                         std::vector<char>& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return;
    }
    png_set_write_fn(png, &out, &AppendPNGBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels.data() + size_t(y) * size_t(width) * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

void BM_ArchiveThumbnailAgainstLibpng(benchmark::State& state)
{
    physics::Simulation::GetInstance();
    if (!UseThumbnailWindow())
    {
        state.SkipWithError("no window of 512 x 512 (run this benchmark alone)");
        return;
    }
    app::App::GetInstance();
    FillSceneWithBoxes(int(state.range(0)));
    util::VectorPOD<char> thumbnail;
    // The first drawing loads the shaders.
    app::Serializer::MakeThumbnail(thumbnail);
    png_image image;
    const std::vector<unsigned char> pixels = DecodeRGB(thumbnail, image);
    if (pixels.empty() || image.width != kThumbnailSide || image.height != kThumbnailSide)
    {
        state.SkipWithError("no thumbnail of 512 x 512");
        return;
    }
    std::vector<char> peer;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            thumbnail.clear();
            app::Serializer::MakeThumbnail(thumbnail);
        },
        [&] { EncodeRGBWithLibpng(pixels, kThumbnailSide, kThumbnailSide, peer); });
    png_image again;
    if (DecodeRGB(thumbnail, again) != pixels)
        state.SkipWithError("the thumbnail's pixels changed between drawings");
    // Both encoders choose the same filters at the same level: the files are the same too.
    state.counters["same_file"] =
        std::equal(thumbnail.begin(), thumbnail.end(), peer.begin(), peer.end()) ? 1 : 0;
    state.counters["ours_bytes"] = double(thumbnail.size());
    state.counters["peer_bytes"] = double(peer.size());
    app::Scene::GetInstance()->ClearScene();
    app::Scene::GetInstance()->RemoveAllEntities();
}
BENCHMARK(BM_ArchiveThumbnailAgainstLibpng)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
