/*
 * Times the CSV and PNG exports of a plot, each by handing two lambdas to RunAgainstPeer: the
 * export itself and a floor that writes comparable data to a second file. FilledPlot supplies the
 * plot for both, its sources chosen through a serializer record and its samples pushed in by hand,
 * so no simulation step is run to fill it. The exports report failure through a flag that is read
 * once the runs are over. The picture benchmark also needs a large enough window and sets global
 * window and shader state before it measures.
 */
#include "AgainstPeer.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/scene/Group.h"
#include "app/widgets/Plot.h"
#include "gui/Runtime.h"
#include "physics/Simulation.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"
#include "util/VectorPOD.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The plot's two exports. The text: 10^3 to 10^6 rows of three columns against the floor of
// writing the same values with std::to_chars into one buffer and one fwrite. The picture:
// 256^2 to 1024^2 pixels against grabbing and writing the same area without drawing it, so
// the difference is the redraw's share.
namespace
{

using app::Plot;

// Side of the window in pixels and also the largest picture side benchmarked; a larger Arg below
// would need a larger window here.
const int kWindow = 1024;

// The process id keeps two runs at the same time from writing over each other's files; within one
// process the names must differ.
util::String TempPath(const char* name)
{
    return "/tmp/vexo_bench_" + std::to_string(getpid()) + "_" + name;
}

// Time on x and two energies on y, each of `rows` samples.
util::SharedPtr<Plot> FilledPlot(int rows)
{
    const util::SharedPtr<Plot> plot(new Plot(app::GroupPtr()));
    script::ReflectedSerializer record;
    // The first list fills axis 0 and the second axis 1, in this order; the indices used below and
    // in the CSV floor depend on it.
    record.Set("sources", std::vector<util::StringList>{{"Plot_SimTime"},
                                                        {"Plot_Energy", "Plot_Energy_Kinetic"}});
    plot->Deserialize(record);
    for (int k = 0; k < rows; ++k)
    {
        // Every source gets one sample per row, so the three columns stay equally long and one row
        // index fits all. Row 100 holds 1.0, about 123.24 and about 0.3317.
        plot->GetSources(0)[0]->m_samples.push_back(0.01 * k);
        plot->GetSources(1)[0]->m_samples.push_back(std::sin(0.001 * k) * 1234.5);
        plot->GetSources(1)[1]->m_samples.push_back(std::cos(0.001 * k) / 3);
    }
    return plot;
}

// ratio = one ExportCSV over the floor.
void BM_ExportCSVAgainstToChars(benchmark::State& state)
{
    const int rows = int(state.range(0));
    physics::Simulation::GetInstance();
    benchtext::UseSourceWorkDir();
    const util::SharedPtr<Plot> plot = FilledPlot(rows);
    const util::String ours = TempPath("plot.csv");
    const util::String floorPath = TempPath("floor.csv");
    bool failed = false;
    // The export stands left of the || so that it runs every time; the other way round, one
    // failure would skip all later exports and the timing would cover nothing.
    const auto runOurs = [&] { failed = !plot->ExportCSV(ours) || failed; };
    const auto runFloor = [&]
    {
        std::string text;
        char buffer[32];
        const Plot::SourceList& x = plot->GetSources(0);
        const Plot::SourceList& y = plot->GetSources(1);
        for (int r = 0; r < rows; ++r)
        {
            const double values[3] = {x[0]->m_samples[size_t(r)], y[0]->m_samples[size_t(r)],
                                      y[1]->m_samples[size_t(r)]};
            for (int c = 0; c < 3; ++c)
            {
                // The shortest form of a double takes at most 24 characters, so 32 suffice. No
                // terminator is written, hence the returned end pointer: 0.01 gives four
                // characters.
                text.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, values[c]).ptr);
                text += c < 2 ? ',' : '\n';
            }
        }
        FILE* file = std::fopen(floorPath.c_str(), "w");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    };
    benchpeer::RunAgainstPeer(state, runOurs, runFloor);
    if (failed)
        state.SkipWithError("the export failed");
    std::remove(ours.c_str());
    std::remove(floorPath.c_str());
}
BENCHMARK(BM_ExportCSVAgainstToChars)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

core::WindowParams BenchWindowParams()
{
    core::WindowParams params;
    params.resolution = math::Vec2i(kWindow, kWindow);
    return params;
}

// A window large enough for the largest picture, made here when no benchmark made one before.
bool UseLargeWindow()
{
    if (!benchwindow::UseWindow(kWindow, kWindow))
        return false;
    // The real size is measured because a window made earlier may be smaller than the one asked
    // for; 640 x 480 fails here.
    const SDL_Surface* screen = SDL_GetVideoSurface();
    return screen->w >= kWindow && screen->h >= kWindow;
}

// ratio = one SaveImage over a grab and write of the same area.
void BM_SaveImageAgainstGrab(benchmark::State& state)
{
    const int side = int(state.range(0));
    physics::Simulation::GetInstance();
    benchtext::UseSourceWorkDir();
    if (!UseLargeWindow())
    {
        state.SkipWithError("no window of 1024 x 1024 (run this benchmark alone)");
        return;
    }
    gui::SetWindowParamsSource(&BenchWindowParams);
    rendering::ShaderManager::s_shadersOn = true;
    // The sample count is fixed, so only the picture's side changes across the series.
    const util::SharedPtr<Plot> plot = FilledPlot(10000);
    plot->SetSize(math::Vec2(float(side), float(side)));
    plot->FindVariable("drawLegends")->SetValue(script::ToObject(true));
    const util::String ours = TempPath("plot.png");
    const util::String floorPath = TempPath("floor.png");
    bool failed = false;
    const auto runOurs = [&] { failed = !plot->SaveImage(ours) || failed; };
    const auto runFloor = [&]
    {
        // The grab takes no size as an argument; the viewport is narrowed to the picture's side
        // for it and widened to the whole window again afterwards.
        glViewport(0, 0, side, side);
        util::VectorPOD<char> png;
        rendering::Renderer::GetInstance()->GrabScreenPNG(png, false);
        util::FileSystem::GetInstance()->WriteBinaryFile(floorPath, png.data(), png.size());
        glViewport(0, 0, kWindow, kWindow);
    };
    benchpeer::RunAgainstPeer(state, runOurs, runFloor);
    if (failed)
        state.SkipWithError("the picture failed");
    // The source is global and would otherwise stay in force for whatever runs next.
    gui::SetWindowParamsSource(nullptr);
    std::remove(ours.c_str());
    std::remove(floorPath.c_str());
}
BENCHMARK(BM_SaveImageAgainstGrab)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
