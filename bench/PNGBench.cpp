/*
 * Two benchmarks time the in-process PNG code beside a child process that does the same job on
 * files. Each builds the picture once and puts its input files in a temporary directory. In every
 * iteration it then times our call in memory and runs the peer on a big and a tiny picture. The
 * three running sums go to Report, which turns them into per-iteration counters, and the directory
 * is removed last, once any file sizes have been read.
 */
#include "ChildProcess.h"

#include "rendering/Image.h"
#include "rendering/PNGManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Our PNG encoder and decoder against ImageMagick's convert on the same 1024 x 1024 RGBA
// picture, both at zlib's default level 6 with adaptive filters. convert's start-up, timed on
// a 1 x 1 picture in the same iteration, is subtracted from its figure.
namespace
{

const int kSize = 1024;

// Like a screenshot: a smooth gradient, flat discs, a noisy strip, and a soft alpha edge.
std::vector<unsigned char> Picture(int size)
{
    // The fixed seed gives the same noise on every run, so timings and byte counts stay
    // comparable.
    std::mt19937 random(11);
    std::vector<unsigned char> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            unsigned char* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = (unsigned char)(x * 255 / size);
            p[1] = (unsigned char)(y * 255 / size);
            p[2] = 128;
            p[3] = 255;
            // Disc centres repeat every 256 pixels from 128, so a 1024-pixel side has four, at
            // 128, 384, 640 and 896.
            const float dx = float(x % 256 - 128), dy = float(y % 256 - 128);
            if (std::hypot(dx, dy) < 80)
            {
                p[0] = 230;
                p[1] = 120;
                p[2] = 30;
            }
            // For size 1024 this is rows 513 to 639. It comes after the discs and so overwrites
            // the upper part of the third row of them.
            if (y > size / 2 && y < size / 2 + size / 8)
                p[0] = p[1] = p[2] = (unsigned char)(random() & 0xFF);
            // Alpha falls by 4 a column without a jump: column 960 keeps 255, 961 gets 63 * 4 - 1
            // = 251, and 1023 gets 3.
            if (x > size - 64)
                p[3] = (unsigned char)((size - x) * 4 - 1);
        }
    return pixels;
}

std::string TemporaryDir()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array; the returned
    // string copies it before the array goes away.
    char pattern[] = "/tmp/vexo-bench-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

// The directory with the four files a benchmark leaves in it.
void RemoveDir(const std::string& dir)
{
    // rmdir removes only an empty directory, so any further file a benchmark writes has to be
    // listed here.
    for (const char* name : {"big.rgba", "tiny.rgba", "big.png", "tiny.png"})
        std::remove((dir + "/" + name).c_str());
    ::rmdir(dir.c_str());
}

void WriteFile(const std::string& path, const void* data, size_t size)
{
    // The stream is a temporary, closed at the end of this statement, so the data is written out
    // before a child process opens the file.
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(data), std::streamsize(size));
}

long FileSize(const std::string& path)
{
    struct stat info;
    // A missing file gives -1, which would show up as the convert_bytes counter.
    return ::stat(path.c_str(), &info) == 0 ? long(info.st_size) : -1;
}

double RunConvert(const std::vector<std::string>& arguments)
{
    return benchpeer::RunSilenced("convert", arguments);
}

template <class F> double Seconds(F work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// convert's options for zlib level 6 with adaptive filters, RGBA output and no extra chunks.
const std::vector<std::string> kConvertPNGOptions = {"-quality", "65", "-strip"};

std::vector<std::string> EncodeCommand(const std::string& raw, int size, const std::string& png)
{
    // Raw RGBA has no header, so the size and depth must stand before the input name.
    std::vector<std::string> command = {"-size", std::to_string(size) + "x" + std::to_string(size),
                                        "-depth", "8", "rgba:" + raw};
    command.insert(command.end(), kConvertPNGOptions.begin(), kConvertPNGOptions.end());
    command.push_back("PNG32:" + png);
    return command;
}

void Report(benchmark::State& state, double ours, double convert, double startup)
{
    const double n = double(state.iterations());
    // All three arguments are sums of seconds over the run. With 20 iterations, convert 2.4 and
    // startup 0.4 give 0.1 s each; ours at 1.0 is then 0.05 s, a ratio of 0.5. A ratio below 1
    // means ours is faster, and 0 marks a difference that was not positive.
    const double theirs = (convert - startup) / n;
    state.counters["vexo_ms"] = 1000 * ours / n;
    state.counters["convert_ms"] = 1000 * theirs;
    state.counters["ratio"] = theirs > 0 ? (ours / n) / theirs : 0;
}

void BM_EncodePNGAgainstConvert(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = Picture(kSize);
    const std::string dir = TemporaryDir();
    WriteFile(dir + "/big.rgba", pixels.data(), pixels.size());
    // Four bytes are the first pixel alone, a whole 1 x 1 picture.
    WriteFile(dir + "/tiny.rgba", pixels.data(), 4);
    rendering::PNGManager* manager = rendering::PNGManager::GetInstance();
    double ours = 0, convert = 0, startup = 0;
    size_t ourBytes = 0;
    for (auto _ : state)
    {
        // A new buffer each time makes every encode pay for growing its output.
        util::VectorPOD<char> out;
        const double t = Seconds([&] { manager->SavePNG(pixels.data(), kSize, kSize, true, out); });
        // Under UseManualTime only this value counts as the iteration's time, so the convert runs
        // below stay out of it.
        state.SetIterationTime(t);
        ours += t;
        ourBytes = out.size();
        convert += RunConvert(EncodeCommand(dir + "/big.rgba", kSize, dir + "/big.png"));
        startup += RunConvert(EncodeCommand(dir + "/tiny.rgba", 1, dir + "/tiny.png"));
    }
    Report(state, ours, convert, startup);
    state.counters["vexo_bytes"] = double(ourBytes);
    state.counters["convert_bytes"] = double(FileSize(dir + "/big.png"));
    RemoveDir(dir);
}
// The count is fixed because the library would otherwise choose it from the manual time, which
// leaves out the much longer wait for the child processes.
BENCHMARK(BM_EncodePNGAgainstConvert)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Both decode the same file, ours, back to RGBA bytes.
void BM_DecodePNGAgainstConvert(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = Picture(kSize);
    util::VectorPOD<char> big, tiny;
    // Encoding happens before the loop, so it is in neither decoding figure.
    rendering::PNGManager::GetInstance()->SavePNG(pixels.data(), kSize, kSize, true, big);
    rendering::PNGManager::GetInstance()->SavePNG(pixels.data(), 1, 1, true, tiny);
    const std::string dir = TemporaryDir();
    WriteFile(dir + "/big.png", big.data(), big.size());
    WriteFile(dir + "/tiny.png", tiny.data(), tiny.size());
    double ours = 0, convert = 0, startup = 0;
    for (auto _ : state)
    {
        // Declared outside the timed lambda, so that freeing the pixels falls after the clock has
        // stopped.
        rendering::ImageRGBA32Ptr image;
        const double t = Seconds(
            [&] {
                image = rendering::ImageRGBA32::LoadFileFromData(big.data(), big.size(), "big.png");
            });
        benchmark::DoNotOptimize(image.Get());
        state.SetIterationTime(t);
        ours += t;
        convert += RunConvert({dir + "/big.png", "-depth", "8", "rgba:" + dir + "/big.rgba"});
        startup += RunConvert({dir + "/tiny.png", "-depth", "8", "rgba:" + dir + "/tiny.rgba"});
    }
    Report(state, ours, convert, startup);
    state.counters["png_bytes"] = double(big.size());
    RemoveDir(dir);
}
BENCHMARK(BM_DecodePNGAgainstConvert)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
