#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{

// What one cache line costs to pass between two threads and back: the floor under any work
// a pooled thread does on data the main thread has just written. The caller writes an odd
// value, the partner answers with the next even one.
void BM_CacheLineRoundTrip(benchmark::State& state)
{
    alignas(64) std::atomic<int64_t> line{0};
    std::atomic<bool> stop{false};
    std::thread partner(
        [&]
        {
            int64_t seen = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                const int64_t value = line.load(std::memory_order_acquire);
                if (value != seen && value % 2 == 1)
                {
                    seen = value + 1;
                    line.store(seen, std::memory_order_release);
                }
            }
        });
    int64_t value = 0;
    for (auto _ : state)
    {
        line.store(++value, std::memory_order_release);
        ++value;
        while (line.load(std::memory_order_acquire) != value)
        {
        }
    }
    stop = true;
    partner.join();
}
BENCHMARK(BM_CacheLineRoundTrip)->Unit(benchmark::kNanosecond)->UseRealTime();

} // namespace
