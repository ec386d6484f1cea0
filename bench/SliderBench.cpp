/*
 * Measures the GUI in two ways: a whole frame of widgets against the bare GL calls of that frame,
 * and one value change of a slider bound to many attributes. For the frame, UseScreenWindow
 * provides the GL context, WidgetScreen fills the main panel, and GLRecording swaps the entries of
 * the GL table to catch one frame, which it can then send to GL without the GUI. The window must
 * exist before the widgets are drawn, and the recording is made once they have been drawn. GLEW's
 * header comes first because it has to precede other GL headers.
 */
#include <GL/glew.h>

#include "BenchText.h"
#include "SourceWorkDir.h"
#include "core/ResourceManager.h"
#include "gui/Component.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "gui/components/AttribSlider.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribSlider.h"
#include "gui/components/TextBox.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/TypedAttributes.h"
#include "util/FileSystem.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// A full screen of widgets, 200 labelled sliders and 100 text boxes at 1280 x 1024, as one
// frame of the GUI root (update and drawing) against a bare loop that sends GL the very calls the
// frame made; and one change of a slider bound to 10 to 10 000 attributes, whose cost must grow
// linearly.
namespace
{

const int kScreenWidth = 1280;
const int kScreenHeight = 1024;

using FloatAttrib = script::Attrib<float>;
using AttribPtr = gui::MultiAttribSlider::AttribPtr;

// A window of the screen's size, made again when an earlier benchmark left a smaller one;
// every resource handle then loads again in the new context. False without a display.
bool UseScreenWindow()
{
    // SDL reads the variable when its video part starts, so it must be set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return false;
    // Null when no video mode has been set yet, which the test below treats like a wrong size.
    const SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen || screen->w != kScreenWidth || screen->h != kScreenHeight)
    {
        // Setting a new mode can destroy the old context together with its textures, so the
        // resources are released while that context still exists.
        core::ResourceManager::GetInstance()->UnloadAll();
        // SDL applies these attributes when it creates the context, so they have no effect on this
        // window after SDL_SetVideoMode.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The order within the condition matters: glewInit looks up the GL functions of the
        // current context and so can only follow a successful SDL_SetVideoMode.
        if (!SDL_SetVideoMode(kScreenWidth, kScreenHeight, 32, SDL_OPENGL) || glewInit() != GLEW_OK)
            return false;
    }
    rendering::SetGLLoaded();
    // The GUI root sets up its own 2D state in every frame.
    glViewport(0, 0, kScreenWidth, kScreenHeight);
    return true;
}

// The GL calls of one frame, caught at the GL table and sent again straight to GL.
class GLRecording
{
public:
    // Runs the frame with recording functions in the GL table. Calls to the entries replaced here
    // are stored and do not reach GL, so this frame draws nothing through them; an entry that is
    // not replaced keeps its function and would be absent from the replay. A new entry needs an
    // Op, a lambda here and a case in Replay.
    void Record(const std::function<void()>& frame)
    {
        s_commands.clear();
        // A copy of the whole table, taken before the first entry changes, because gl below refers
        // to the live table.
        const rendering::GLFunctions saved = rendering::GL();
        rendering::GLFunctions& gl = rendering::GL();
        gl.Begin = [](unsigned int mode) { Add(BEGIN, mode); };
        gl.End = [] { Add(END); };
        gl.Vertex2f = [](float x, float y) { Add(VERTEX, 0, x, y); };
        gl.TexCoord2f = [](float s, float t) { Add(TEXCOORD, 0, s, t); };
        // Copies the four floats, since the caller's array need not outlive the call.
        gl.Color4fv = [](const float* c) { Add(COLOR, 0, c[0], c[1], c[2], c[3]); };
        // The id takes the integer field, so the target travels as a float. GL's enum values are
        // small enough for a float to hold exactly, and Replay casts it back; BlendFunc does the
        // same with its second factor.
        gl.BindTexture = [](unsigned int target, unsigned int id) { Add(BIND, id, float(target)); };
        gl.PushMatrix = [] { Add(PUSH_MATRIX); };
        gl.PopMatrix = [] { Add(POP_MATRIX); };
        gl.Translatef = [](float x, float y, float z) { Add(TRANSLATE, 0, x, y, z); };
        gl.Scalef = [](float x, float y, float z) { Add(SCALE, 0, x, y, z); };
        gl.PushAttrib = [](unsigned int mask) { Add(PUSH_ATTRIB, mask); };
        gl.PopAttrib = [] { Add(POP_ATTRIB); };
        gl.Enable = [](unsigned int capability) { Add(ENABLE, capability); };
        gl.Disable = [](unsigned int capability) { Add(DISABLE, capability); };
        gl.BlendFunc = [](unsigned int source, unsigned int destination)
        { Add(BLEND_FUNC, source, float(destination)); };
        gl.AlphaFunc = [](unsigned int function, float reference)
        { Add(ALPHA_FUNC, function, reference); };
        gl.MatrixMode = [](unsigned int mode) { Add(MATRIX_MODE, mode); };
        gl.LoadIdentity = [] { Add(LOAD_IDENTITY); };
        // The bounds are narrowed from double to float; whole pixel sizes such as 1280 and 1024
        // stay exact.
        gl.Ortho = [](double l, double r, double b, double t, double n, double f)
        { Add(ORTHO, 0, float(l), float(r), float(b), float(t), float(n), float(f)); };
        frame();
        rendering::GL() = saved;
        // The shared list is copied into this object, so a later recording by another object does
        // not change what this one replays.
        m_commands = s_commands;
    }

