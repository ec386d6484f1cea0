#pragma once

#include "app/App.h"
#include "app/scene/Camera.h"
#include "app/scene/Scene.h"
#include "core/WindowParams.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "script/ValueConversions.h"
#include "script/Variable.h"

namespace testsupport
{

// What the scene camera's transforms read besides its own values, set for a test and put
// back after it: the window's size, which is also the GL viewport while GL is loaded, and
// the GUI's "scale". It starts with the default window at scale 1 and the default view.
class CameraView
{
public:
    CameraView()
    {
        SetWindow(800, 600);
        ShowDefault();
    }
    CameraView(const CameraView&) = delete;
    CameraView& operator=(const CameraView&) = delete;
    ~CameraView()
    {
        gui::SetWindowParamsSource(nullptr);
        SetScale(1);
        if (m_savedViewport[2] > 0)
            rendering::GL().Viewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2],
                                     m_savedViewport[3]);
        if (m_appSizeSaved && app::App::s_instance)
            app::App::s_instance->SetSize(m_savedAppSize);
        ShowDefault();
    }

    // A window of width x height pixels with its viewport the same; a GUI unit spans
    // 1 / guiUnitsPerPixel pixels.
    void SetWindow(int width, int height, float guiUnitsPerPixel = 1)
    {
        s_window = math::Vec2i(width, height);
        gui::SetWindowParamsSource(&Window);
        m_unitsPerPixel = guiUnitsPerPixel;
        SetScale(1 / guiUnitsPerPixel);
        if (rendering::IsGLLoaded())
        {
            if (m_savedViewport[2] == 0)
                rendering::GL().GetIntegerv(kViewport, m_savedViewport);
            rendering::GL().Viewport(0, 0, width, height);
        }
        // The pixel size follows at once, as it would in the next frame.
        Camera().OnChange();
    }

    // The camera's view takes its targets at once, and a frame without time passes.
    static void Settle()
    {
        app::Camera& camera = Camera();
        camera.JumpToTarget();
        camera.Update(0);
    }
    // The camera shows the world as the matrix takes it into GUI units, at once.
    static void Show(const math::Mat3& worldToGUI)
    {
        Camera().SetFromMatrix(worldToGUI);
        Settle();
    }
    // The same for a matrix into window pixels.
    void ShowInPixels(const math::Mat3& worldToPixels) const
    {
        const float k = m_unitsPerPixel;
        Show(math::Mat3(k, 0, 0, 0, k, 0, 0, 0, 1) * worldToPixels);
    }
    // The default view, at once.
    static void ShowDefault()
    {
        Camera().Reset();
        Settle();
    }

    // A window of width x height pixels in which world (x, y) falls on pixel (zoom x, zoom y)
    // from the lower-left corner. The camera's zoom has limits: a zoom below them takes GUI
    // units of half a pixel, one above them units of two pixels. Returns the GUI's size.
    math::Vec2 MapWorldToPixels(int width, int height, float zoom = 1)
    {
        const float unitsPerPixel = zoom < app::Camera::GetMinZoom()   ? 2.0f
                                    : zoom > app::Camera::GetMaxZoom() ? 0.5f
                                                                       : 1.0f;
        SetWindow(width, height, unitsPerPixel);
        ShowInPixels(math::Mat3(zoom, 0, 0, 0, -zoom, float(height), 0, 0, 1));
        return GetGUISize();
    }
    math::Vec2 GetGUISize() const
    {
        return math::Vec2(float(s_window.x), float(s_window.y)) * m_unitsPerPixel;
    }

    // The application's area, width x height window pixels.
    void SetAppArea(const math::Vec2& pixels)
    {
        app::App& application = *app::App::GetInstance();
        if (!m_appSizeSaved)
            m_savedAppSize = application.GetSize();
        m_appSizeSaved = true;
        application.SetPosition(math::Vec2(0, 0));
        application.SetSize(pixels * m_unitsPerPixel);
    }

    static app::Camera& Camera() { return app::Scene::GetInstance()->GetCamera(); }

private:
    // GL_VIEWPORT: the GL header would have to come before GLEW's in the drawing tests.
    static const unsigned int kViewport = 0x0BA2;

    static core::WindowParams Window()
    {
        core::WindowParams window;
        window.resolution = s_window;
        return window;
    }
    static void SetScale(float scale)
    {
        if (!gui::GUI::s_instance && scale == 1)
            return;
        script::Variable& variable = *gui::GUI::GetInstance()->FindVariable("scale");
        if (script::ObjectToValue<float>(variable.GetValue()) != scale)
            variable.SetValue(script::ToObject(scale));
    }

    static inline math::Vec2i s_window;
    float m_unitsPerPixel = 1;
    int m_savedViewport[4] = {0, 0, 0, 0};
    bool m_appSizeSaved = false;
    math::Vec2 m_savedAppSize;
};

} // namespace testsupport
