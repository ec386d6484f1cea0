#pragma once

#include "input/Events.h"
#include "input/Input.h"
#include "input/InputEnvironment.h"
#include "input/Key.h"
#include "support/FakeClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fixture
{

inline std::string Format(const math::Vec2& v)
{
    auto number = [](float f)
    {
        std::string text = std::to_string(f);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    return number(v.x) + "," + number(v.y);
}

// Writes every key, click and drag it gets into one line of text: "k329+" a key pressed,
// "c2@x,y" a click with its count and position, "ds@x,y" a drag start at its start,
// "d<delta>@<position>" a drag, "de@x,y" a drag end; moves and other events only when asked.
class Journal : public input::InputListener
{
public:
    using Action = std::function<void(const input::GeneralEvent&)>;

    explicit Journal(int priority = 50) : InputListener(priority) {}

    void OnKey(const input::KeyEvent& e) override
    {
        InputListener::OnKey(e);
        Write("k" + std::to_string(e.key) + (e.pressed ? "+" : "-"), e);
        if (onKey)
            onKey(e);
    }
    void OnMouseMove(const input::MouseMoveEvent& e) override
    {
        Got(e);
        if (withMoves)
            Write("m" + Format(e.motion) + "@" + Format(e.position), e);
    }
    void OnClick(const input::ClickEvent& e) override
    {
        Write("c" + std::to_string(e.count) + "@" + Format(e.position), e);
    }
    void OnDragStart(const input::DragEvent& e) override { Write("ds@" + Format(e.start), e); }
    void OnDrag(const input::DragEvent& e) override
    {
        Write("d" + Format(e.delta) + "@" + Format(e.position), e);
    }
    void OnDragEnd(const input::DragEvent& e) override { Write("de@" + Format(e.position), e); }
    void OnInputEvent(const input::InputEvent& e) override
    {
        Write("i" + std::to_string(e.event.type), e);
    }
    void OnJoyAxis(const input::JoyAxisEvent& e) override
    {
        Write("a" + std::to_string(e.axis) + "@" +
                  (e.joystick ? std::to_string(e.joystick->GetIndex()) : std::string("null")),
              e);
    }

    std::string text;
    bool withMoves = false;
    // Consumes the next event that reaches it.
    bool consumeNext = false;
    // Runs for every event, after the entry is written; onKey after that for keys.
    Action always;
    std::function<void(const input::KeyEvent&)> onKey;

private:
    void Write(const std::string& entry, const input::GeneralEvent& e)
    {
        text += text.empty() ? entry : " " + entry;
        Got(e);
    }
    void Got(const input::GeneralEvent& e)
    {
        if (consumeNext)
        {
            consumeNext = false;
            e.SetHandled(true);
        }
        if (always)
            always(e);
    }
};

using JournalPtr = util::SharedPtr<Journal>;

// The one input service of the test program, on SDL's event queue without a display and on a
// clock that moves only when the test moves it. Each test starts with the service idle, the
// pointer at (0, 0) and the default environment.
class ServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Reset();
        journal = JournalPtr(new Journal());
        Service().Add(journal);
    }
    void TearDown() override
    {
        journal = JournalPtr();
        Reset();
        input::InputEnvironment::Install(nullptr);
        SDL_Quit();
    }

    static input::Input& Service() { return *input::Input::GetInstance(); }

    // Lets every press end and drops the queued events.
    void Reset()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
        }
        for (int key = 0; key < input::Key::KEYBUFFERSIZE; ++key)
            if (key != 0 && (key < 324 || key > 327) && Service().IsKeyDown(key))
                Service().OnKey(input::KeyEvent(key, 0, false, Service().GetMousePos()));
        m_clock.Advance(10000);
        Service().Update();
        Service().OnMouseMove(input::MouseMoveEvent(math::Vec2(0, 0), math::Vec2(0, 0)));
        if (journal)
            journal->text.clear();
    }

    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 0); }

    static SDL_Event SDLKey(bool pressed, int sym, Uint16 unicode = 0)
    {
        SDL_Event event{};
        event.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = ::SDLKey(sym);
        event.key.keysym.unicode = unicode;
        return event;
    }

    void Advance(uint32_t milliseconds) { m_clock.Advance(milliseconds); }

    testsupport::FakeClock m_clock{100000};
    JournalPtr journal;
};

} // namespace fixture
