#pragma once

#include "math/Math.h"
#include "math/Vector4.h"
#include "rendering/GL.h"
#include "threads/Mutex.h"
#include "util/Singleton.h"
#include "util/String.h"
#include "util/VectorPOD.h"

namespace rendering
{

// The drawing state and helpers everything that draws shares: the current colour, three
// immediate-mode rectangles, the screen grab and screenshots. All of it runs on the thread
// that owns the GL context.
class Renderer : public util::Pointee, public util::Singleton<Renderer>
{
public:
    Renderer();
    ~Renderer() override;

    // Held around the drawing of a whole frame; the renderer itself never takes it.
    threads::Mutex& GetDrawingLock() { return m_mutex; }

    // The colour last sent to GL through SetColor.
    math::TVector4<float> GetColor() const { return m_color; }
    // Calls GL only for a colour that differs (a NaN component always does), so that the
    // many set-and-restore pairs of drawing code cost nothing.
    void SetColor(const math::TVector4<float>& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        const float rgba[4] = {color.x, color.y, color.z, color.w};
        GL().Color4fv(rgba);
    }

    void GetViewport(int& x, int& y, int& width, int& height) const;
    // A band of the given width inside the rectangle from (x, y) to (x + |w|, y + |h|), in
    // the current colour.
    void DrawRectOutline(math::real x, math::real y, math::real w, math::real h,
                         math::real lineWidth);
    // Texture coordinates (0, 0) to (u, v), the first texture row along y + h; the caller
    // binds the texture and sets the colour.
    void DrawTexturedRect(math::real x, math::real y, math::real w, math::real h, math::real u,
                          math::real v);
    // Texture coordinates (0, 0) at (x, y) to (1, 1) at (x + w, y + h).
    void DrawRect(math::real x, math::real y, math::real w, math::real h);

    // Appends the viewport's size of the frame buffer, from its lower-left corner, as a PNG
    // with the screen's top row first. Encoding errors pass; it never answers false.
    bool GrabScreenPNG(util::VectorPOD<char>& out, bool alpha);
    // Adds ".png" unless the name ends in it; makes the folder when it is missing. Failures
    // are logged and answer false.
    bool SaveScreenshot(util::String fileName);
    // prefix + "_YYMMDD_" + the first free four-digit number + ".png".
    bool TakeScreenshot(const util::String& prefix);

    // The runtime core and the application keep these in step with the window's colour
    // depth and the screenshot alpha setting.
    void SetWindowBitsPerPixel(int bits) { m_windowBitsPerPixel = bits; }
    void SetScreenshotsWithAlpha(bool alpha) { m_screenshotsWithAlpha = alpha; }

private:
    threads::Mutex m_mutex;
    math::TVector4<float> m_color;
    int m_windowBitsPerPixel;
    bool m_screenshotsWithAlpha;
};

// Sets the renderer's current colour back to the one it found when it goes, also when an
// exception leaves the drawing code that tints.
class KeepColor
{
public:
    KeepColor() : m_renderer(*Renderer::GetInstance()), m_color(m_renderer.GetColor()) {}
    ~KeepColor() { m_renderer.SetColor(m_color); }
    KeepColor(const KeepColor&) = delete;
    KeepColor& operator=(const KeepColor&) = delete;

    const math::TVector4<float>& Get() const { return m_color; }

private:
    Renderer& m_renderer;
    math::TVector4<float> m_color;
};

// An uncompressed true-colour TGA of the pixels as they are, rows bottom first.
void SaveTGA(const util::String& fileName, const void* pixels, int width, int height,
             int bitsPerPixel);

} // namespace rendering
