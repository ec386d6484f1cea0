#include "BenchText.h"
#include "gui/components/TextBox.h"
#include "input/KeyEvent.h"

#include <SDL_keysym.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// One key typed into line 500 of a long text, with the program's GUI font and a wrap width
// as a text box gives it: the cost must follow the edited line, not the length of the text.
namespace
{

// Lines of 80 characters.
std::string Lines(size_t count)
{
    std::string text = benchtext::Paragraph(81 * count - 1);
    for (size_t i = 80; i < text.size(); i += 81)
        text[i] = '\n';
    return text;
}

input::KeyEvent Press(int key, char character)
{
    input::KeyEvent event;
    event.key = key;
    event.character = character;
    event.pressed = true;
    return event;
}

struct TypingText
{
    explicit TypingText(size_t lines)
        : text(new gui::Text(benchtext::GUIFont())), keys(new gui::TextBox::KeyHandler(text))
    {
        text->SetWrapWidth(30);
        text->SetString(Lines(lines));
        text->SetCursorPos(gui::Text::Position{500, 40});
    }

    // A typed letter and the Backspace that takes it back, so the text stays as it was.
    double TimeKeyPair()
    {
        const auto start = std::chrono::steady_clock::now();
        keys->OnKey(Press('x', 'x'));
        keys->OnKey(Press(SDLK_BACKSPACE, 8));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    gui::TextPtr text;
    // The keys as a text box hears them while it edits the text.
    util::SharedPtr<gui::TextBox::KeyHandler> keys;
};

// Both texts in turn in every iteration, so that machine load falls on both alike.
void BM_TypeInLine500(benchmark::State& state)
{
    TypingText small(1000), large(10000);
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state)
    {
        smallSeconds += small.TimeKeyPair();
        largeSeconds += large.TimeKeyPair();
    }
    const double keys = 2 * double(state.iterations());
    state.counters["us_per_key_1k_lines"] = 1e6 * smallSeconds / keys;
    state.counters["us_per_key_10k_lines"] = 1e6 * largeSeconds / keys;
    state.counters["ratio_10k_to_1k"] = largeSeconds / smallSeconds;
}
BENCHMARK(BM_TypeInLine500);

} // namespace
