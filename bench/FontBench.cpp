/*
 * Measures the wrapping layout of text by itself, and the drawing of a string next to a
 * hand-written GL loop. The glyph coordinates for that loop are worked out before timing starts,
 * so it pays for little besides its GL calls. Both ways of drawing run in the same iteration, each
 * closed by glFinish and charged in process CPU time. The drawing needs the window first, and it
 * changes the GUI's fontShadow setting while it runs.
 */
#include <GL/glew.h>

#include "BenchText.h"
#include "BenchWindow.h"
#include "gui/Font.h"
#include "gui/FontFormater.h"
#include "gui/GUI.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/TextureManager.h"
#include "script/Attributes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

// Text layout of a long paragraph, and the drawing of one 2000-glyph line against a bare loop
// that sends GL the same quads, both with the program's GUI font.
namespace
{

const rendering::Texture::ImageType kSheetType = {GL_ALPHA, true, {0, 0, 1, 1, 1}};
using benchtext::GUIFont;
using benchtext::kFontDir;
using benchtext::Paragraph;
using benchwindow::UseWindow;

void BM_FormatText(benchmark::State& state)
{
    gui::TextStyle style(GUIFont());
    style.wrapWidth = 400;
    const std::string text = Paragraph(10000);
    size_t runs = 0;
    for (auto _ : state)
    {
        const gui::TextFormat format = gui::FontFormater::FormatText(style, text, 0);
        runs = format.runs.size();
        benchmark::DoNotOptimize(format.height);
    }
    // The run count of the last iteration; style and text stay the same throughout.
    state.counters["runs"] = double(runs);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_FormatText)->Unit(benchmark::kMillisecond);

// CPU time used by all threads of the process, in seconds. Time spent asleep or waiting is not
// counted, so only differences between two readings mean anything.
double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// One glyph quad as Font::Draw computes it.
struct GlyphQuad
{
    // Left edge and width in units of the text size, then the texture span. The height is not
    // stored, since it is 1 for each glyph.
    float x, w, s0, s1, t0, t1;
};

// Must run between glBegin and glEnd. Each glTexCoord2f comes before its vertex because glVertex2f
// takes the texture coordinate current at that moment.
void SendQuad(const GlyphQuad& q, float dx, float dy)
{
    glTexCoord2f(q.s0, q.t0);
    glVertex2f(q.x + dx, dy);
    glTexCoord2f(q.s0, q.t1);
    glVertex2f(q.x + dx, dy + 1);
    glTexCoord2f(q.s1, q.t1);
    glVertex2f(q.x + dx + q.w, dy + 1);
    glTexCoord2f(q.s1, q.t0);
    glVertex2f(q.x + dx + q.w, dy);
}

// The same GL work as DrawString's, straight to GL with the coordinates made beforehand.
void BareQuads(const std::vector<GlyphQuad>& quads, unsigned int sheet, bool shadow)
{
    const float color[4] = {1, 1, 1, 1}, outline[4] = {0, 0, 0, 1};
    glPushAttrib(GL_CURRENT_BIT | GL_TRANSFORM_BIT);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, sheet);
    glPushMatrix();
    glTranslatef(0, 0, 0);
    // The quads are one unit high, so this makes them 16 high; the shadow's offset of 0.125
    // becomes 2.
    glScalef(16, 16, 1);
    glBegin(GL_QUADS);
    for (const GlyphQuad& q : quads)
    {
        if (shadow)
        {
            // The shadow goes first so that the glyph blends over it, and it doubles the number of
            // quads. The colour must then be set back, or the glyph would come out black too.
            glColor4fv(outline);
            SendQuad(q, 0.125f, 0.125f);
            glColor4fv(color);
        }
        SendQuad(q, 0, 0);
    }
    glEnd();
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    glPopAttrib();
}

void BM_DrawStringVsBareQuads(benchmark::State& state)
{
    if (!UseWindow())
    {
        state.SkipWithError("no OpenGL window (no display?)");
        return;
    }
    const bool shadow = state.range(0) != 0;
    auto* shadowSetting = dynamic_cast<script::TAttrib<bool>*>(
        gui::GUI::GetInstance()->FindVariablePtr("fontShadow"));
    shadowSetting->Set(shadow);
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));

    gui::TextStyle style(GUIFont());
    style.color = math::Vec4(1, 1, 1, 1);
    const std::string text = Paragraph(2000);
    const util::SharedPtr<gui::Font> font = style.font->Get();
    const util::SharedPtr<rendering::Texture> sheet =
        rendering::TextureManager::GetInstance()
            ->Load(kFontDir + "/arial_black.raw", kSheetType)
            ->Get();
    const float e = 1.0f / float(sheet->GetHeight());
    std::vector<GlyphQuad> quads;
    float x = 0;
    for (char character : text)
    {
        // Without the cast, a character above 127 could be negative where char is signed, and
        // would pick a cell outside the sheet.
        const unsigned char c = static_cast<unsigned char>(character);
        const float w = font->GetWidth(c);
        // The sheet is 16 by 16 cells, each 0.0625 wide, with row 0 at t = 1 and the glyph centred
        // in its cell. For 'A' (65, column 1, row 4) of width 0.5, s runs from 0.078125 to
        // 0.109375, and t from 0.75 - e down to 0.6875 + e, one texel inside the cell at both
        // ends.
        const float s0 = float(c % 16) * 0.0625f + (0.0625f - w * 0.0625f) * 0.5f;
        const float t0 = 1 - float(c / 16) * 0.0625f - e;
        quads.push_back({x, w, s0, s0 + w * 0.0625f, t0, t0 - (0.0625f - 2 * e)});
        x += w;
    }

    double drawSeconds = 0, bareSeconds = 0;
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        gui::FontFormater::DrawString(style, math::Vec2(0, 0), text, 0);
        // Waits until GL has finished, so that work still queued from DrawString is not charged to
        // the bare loop.
        glFinish();
        const double drawn = ProcessSeconds();
        BareQuads(quads, sheet->GetID(), shadow);
        glFinish();
        bareSeconds += ProcessSeconds() - drawn;
        drawSeconds += drawn - start;
    }
    const double n = double(state.iterations());
    state.counters["drawString_us"] = 1e6 * drawSeconds / n;
    state.counters["bare_us"] = 1e6 * bareSeconds / n;
    // Above 1, DrawString costs more than the bare loop. The benchmark's own time covers both, so
    // the counters are what tells them apart.
    state.counters["ratio"] = bareSeconds > 0 ? drawSeconds / bareSeconds : 0;
    shadowSetting->Set(true);
}
BENCHMARK(BM_DrawStringVsBareQuads)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("shadow")
    ->Unit(benchmark::kMillisecond);

} // namespace
