#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace benchpeer
{

template <class Work> double SecondsOf(Work& work)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// Runs ours, then the peer, on the same work in every iteration, so that both meet the same
// machine load. The time shown is ours (manual time); the counters give the medians of both
// in milliseconds and ours over the peer's.
template <class Ours, class Peer> void RunAgainstPeer(benchmark::State& state, Ours ours, Peer peer)
{
    // One untimed round each first: the first run of a process pays for its page faults.
    ours();
    peer();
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
}

} // namespace benchpeer
