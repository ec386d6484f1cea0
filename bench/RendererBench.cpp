#include "rendering/GL.h"
#include "rendering/Renderer.h"

#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

// The screen grab of a 1920 x 1080 frame (an SDL OpenGL window on the X display, Xvfb with
// Mesa here), with the read-back and the encoding timed apart: the GL table's read entry is
// wrapped in a clock, and the encoding is the rest of each grab.
namespace
{

const int kWidth = 1920, kHeight = 1080;

using Clock = std::chrono::steady_clock;

double s_readSeconds = 0;
rendering::GLFunctions s_realGL;

void TimedReadPixels(int x, int y, int width, int height, unsigned int format, unsigned int type,
                     void* pixels)
{
    const Clock::time_point start = Clock::now();
    s_realGL.ReadPixels(x, y, width, height, format, type, pixels);
    s_readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

// Like a screenshot of a scene: a smooth sky, flat panels, many small tilted bodies and a
// noisy strip of text-like detail.
void DrawFrame()
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glColor3f(0.2f, 0.4f, 0.8f);
    glVertex2f(0, 0);
    glVertex2f(kWidth, 0);
    glColor3f(0.9f, 0.9f, 1.0f);
    glVertex2f(kWidth, kHeight);
    glVertex2f(0, kHeight);
    glEnd();

    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0, 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 600; ++i)
    {
        const float x = unit(random) * kWidth, y = unit(random) * kHeight;
        const float size = 10 + 60 * unit(random);
        glColor3f(unit(random), unit(random), unit(random));
        glVertex2f(x, y);
        glVertex2f(x + size, y + size * unit(random));
        glVertex2f(x + size * unit(random), y + size);
    }
    glEnd();

    glColor3f(0.85f, 0.85f, 0.85f);
    glBegin(GL_QUADS);
    glVertex2f(40, 40);
    glVertex2f(440, 40);
    glVertex2f(440, 700);
    glVertex2f(40, 700);
    glEnd();

    std::vector<unsigned char> strip(size_t(kWidth) * 60 * 3);
    for (unsigned char& byte : strip)
        byte = (random() & 1) ? 30 : 230;
    glRasterPos2i(0, 900);
    glDrawPixels(kWidth, 60, GL_RGB, GL_UNSIGNED_BYTE, strip.data());
    glFinish();
}

// One window for the whole run; false when there is no display.
bool OpenWindow()
{
    static int opened = -1;
    if (opened < 0)
    {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        opened = SDL_Init(SDL_INIT_VIDEO) == 0;
        if (opened)
        {
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            opened = SDL_SetVideoMode(kWidth, kHeight, 32, SDL_OPENGL) != nullptr;
        }
        if (opened)
        {
            rendering::SetGLLoaded();
            DrawFrame();
        }
    }
    return opened == 1;
}

void BM_GrabScreenPNG(benchmark::State& state)
{
    if (!OpenWindow())
    {
        state.SkipWithError("no OpenGL window (no display?)");
        return;
    }
    const bool alpha = state.range(0) != 0;
    rendering::Renderer* renderer = rendering::Renderer::GetInstance();
    s_realGL = rendering::GL();
    rendering::GL().ReadPixels = &TimedReadPixels;
    s_readSeconds = 0;
    double totalSeconds = 0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        util::VectorPOD<char> png;
        const Clock::time_point start = Clock::now();
        renderer->GrabScreenPNG(png, alpha);
        totalSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    rendering::GL() = s_realGL;
    const double n = double(state.iterations());
    state.counters["readback_ms"] = 1000 * s_readSeconds / n;
    state.counters["encode_ms"] = 1000 * (totalSeconds - s_readSeconds) / n;
    state.counters["png_bytes"] = double(bytes);
}

BENCHMARK(BM_GrabScreenPNG)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("alpha")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace
