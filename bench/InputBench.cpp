#include "input/InputDelegator.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "util/Exception.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// Times ours and the peer on the same work in each iteration: the reported time is ours,
// the counters give both per item and ours / peer.
template <class Ours, class Peer>
void RunAgainstPeer(benchmark::State& state, int64_t items, Ours ours, Peer peer)
{
    double oursSeconds = 0;
    double peerSeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        ours();
        const Clock::time_point middle = Clock::now();
        peer();
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);
        oursSeconds += seconds;
        peerSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double count = double(state.iterations()) * double(items);
    state.counters["ours_ns"] = oursSeconds * 1e9 / count;
    state.counters["peer_ns"] = peerSeconds * 1e9 / count;
    state.counters["ratio"] = oursSeconds / peerSeconds;
    state.SetItemsProcessed(state.iterations() * items);
}

// Counts its keys and nothing else, so that the dispatch itself is measured.
class CountingListener : public input::InputListener
{
public:
    CountingListener() : InputListener(50) {}
    void OnKey(const input::KeyEvent& event) override { m_count += event.key; }

    long m_count = 0;
};

const int kEvents = 100000;

// 10^5 key events through a delegator of n listeners, against a plain loop over a vector of
// the same listeners.
void BM_KeyDispatch(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<util::SharedPtr<CountingListener>> owned;
    std::vector<input::InputListener*> plain;
    input::InputDelegator delegator(50);
    for (int i = 0; i < n; ++i)
    {
        owned.emplace_back(new CountingListener());
        owned.back()->SetPriority(i % 7);
        delegator.Add(owned.back());
        plain.push_back(owned.back().Get());
    }
    input::KeyEvent event;
    event.key = 97;
    event.pressed = true;
    RunAgainstPeer(
        state, int64_t(kEvents) * n,
        [&]
        {
            for (int e = 0; e < kEvents; ++e)
                delegator.OnKey(event);
        },
        [&]
        {
            for (int e = 0; e < kEvents; ++e)
                for (input::InputListener* listener : plain)
                    listener->OnKey(event);
        });
    benchmark::DoNotOptimize(owned.front()->m_count);
}
BENCHMARK(BM_KeyDispatch)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Every key name in a fixed shuffled order, lower case, as configuration files write them.
void Discard(void*, logging::LogLevel, const util::String&) {}

std::vector<util::String> KeyNames()
{
    // Codes without a name throw, and every throw is logged.
    logging::SetLogTap(&Discard, nullptr);
    std::vector<util::String> names;
    for (int code = 0; code < input::Key::KEYBUFFERSIZE; ++code)
    {
        try
        {
            names.push_back(input::Key::GetKeyName(code));
        }
        catch (const BadDataException&)
        {
        }
    }
    logging::SetLogTap(nullptr, nullptr);
    std::shuffle(names.begin(), names.end(), std::mt19937(1234));
    return names;
}

// GetKeyFromName, which lower-cases its argument first, against a lookup of the same names
// in a hash map.
void BM_KeyFromName(benchmark::State& state)
{
    const std::vector<util::String> names = KeyNames();
    std::unordered_map<util::String, int> map;
    for (const util::String& name : names)
        map[name] = input::Key::GetKeyFromName(name);
    long sum = 0;
    RunAgainstPeer(
        state, int64_t(names.size()),
        [&]
        {
            for (const util::String& name : names)
                sum += input::Key::GetKeyFromName(name);
        },
        [&]
        {
            for (const util::String& name : names)
                sum += map.find(name)->second;
        });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_KeyFromName)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
