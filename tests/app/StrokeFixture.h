#pragma once

#include "HeldKeys.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/entities/PolyEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "app/tools/AbstractSketchTool.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "math/Matrix3.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace apptest
{

inline app::Line ToLine(const std::vector<math::Vec2>& points)
{
    app::Line line;
    for (const math::Vec2& point : points)
        line.push_back(point);
    return line;
}

// The points as "(x, y) " one after the other, for comparing and showing point lists.
inline std::string Text(const math::Vec2List& points)
{
    std::string text;
    for (const math::Vec2& p : points)
        text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

// An entity whose second capture by a snapshot fails: the snapshot before an edit is taken,
// the one after it is not.
class SecondCaptureFails : public RecordingEntity
{
public:
    bool IsAlive() const override
    {
        if (++captures == 2)
            throw Exception("capture failed");
        return true;
    }
    mutable int captures = 0;
};

// GUI units per world unit: a power of two, so that points go back and forth exactly.
constexpr float kStrokeZoom = 128;

// The scene seen at kStrokeZoom GUI units a world unit, undo steps counted from the start,
// and the settings the drawing tools read back at their defaults afterwards.
class StrokeTest : public SceneTest
{
protected:
    StrokeTest() : m_app(*app::App::GetInstance()) { UseStrokeView(); }
    ~StrokeTest() override
    {
        for (const char* name : {"minPointDist", "DPI"})
            m_app.FindVariable(name)->ResetToDefault();
        m_app.GetGUI().FindVariable("allowDrawSelect")->ResetToDefault();
        app::Defaults::GetInstance()->FindVariable("glueToWorld")->ResetToDefault();
        m_scene.GetCamera().Reset();
        // Restored snapshots entered their entities into the reader's tables.
        app::Serializer::GetInstance()->BeginReading();
    }

    void UseStrokeView()
    {
        testsupport::CameraView::Show(math::Mat3(kStrokeZoom, 0, 0, 0, -kStrokeZoom, 0, 0, 0, 1));
    }
    // Between the rows of a table: the scene and the selection emptied, the view set again
    // (a clear resets the camera).
    void ClearForNextRow()
    {
        m_scene.ClearScene();
        m_scene.m_selection->m_entities.clear();
        m_scene.m_selection->m_particles.clear();
        UseStrokeView();
    }

    static void Set(script::Reflected& object, const char* name, const char* code)
    {
        object.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }

    // The world length under which a stroke takes no new point.
    math::real Spacing() const { return m_app.GetMinPointDist() * m_app.GetCentimeter(); }
    math::Vec2 ToGUI(const math::Vec2& world) const
    {
        return math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), world);
    }

    input::DragEvent Drag(const math::Vec2& world, int key = input::Key::MOUSE_LEFT) const
    {
        return input::DragEvent(ToGUI(world), math::Vec2(0, 0), ToGUI(world), key, apptest::Held());
    }
    input::KeyEvent Key(int key, bool pressed, const math::Vec2& world) const
    {
        return input::KeyEvent(key, 0, pressed, ToGUI(world));
    }

    // A whole left-button stroke through the world points: the start, drags, the end.
    template <class Tool> void DrawStroke(Tool& tool, const std::vector<math::Vec2>& points) const
    {
        tool.OnDragStart(Drag(points.front()));
        for (size_t i = 1; i + 1 < points.size(); ++i)
            tool.OnDrag(Drag(points[i]));
        tool.OnDragEnd(Drag(points.back()));
    }

    // A closed stroke around the rectangle, a point every step along it, ending a step short
    // of where it began.
    static std::vector<math::Vec2> Loop(math::Vec2 min, math::Vec2 max, math::real step)
    {
        const math::Vec2 corners[4] = {min, math::Vec2(max.x, min.y), max,
                                       math::Vec2(min.x, max.y)};
        std::vector<math::Vec2> points;
        for (int side = 0; side < 4; ++side)
        {
            const math::Vec2 from = corners[side];
            const math::Vec2 to = corners[(side + 1) % 4];
            const int steps = int(std::ceil((to - from).Length() / step));
            for (int i = 0; i < steps; ++i)
                points.push_back(from + (to - from) * (math::real(i) / math::real(steps)));
        }
        points.push_back(points.front() + (points[1] - points[0]) * math::real(-0.5));
        return points;
    }

    // A circle's outline as a stroke that ends just before its start.
    static std::vector<math::Vec2> Ring(math::Vec2 center, math::real radius, int points)
    {
        std::vector<math::Vec2> ring;
        for (int i = 0; i < points; ++i)
        {
            const math::real angle = math::real(2 * M_PI * (i + 0.1) / points);
            ring.push_back(center + radius * math::Vec2(std::cos(angle), std::sin(angle)));
        }
        ring.push_back(center + radius * math::Vec2(1, math::real(0.001)));
        return ring;
    }

    // The undo steps of the test, or those after the first `after` of them, by name.
    static std::vector<std::string> Steps(size_t after = 0)
    {
        const util::StringList names = UndoNames();
        return std::vector<std::string>(names.begin() + long(std::min(after, names.size())),
                                        names.end());
    }

    // The application's GUI looks for fonts and images that no test provides.
    testsupport::LogCapture m_log;
    // The snapshots' code names them.
    PublishedSceneObjects m_published;
    app::App& m_app;
};

} // namespace apptest
