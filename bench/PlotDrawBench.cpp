#include "AgainstPeer.h"
#include "BenchWindow.h"
#include "SourceWorkDir.h"
#include "app/scene/Group.h"
#include "app/widgets/Plot.h"
#include "app/widgets/PlotDrawing.h"
#include "physics/Simulation.h"
#include "rendering/ShaderManager.h"
#include "script/ReflectedSerializer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// A plot drawn from a long recording against the floor of handing the same points to GL in
// one glDrawArrays line strip per curve, both finished with glFinish in a 640 x 480 window.
// The recording grows without bound, so this is a long run's cost per frame: the plot finds
// the ranges, maps and (with shaders) culls every sample on every draw.
namespace
{

using app::Plot;

const float kSize = 400;

// Time on x and `curves` energies on y, each of `samples` samples: three periods of a sine
// however long the recording, as a long run seen whole.
util::SharedPtr<Plot> FilledPlot(int samples, int curves)
{
    const char* const energies[] = {"Plot_Energy", "Plot_Energy_Kinetic", "Plot_Energy_Potential",
                                    "Plot_Energy_Kinetic_Linear"};
    util::StringList y(energies, energies + curves);
    const util::SharedPtr<Plot> plot(new Plot(app::GroupPtr()));
    script::ReflectedSerializer record;
    record.Set("sources", std::vector<util::StringList>{{"Plot_SimTime"}, y});
    plot->Deserialize(record);
    for (int k = 0; k < samples; ++k)
        plot->GetSources(0)[0]->m_samples.push_back(0.01 * k);
    for (int c = 0; c < curves; ++c)
        for (int k = 0; k < samples; ++k)
            plot->GetSources(1)[size_t(c)]->m_samples.push_back(
                std::sin(6 * 3.14159265358979 * k / samples + c));
    return plot;
}

// Every curve's points in pixels, as the floor hands them to GL.
std::vector<std::vector<float>> PixelStrips(const Plot& plot)
{
    app::PlotBox box;
    for (size_t axis = 0; axis < app::PLOT_NUM_AXES; ++axis)
        app::FindPlotRange(plot.GetSources(axis), box.lo[axis], box.hi[axis]);
    const math::TMatrix3<double> m = app::MakePlotTransform(box, kSize, kSize);
    std::vector<std::vector<float>> strips;
    const util::VectorPOD<double>& x = plot.GetSources(0)[0]->m_samples;
    for (const Plot::SourcePtr& source : plot.GetSources(1))
    {
        std::vector<float> strip;
        for (size_t k = 0; k < x.size(); ++k)
        {
            const math::TVector2<double> p =
                math::TransformPoint(m, math::TVector2<double>(x[k], source->m_samples[k]));
            strip.push_back(float(p.x));
            strip.push_back(float(p.y));
        }
        strips.push_back(strip);
    }
    return strips;
}

// ratio = one DrawPlot over the floor's strips of the same points.
void BM_PlotDrawAgainstDrawArrays(benchmark::State& state)
{
    const int samples = int(state.range(0));
    const int curves = int(state.range(1));
    const bool shaders = state.range(2) != 0;
    physics::Simulation::GetInstance();
    benchtext::UseSourceWorkDir();
    if (!benchwindow::UseWindow())
    {
        state.SkipWithError("no display");
        return;
    }
    rendering::ShaderManager::s_shadersOn = shaders;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const util::SharedPtr<Plot> plot = FilledPlot(samples, curves);
    const std::vector<std::vector<float>> strips = PixelStrips(*plot);
    const auto ours = [&]
    {
        plot->DrawPlot(kSize, kSize);
        glFinish();
    };
    const auto floor = [&]
    {
        glPushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
        glLineWidth(2);
        glEnableClientState(GL_VERTEX_ARRAY);
        for (const std::vector<float>& strip : strips)
        {
            glColor4f(1, 0.5f, 0.2f, 0.9f);
            glVertexPointer(2, GL_FLOAT, 0, strip.data());
            glDrawArrays(GL_LINE_STRIP, 0, GLsizei(strip.size() / 2));
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopAttrib();
        glFinish();
    };
    benchpeer::RunAgainstPeer(state, ours, floor,
                              [] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
    state.SetLabel(shaders ? "shaders on" : "shaders off");
    state.counters["points"] = double(samples) * curves;
    rendering::ShaderManager::s_shadersOn = true;
    glDisable(GL_BLEND);
}
BENCHMARK(BM_PlotDrawAgainstDrawArrays)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 4}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
