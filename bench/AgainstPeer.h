#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <malloc.h>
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

// The work starts from a heap handed back to the system, as a fresh process meets it:
// otherwise the side that runs second pays for the free lists the first one left (Lua
// compiled the configuration 2.4 times slower right after our parser than alone).
template <class Work> double SecondsOf(Work& work)
{
    malloc_trim(0);
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// Runs ours, then the peer, on the same work in every iteration, so that both meet the same
// machine load. The time shown is ours (manual time); the counters give the medians of both in
// milliseconds and ours over the peer's, and the first round of each apart.
template <class Ours, class Peer> void RunAgainstPeer(benchmark::State& state, Ours ours, Peer peer)
{
    // One round each outside the medians first: the first run pays for its page faults.
    const double oursFirst = SecondsOf(ours);
    const double peerFirst = SecondsOf(peer);
    std::vector<double> oursSeconds;
    std::vector<double> peerSeconds;
    for (auto _ : state)
    {
        oursSeconds.push_back(SecondsOf(ours));
        state.SetIterationTime(oursSeconds.back());
        peerSeconds.push_back(SecondsOf(peer));
    }
    if (oursSeconds.empty())
        return;
    const double oursMedian = Median(oursSeconds);
    const double peerMedian = Median(peerSeconds);
    state.counters["ours_ms"] = oursMedian * 1e3;
    state.counters["peer_ms"] = peerMedian * 1e3;
    state.counters["ratio"] = peerMedian > 0 ? oursMedian / peerMedian : 0;
    state.counters["ours_first_ms"] = oursFirst * 1e3;
    state.counters["peer_first_ms"] = peerFirst * 1e3;
    state.counters["first_ratio"] = peerFirst > 0 ? oursFirst / peerFirst : 0;
}

} // namespace benchpeer
