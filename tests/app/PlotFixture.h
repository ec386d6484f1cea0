#pragma once

#include "app/widgets/Plot.h"
#include "script/ReflectedSerializer.h"
#include "util/String.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace apptest
{

using PlotPtr = util::SharedPtr<app::Plot>;
using Samples = std::vector<double>;

// A plot of no group over the sources named on each axis, every curve visible, without
// samples. The names need not share a unit, as a loaded plot's need not.
inline PlotPtr MakePlot(const util::StringList& x, const util::StringList& y)
{
    const PlotPtr plot(new app::Plot(app::GroupPtr()));
    script::ReflectedSerializer record;
    record.Set("sources", std::vector<util::StringList>{x, y});
    plot->Deserialize(record);
    EXPECT_EQ(x.size(), plot->GetSources(0).size());
    EXPECT_EQ(y.size(), plot->GetSources(1).size());
    return plot;
}

// Replaces the samples of the source at that index of the axis.
inline void SetSamples(app::Plot& plot, size_t axis, size_t index, const Samples& samples)
{
    util::VectorPOD<double>& stored = plot.GetSources(axis).at(index)->m_samples;
    stored.clear();
    for (double sample : samples)
        stored.push_back(sample);
}

// count samples from first to last, evenly spaced.
inline Samples Evenly(double first, double last, size_t count)
{
    Samples samples;
    for (size_t k = 0; k < count; ++k)
        samples.push_back(count > 1 ? first + (last - first) * double(k) / double(count - 1)
                                    : first);
    return samples;
}

// The pair of the sources at those indices of the two axes.
inline app::Plot::SourcePair PairAt(const app::Plot& plot, size_t x, size_t y)
{
    return app::Plot::SourcePair(plot.GetSources(0).at(x)->m_source,
                                 plot.GetSources(1).at(y)->m_source);
}

} // namespace apptest