    // Calls GL directly and not through the table, so the loop carries as little cost of its own
    // as possible. The texture ids are those of the recorded frame, so its textures must still be
    // loaded in the same context.
    void Replay() const
    {
        for (const Command& c : m_commands)
            switch (c.op)
            {
            case BEGIN:
                glBegin(c.value);
                break;
            case END:
                glEnd();
                break;
            case VERTEX:
                glVertex2f(c.f[0], c.f[1]);
                break;
            case TEXCOORD:
                glTexCoord2f(c.f[0], c.f[1]);
                break;
            case COLOR:
                glColor4fv(c.f);
                break;
            case BIND:
                glBindTexture(GLenum(c.f[0]), c.value);
                break;
            case PUSH_MATRIX:
                glPushMatrix();
                break;
            case POP_MATRIX:
                glPopMatrix();
                break;
            case TRANSLATE:
                glTranslatef(c.f[0], c.f[1], c.f[2]);
                break;
            case SCALE:
                glScalef(c.f[0], c.f[1], c.f[2]);
                break;
            case PUSH_ATTRIB:
                glPushAttrib(c.value);
                break;
            case POP_ATTRIB:
                glPopAttrib();
                break;
            case ENABLE:
                glEnable(c.value);
                break;
            case DISABLE:
                glDisable(c.value);
                break;
            case BLEND_FUNC:
                glBlendFunc(c.value, GLenum(c.f[0]));
                break;
            case ALPHA_FUNC:
                glAlphaFunc(c.value, c.f[0]);
                break;
            case MATRIX_MODE:
                glMatrixMode(c.value);
                break;
            case LOAD_IDENTITY:
                glLoadIdentity();
                break;
            case ORTHO:
                glOrtho(c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5]);
                break;
            }
    }

    // Takes every four vertices as one quad without looking at the mode given to Begin: 400
    // vertices count as 100 quads, and a remainder is dropped.
    size_t CountQuads() const
    {
        size_t vertices = 0;
        for (const Command& c : m_commands)
            vertices += c.op == VERTEX;
        return vertices / 4;
    }

private:
    enum Op
    {
        BEGIN,
        END,
        VERTEX,
        TEXCOORD,
        COLOR,
        BIND,
        PUSH_MATRIX,
        POP_MATRIX,
        TRANSLATE,
        SCALE,
        PUSH_ATTRIB,
        POP_ATTRIB,
        ENABLE,
        DISABLE,
        BLEND_FUNC,
        ALPHA_FUNC,
        MATRIX_MODE,
        LOAD_IDENTITY,
        ORTHO,
    };
    // One GL call. What the fields mean depends on op: value holds an integer argument such as a
    // mode, mask, capability or texture id, and f the others in the order of the call. Six floats
    // are enough for Ortho, the call with the most arguments.
    struct Command
    {
        Op op;
        unsigned int value;
        float f[6];
    };

    // Arguments that a call does not have stay 0, and Replay does not read them.
    static void Add(Op op, unsigned int value = 0, float a = 0, float b = 0, float c = 0,
                    float d = 0, float e = 0, float f = 0)
    {
        s_commands.push_back({op, value, {a, b, c, d, e, f}});
    }

    // Static because the lambdas in Record capture nothing and so have no object to write to. All
    // recordings share it, so only one can be made at a time.
    static inline std::vector<Command> s_commands;
    std::vector<Command> m_commands;
};

// Counts the component itself and everything below it, so one without children gives 1.
size_t CountComponents(const gui::Component& component)
{
    size_t count = 1;
    for (const gui::ComponentPtr& child : component.GetChildren())
        count += CountComponents(*child);
    return count;
}

// Labelled sliders in columns from the top left of the GUI root's main panel, then the text
// boxes; what does not fit starts again at the top, drawn over the rest, as a crowded screen
// would be. The root sees the screen through the window parameters while the screen lives.
struct WidgetScreen
{
    WidgetScreen() : panel(gui::GUI::GetInstance()->GetMainPanel())
    {
        // The lambda uses only constants and captures nothing, so it does not depend on this
        // object.
        gui::SetWindowParamsSource(
            []
            {
                core::WindowParams window;
                window.resolution = math::Vec2i(kScreenWidth, kScreenHeight);
                return window;
            });
        gui::GUI::GetInstance()->OnScreenResize(kScreenWidth, kScreenHeight);
        math::Vec2 at(0, 0);
        for (int i = 0; i < 200; ++i)
        {
            // The values run through 0, 0.1 and so on to 0.9, within the slider's range of 0 to 1.
            const AttribPtr attrib(new FloatAttrib("friction", 0.1f * float(i % 10)));
            attribs.push_back(attrib);
            const gui::SliderPtr slider(new gui::AttribSlider(0, 1, attrib));
            Place(gui::ComponentPtr(new gui::LabeledSlider("Friction", slider, "N/m")), at);
        }
        for (int i = 0; i < 100; ++i)
            Place(gui::ComponentPtr(new gui::TextBox(benchtext::Paragraph(30))), at);
    }
    // The main panel belongs to the GUI root and outlives this object, so each widget has to be
    // taken out again, or later users of the panel would find it there.
    ~WidgetScreen()
    {
        for (const gui::ComponentPtr& widget : widgets)
            panel->RemoveChild(widget);
        gui::SetWindowParamsSource(nullptr);
    }
    // A copy would remove the same widgets and reset the window source a second time when
    // destroyed.
    WidgetScreen(const WidgetScreen&) = delete;
    WidgetScreen& operator=(const WidgetScreen&) = delete;

