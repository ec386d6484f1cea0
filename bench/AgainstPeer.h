#pragma once

#include "util/BulkMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <sys/resource.h>
#include <vector>

namespace benchpeer
{

// The calling thread's processor time, user and system: on a machine shared with other
// builds the wall clock also counts the time the thread waited for a processor.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The calling thread's page faults that found their page in no file or cache so far.
inline long ThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// One timed run: processor seconds and the pages it faulted in.
struct Run
{
    double seconds;
    double faults;
};

// The work starts from a heap handed back to the system, as a fresh process meets it:
// otherwise the side that runs second pays for the free lists the first one left (Lua
// compiled the configuration 2.4 times slower right after our parser than alone). So every
// page a run touches is a fresh one, and on a virtual machine each costs some 10-20 us.
template <class Work> Run RunOf(Work& work)
{
    util::ReleaseKeptBulk();
    malloc_trim(0);
    const long faults = ThreadFaults();
    const double start = ThreadSeconds();
    work();
    const double seconds = ThreadSeconds() - start;
    return Run{seconds, double(ThreadFaults() - faults)};
}

template <class Work> double SecondsOf(Work& work)
{
    return RunOf(work).seconds;
}

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// Runs ours, then the peer, on the same work in every iteration, so that both meet the same
// machine load; `prepare` runs untimed before each of our rounds (a fresh syntax tree for a
// run that must not meet the last one's). The time shown is ours (manual time); the counters
// give the medians of both in milliseconds and ours over the peer's, the medians of the pages
// each faulted in, and the first round of each apart.
template <class Ours, class Peer, class Prepare>
void RunAgainstPeer(benchmark::State& state, Ours ours, Peer peer, Prepare prepare)
{
    // One round each outside the medians first: the first run pays for its page faults.
    prepare();
    const double oursFirst = SecondsOf(ours);
    const double peerFirst = SecondsOf(peer);
    std::vector<double> oursSeconds;
    std::vector<double> peerSeconds;
    std::vector<double> oursFaults;
    std::vector<double> peerFaults;
    for (auto _ : state)
    {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const Run oursRun = RunOf(ours);
        oursSeconds.push_back(oursRun.seconds);
        oursFaults.push_back(oursRun.faults);
        state.SetIterationTime(oursRun.seconds);
        const Run peerRun = RunOf(peer);
        peerSeconds.push_back(peerRun.seconds);
        peerFaults.push_back(peerRun.faults);
    }
    if (oursSeconds.empty())
        return;
    const double oursMedian = Median(oursSeconds);
    const double peerMedian = Median(peerSeconds);
    state.counters["ours_ms"] = oursMedian * 1e3;
    state.counters["peer_ms"] = peerMedian * 1e3;
    state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
    state.counters["ours_faults"] = Median(oursFaults);
    state.counters["peer_faults"] = Median(peerFaults);
    state.counters["ours_first_ms"] = oursFirst * 1e3;
    state.counters["peer_first_ms"] = peerFirst * 1e3;
    state.counters["first_ratio"] = peerFirst > 0 ? oursFirst / peerFirst : 0;
}

template <class Ours, class Peer> void RunAgainstPeer(benchmark::State& state, Ours ours, Peer peer)
{
    RunAgainstPeer(state, ours, peer, [] {});
}

} // namespace benchpeer
