#include "physics/Simulation.h"

#include <benchmark/benchmark.h>

// The simulation is made before any family runs: its world geometry must be the first
// geometry of the process, and families that build shapes alone would otherwise take that
// number in a run where they come first.
int main(int argc, char** argv)
{
    physics::Simulation::GetInstance();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