    // Puts the widget at the given position and moves that position below it for the next one. A
    // widget 200 wide and 30 high at y 1000 would end at 1030, past 1024, so it starts a new
    // column 200 further right at y 0 and leaves y at 30. The column step is the width of the
    // widget that did not fit.
    void Place(const gui::ComponentPtr& widget, math::Vec2& at)
    {
        panel->AddChild(widget);
        widgets.push_back(widget);
        const math::Vec2 size = widget->GetOuterSize();
        if (at.y + size.y > kScreenHeight)
            at = math::Vec2(at.x + size.x, 0);
        // No room to the right: back to the left edge, over the widgets already there.
        if (at.x + size.x > kScreenWidth)
            at.x = 0;
        widget->SetPosition(at);
        at.y += size.y;
    }

    // Uses a fixed step of 1/60 s whatever time has really passed, so every frame advances the GUI
    // by the same amount. Static, so that Record can take it as a plain function.
    static void Frame()
    {
        gui::GUI& root = *gui::GUI::GetInstance();
        root.Update(1.0f / 60);
        root.Draw();
    }

    gui::ComponentPtr panel;
    std::vector<gui::ComponentPtr> widgets;
    std::vector<AttribPtr> attribs;
};

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_WidgetScreenFrame(benchmark::State& state)
{
    if (!UseScreenWindow())
    {
        state.SkipWithError("no OpenGL window (no display?)");
        return;
    }
    benchtext::UseSourceWorkDir();
    const WidgetScreen screen;
    // The first frames load the fonts and borders.
    WidgetScreen::Frame();
    WidgetScreen::Frame();
    // Waits until GL has finished the warm-up, so that none of its work falls into the first timed
    // frame.
    glFinish();
    GLRecording recording;
    recording.Record(&WidgetScreen::Frame);
    glFinish();

    double frameSeconds = 0, bareSeconds = 0;
    for (auto _ : state)
    {
        // Both passes end with glFinish, so each time includes the work GL had queued and not just
        // the handing over of calls. The library's own time covers both passes together, which is
        // why they are also summed apart here.
        const auto start = std::chrono::steady_clock::now();
        WidgetScreen::Frame();
        glFinish();
        const auto drawn = std::chrono::steady_clock::now();
        recording.Replay();
        glFinish();
        bareSeconds += Seconds(drawn, std::chrono::steady_clock::now());
        frameSeconds += Seconds(start, drawn);
    }
    const double n = double(state.iterations());
    // Mean per iteration in milliseconds: 0.5 s over 100 iterations gives 5.
    state.counters["frame_ms"] = 1e3 * frameSeconds / n;
    state.counters["bare_ms"] = 1e3 * bareSeconds / n;
    state.counters["ratio"] = bareSeconds > 0 ? frameSeconds / bareSeconds : 0;
    // Includes the main panel itself and whatever else it holds besides the widgets placed here.
    state.counters["components"] = double(CountComponents(*screen.panel));
    state.counters["quads"] = double(recording.CountQuads());
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}
BENCHMARK(BM_WidgetScreenFrame)->Unit(benchmark::kMillisecond);

// Every change writes all n attributes: the time per attribute must stay flat.
void BM_MultiSliderChange(benchmark::State& state)
{
    benchtext::UseSourceWorkDir();
    const size_t count = size_t(state.range(0));
    gui::MultiAttribSlider::AttribList attribs;
    for (size_t i = 0; i < count; ++i)
        attribs.push_back(AttribPtr(new FloatAttrib("friction", 0.5f)));
    const util::SharedPtr<gui::MultiAttribSlider> slider(new gui::MultiAttribSlider(0, 1, attribs));
    double value = 0.25;
    for (auto _ : state)
    {
        // Alternates between 0.75 and 0.25, so every call brings a value different from the last.
        value = 1 - value;
        slider->SetValue(value);
    }
    // The library multiplies the number by the iterations, divides by the time and inverts the
    // result. With 1000 attributes and 2 microseconds a change this is 2e-6 / (1000 * 1e-9), or 2
    // ns per attribute.
    state.counters["perAttrib_ns"] =
        benchmark::Counter(double(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_MultiSliderChange)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace
