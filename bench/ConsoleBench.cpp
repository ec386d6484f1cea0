#include "BenchText.h"
#include "BenchWindow.h"
#include "gui/Console.h"
#include "gui/Runtime.h"
#include "rendering/Renderer.h"
#include "util/FileSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// One frame of an open console: only the lines that show are formatted and drawn, so a
// console holding 10000 long lines must draw about as fast as one holding 10.
namespace
{

core::WindowParams BenchWindowParams()
{
    core::WindowParams window;
    window.resolution = math::Vec2i(640, 480);
    return window;
}

// The program's own data directory, where the look and feel finds its font and borders.
void UseSourceData()
{
    const std::string suffix = "data/fonts";
    const std::string root =
        benchtext::kFontDir.substr(0, benchtext::kFontDir.size() - suffix.size());
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    util::FileSystem::GetInstance()->SetWorkDir(root);
}

gui::ConsolePtr OpenConsole(size_t lines)
{
    const gui::ConsolePtr console(new gui::Console());
    // Open at once, without the slide.
    for (const char* animation : {"scroll", "fade"})
        dynamic_cast<script::TAttrib<bool>&>(*console->FindVariablePtr(animation)).Set(false);
    for (size_t i = 0; i < lines; ++i)
        console->Print(benchtext::Paragraph(300 + i % 7));
    console->Toggle();
    return console;
}

double TimeFrame(gui::Console& console)
{
    const auto start = std::chrono::steady_clock::now();
    console.Draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both consoles in every iteration, so that machine load falls on both alike.
void BM_ConsoleDraw(benchmark::State& state)
{
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no OpenGL window (no display?)");
        return;
    }
    UseSourceData();
    gui::SetWindowParamsSource(&BenchWindowParams);
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
    {
        const gui::ConsolePtr small = OpenConsole(10), large = OpenConsole(10000);
        double smallSeconds = 0, largeSeconds = 0;
        for (auto _ : state)
        {
            smallSeconds += TimeFrame(*small);
            largeSeconds += TimeFrame(*large);
        }
        const double frames = double(state.iterations());
        state.counters["us_10_lines"] = 1e6 * smallSeconds / frames;
        state.counters["us_10000_lines"] = 1e6 * largeSeconds / frames;
        state.counters["ratio"] = largeSeconds / smallSeconds;
    }
    gui::SetWindowParamsSource(nullptr);
}
BENCHMARK(BM_ConsoleDraw);

} // namespace
