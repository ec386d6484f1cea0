#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport
{

// The tick counter behind every time reading while this lives, so that measured figures are
// exact: it stands where the test puts it and moves only when the test moves it. SDL's
// counter (and SDL's sleep) are back when it goes. One clock at a time.
class FakeClock
{
public:
    explicit FakeClock(uint32_t start = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t Now() const { return m_now; }
    void Set(uint32_t milliseconds);
    void SetSeconds(double seconds);
    void Advance(uint32_t milliseconds);

    // After this many readings of one time the clock moves a millisecond, as a busy wait sees
    // a real timer move; 1 moves it before every reading, 0 (the default) never.
    void MoveEvery(int readings) { m_moveEvery = readings; }
    // The readings to give one after the other; the clock then stands at the last.
    void ReadInTurn(std::vector<uint32_t> readings);
    // Every reading asks the function instead.
    void ReadFrom(std::function<uint32_t()> reading) { m_reading = std::move(reading); }
    size_t Reads() const { return m_reads; }

    // The main loop's sleeps move the clock by their length and are kept; the callback runs at
    // each sleep before the clock moves.
    void TakeSleeps(std::function<void()> onSleep = nullptr);
    const std::vector<uint32_t>& Sleeps() const { return m_sleeps; }

private:
    static uint32_t Read();
    static void Sleep(uint32_t milliseconds);

    uint32_t m_now;
    int m_moveEvery = 0;
    int m_readsAtNow = 0;
    size_t m_reads = 0;
    std::vector<uint32_t> m_inTurn;
    std::function<uint32_t()> m_reading;
    std::vector<uint32_t> m_sleeps;
    std::function<void()> m_onSleep;

    static FakeClock* s_current;
};

} // namespace testsupport
