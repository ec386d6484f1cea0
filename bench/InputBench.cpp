#include "input/Input.h"
#include "input/InputDelegator.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "util/Exception.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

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
    void OnMouseMove(const input::MouseMoveEvent&) override { ++m_count; }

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

// Key presses, moves and releases in turn, as a user typing while moving the pointer gives.
SDL_Event PolledEvent(int i)
{
    SDL_Event event{};
    switch (i % 4)
    {
    case 0:
    case 2:
        event.type = i % 4 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.sym = SDLK_a;
        event.key.keysym.unicode = 'a';
        break;
    default:
        event.type = SDL_MOUSEMOTION;
        event.motion.x = Uint16(100 + i % 7);
        event.motion.y = 50;
        event.motion.xrel = 1;
        break;
    }
    return event;
}

// 10^4 events pushed onto SDL's queue and read by the input service's Update into n
// listeners (100; 0 shows the service's own share), against the same events pushed and
// polled in a bare loop. SDL's queue holds at most 127 events, so both go in batches of 100.
void BM_EventPolling(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const int kTotal = 10000, kBatch = 100;
    std::vector<SDL_Event> events;
    for (int i = 0; i < kBatch; ++i)
        events.push_back(PolledEvent(i));
    input::Input& service = *input::Input::GetInstance();
    std::vector<util::SharedPtr<CountingListener>> listeners;
    for (int i = 0; i < state.range(0); ++i)
    {
        listeners.emplace_back(new CountingListener());
        service.Add(listeners.back());
    }
    long polled = 0;
    RunAgainstPeer(
        state, kTotal,
        [&]
        {
            for (int batch = 0; batch < kTotal / kBatch; ++batch)
            {
                for (SDL_Event& event : events)
                    SDL_PushEvent(&event);
                service.Update();
            }
        },
        [&]
        {
            for (int batch = 0; batch < kTotal / kBatch; ++batch)
            {
                for (SDL_Event& event : events)
                    SDL_PushEvent(&event);
                SDL_Event event;
                while (SDL_PollEvent(&event))
                    polled += event.type;
            }
        });
    benchmark::DoNotOptimize(polled);
    for (const util::SharedPtr<CountingListener>& listener : listeners)
        benchmark::DoNotOptimize(listener->m_count);
    listeners.clear();
    SDL_Quit();
}
BENCHMARK(BM_EventPolling)->Arg(100)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
