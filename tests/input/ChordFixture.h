#pragma once

#include "input/Input.h"
#include "input/InputDelegator.h"
#include "input/InputEnvironment.h"
#include "input/KeyEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace fixture
{

namespace keys
{
const int kA = 97;
const int kB = 98;
const int kHome = 278;
const int kF5 = 286;
const int kRightCtrl = 305;
const int kLeftCtrl = 306;
const int kCtrl = 324;
} // namespace keys

// Counts the calls of the callbacks made from it.
class Counter : public util::Pointee
{
public:
    util::CallbackPtr Callback() { return util::MakeCallback(&Counter::Hit, this); }
    void Hit() { ++count; }

    int count = 0;
};

using CounterPtr = util::SharedPtr<Counter>;

// An environment whose relay host is a delegator of the test's own, fed by the input service,
// and whose simulation runs while the test says so.
class HostEnvironment : public input::InputEnvironment
{
public:
    HostEnvironment() : host(new input::InputDelegator(50)) {}

    util::SharedPtr<input::InputDelegator> GetRelayHost() const override { return host; }
    bool IsSimulationRunning() const override { return running; }

    const util::SharedPtr<input::InputDelegator> host;
    bool running = true;
};

// Key events go through the input service, which keeps the key states the chords read, to
// the host of the chords' relays. Every test releases the keys it pressed.
class ChordTest : public ::testing::Test
{
protected:
    ChordTest() : m_environment(new HostEnvironment())
    {
        input::InputEnvironment::Install(m_environment);
        Service().Add(m_environment->host);
    }

    ~ChordTest() override
    {
        for (int key : std::set<int>(m_pressed))
            Feed(key, false);
        Service().Remove(m_environment->host);
        input::InputEnvironment::Install(nullptr);
    }

    static input::Input& Service() { return *input::Input::GetInstance(); }

    void Feed(int key, bool pressed)
    {
        if (pressed)
            m_pressed.insert(key);
        else
            m_pressed.erase(key);
        input::KeyEvent event(key, 0, pressed, math::Vec2());
        Service().FireKeyEvent(event);
    }
    void Press(int key) { Feed(key, true); }
    void Release(int key) { Feed(key, false); }
    void Tap(int key)
    {
        Press(key);
        Release(key);
    }

    // The live relays in the host, once a pass has dropped the dead ones.
    size_t LiveRelays()
    {
        host().OnKey(input::KeyEvent());
        return host().GetListenerCount();
    }

    input::InputDelegator& host() { return *m_environment->host; }
    bool& simulationRunning() { return m_environment->running; }

private:
    util::SharedPtr<HostEnvironment> m_environment;
    std::set<int> m_pressed;
};

} // namespace fixture
