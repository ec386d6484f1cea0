#include "FailingEntity.h"
#include "HeldKeys.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "gui/GUI.h"
#include "input/ButtonInput.h"
#include "input/KeyEvent.h"
#include "math/Matrix3.h"
#include "support/LogCapture.h"
#include "util/Profiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{

using math::Vec2;

const int kLeft = 276;
const int kRight = 275;
const int kUp = 273;
const int kDown = 274;

// Of no standard type, so that the callback set passes it on and the scene's update fails.
struct SceneFailure
{
};

class FailingListener : public util::Pointee
{
public:
    void OnSelectionChanged() { throw SceneFailure(); }
};

// An entity whose points cannot be listed, so that a mirror of it fails.
class UnmirrorableEntity : public apptest::RecordingEntity
{
public:
    void AddPoints(math::Vec2List&) const override
    {
        ++lists;
        throw std::runtime_error("cannot mirror");
    }
    mutable int lists = 0;
};

class AppUpdateTest : public apptest::SceneTest
{
protected:
    // No clouds: the background's own update is not under test here.
    AppUpdateTest() : m_app(*app::App::GetInstance())
    {
        util::Profiler::GetInstance()->Reset();
        m_app.GetBackground().FindVariable("drawClouds")->SetValue(script::ToObject(false));
    }
    ~AppUpdateTest() override
    {
        m_app.GetBackground().FindVariable("drawClouds")->ResetToDefault();
        util::Profiler::GetInstance()->Reset();
    }

    // Calls of the scope at the path below "App::Update"; 0 when it never ran.
    static int Calls(std::initializer_list<const char*> path)
    {
        const util::Profiler::Node* node = util::Profiler::GetInstance()->GetRoot();
        std::vector<const char*> names{"App::Update"};
        names.insert(names.end(), path);
        for (const char* name : names)
        {
            const util::Profiler::Node* found = nullptr;
            for (const util::Profiler::Node* child : node->children)
                if (std::strcmp(child->name, name) == 0)
                    found = child;
            if (!found)
                return 0;
            node = found;
        }
        return node->calls;
    }

    // The App heard the keys go down as a listener of its own, and the input service holds
    // them while this lives.
    struct ArrowKeys
    {
        ArrowKeys(app::App& application, std::vector<int> keys) : held(keys)
        {
            for (int key : keys)
                application.input::InputListener::OnKey(input::KeyEvent(key, 0, true, Vec2()));
        }
        apptest::HeldKeys held;
    };

    // Where the world point now at the GUI origin lands after the pan, in GUI units.
    Vec2 PanOfOneUpdate(math::real dt)
    {
        const app::Camera& camera = m_scene.GetCamera();
        const Vec2 world = math::TransformPointAffine(camera.GUIToWorldTarget(), Vec2(0, 0));
        m_app.Update(dt);
        return math::TransformPointAffine(camera.WorldToGUITarget(), world);
    }

    static input::ButtonInput Chord(const char* keys)
    {
        input::ButtonInput chord(0);
        chord.FromString(keys);
        return chord;
    }
    util::SharedPtr<app::BoxEntity> TurnedBox(Vec2 position, math::real angle)
    {
        const auto box = AddedBox(position);
        box->GetGeom()->SetAngle(angle);
        return box;
    }
    size_t Mirrors() const
    {
        size_t count = 0;
        for (const util::String& name : apptest::UndoNames())
            count += name == "UndoMirror";
        return count;
    }

    app::App& m_app;
    apptest::PublishedSceneObjects m_published;
    testsupport::LogCapture m_log;
};

// Without time nothing pans, but the scene, the camera and the scene drawer still update.
TEST_F(AppUpdateTest, EveryUpdateRunsTheSceneTheCameraAndTheDrawer)
{
    const util::SharedPtr<apptest::FailingEntity> entity(new apptest::FailingEntity);
    m_scene.AddEntity(entity);
    const ArrowKeys keys(m_app, {kLeft});
    const struct
    {
        const char* name;
        math::real dt;
        Vec2 pan;
    } rows[] = {
        {"no time", 0, Vec2(0, 0)},
        {"a frame", 0.02f, Vec2(8, 0)},
    };
    for (const auto& row : rows)
    {
        util::Profiler::GetInstance()->Reset();
        const int updates = entity->updates;
        const Vec2 pan = PanOfOneUpdate(row.dt);
        EXPECT_NEAR(row.pan.x, pan.x, 1e-3f) << row.name;
        EXPECT_NEAR(row.pan.y, pan.y, 1e-3f) << row.name;
        EXPECT_EQ(updates + 1, entity->updates) << row.name << ": the scene";
        for (const char* scope :
             {"base::Update", "Camera::Update", "SceneDrawer::Update", "Mirror requests"})
            EXPECT_EQ(1, Calls({scope})) << row.name << ": " << scope;
    }
}

// 400 GUI units per second, opposite keys cancelling; the world moves against the view.
TEST_F(AppUpdateTest, ArrowKeysPanFourHundredGUIUnitsPerSecond)
{
    const struct
    {
        const char* name;
        std::vector<int> keys;
        Vec2 pan;
    } rows[] = {
        {"Left", {kLeft}, Vec2(400, 0)},
        {"Right", {kRight}, Vec2(-400, 0)},
        {"Up", {kUp}, Vec2(0, 400)},
        {"Down", {kDown}, Vec2(0, -400)},
        {"Left and Right", {kLeft, kRight}, Vec2(0, 0)},
        {"Up and Down", {kUp, kDown}, Vec2(0, 0)},
        {"Left and Down", {kLeft, kDown}, Vec2(400, -400)},
    };
    for (const auto& row : rows)
    {
        const ArrowKeys keys(m_app, row.keys);
        const Vec2 pan = PanOfOneUpdate(1);
        EXPECT_NEAR(row.pan.x, pan.x, 0.05f) << row.name;
        EXPECT_NEAR(row.pan.y, pan.y, 0.05f) << row.name;
    }
    // Held in the input service but never heard by the App: no pan.
    const apptest::HeldKeys unheard({kUp});
    m_app.input::InputListener::OnKey(input::KeyEvent(kUp, 0, false, Vec2()));
    const Vec2 pan = PanOfOneUpdate(1);
    EXPECT_NEAR(0, pan.y, 0.05f);
}

// In the running program the keys come from the input service through the GUI's tree, where
// the App is a child of the main panel; it pans while they are held and stops on release.
TEST_F(AppUpdateTest, KeysFromTheInputServicePanTheAppInTheGUITree)
{
    const gui::ComponentPtr panel = gui::GUI::GetInstance()->GetMainPanel();
    const Vec2 size = m_app.GetSize(), position = m_app.GetPosition();
    panel->AddChild(gui::ComponentPtr(&m_app));
    Vec2 held, released;
    {
        const apptest::HeldKeys keys({kLeft, kDown});
        held = PanOfOneUpdate(1);
    }
    released = PanOfOneUpdate(1);
    panel->RemoveChild(gui::ComponentPtr(&m_app));
    m_app.SetPosition(position);
    m_app.SetSize(size);
    EXPECT_NEAR(400, held.x, 0.05f);
    EXPECT_NEAR(-400, held.y, 0.05f);
    EXPECT_NEAR(0, released.x, 0.05f);
    EXPECT_NEAR(0, released.y, 0.05f);
}

// The scene's failure is noted with the App's place and passed on before the camera moves;
// the requests wait for the next update.
TEST_F(AppUpdateTest, AFailingSceneUpdateIsNotedAndPassedOn)
{
    FailingListener listener;
    m_scene.m_selectionChangedCallbacks.Add(
        util::MakeCallback(&FailingListener::OnSelectionChanged, &listener));
    const auto box = AddedBox(Vec2(0, 0));
    m_app.RequestMirror(Chord("m"), box);
    m_scene.MarkSelectionChanged();
    EXPECT_THROW(m_app.Update(0.02f), SceneFailure);

    bool noted = false;
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
        noted |=
            entry.level == logging::LOG_DETAIL &&
            entry.text.rfind("Exception passed on at app/App:", 0) == 0 &&
            entry.text.find(": virtual void app::App::Update(math::real)") != util::String::npos;
    EXPECT_TRUE(noted) << testing::PrintToString(m_log.Texts());
    EXPECT_EQ(0, Calls({"Camera::Update"}));
    EXPECT_EQ(0, Calls({"SceneDrawer::Update"}));
    EXPECT_EQ(1u, m_app.GetMirrorRequests().size());
    m_scene.m_selectionChanged = false;
    m_app.Update(0.02f);
    EXPECT_TRUE(m_app.GetMirrorRequests().empty());
}

// One group and one undo step per chord, whatever fired how often; the table empty after.
TEST_F(AppUpdateTest, EachChordMirrorsItsEntitiesAsOneGroup)
{
    const struct
    {
        const char* name;
        // Chords and indices of fresh boxes: a mirror replaces the boxes it scales.
        std::vector<std::pair<const char*, int>> requests;
        size_t chords;
        size_t mirrors;
    } rows[] = {
        {"two entities on one chord", {{"m", 0}, {"m", 1}}, 1, 1},
        {"one entity fired twice", {{"m", 0}, {"m", 0}}, 1, 1},
        {"keys in another order", {{"m ctrl", 0}, {"ctrl m", 1}}, 1, 1},
        {"a toggling chord apart", {{"m", 0}, {"toggle m", 1}}, 2, 2},
        {"two chords", {{"m", 0}, {"j", 2}}, 2, 2},
        {"nothing", {}, 0, 0},
    };
    for (const auto& row : rows)
    {
        // Turned, so that every mirror changes the scene and is an undo step of its own.
        const app::EntityPtr boxes[] = {TurnedBox(Vec2(1, 0), 0.2f), TurnedBox(Vec2(3, 0), 0.4f),
                                        TurnedBox(Vec2(6, 0), 0.3f)};
        for (const auto& [keys, index] : row.requests)
            m_app.RequestMirror(Chord(keys), boxes[index]);
        EXPECT_EQ(row.chords, m_app.GetMirrorRequests().size()) << row.name;
        renderingtest::ForgetService<app::Undoer>();
        m_app.Update(0.02f);
        EXPECT_EQ(row.mirrors, Mirrors())
            << row.name << ": " << testing::PrintToString(apptest::UndoNames());
        EXPECT_TRUE(m_app.GetMirrorRequests().empty()) << row.name;
        m_scene.RemoveAllEntities();
    }
}

// A mirror that fails is reported once and dropped; the other chords are still served, and
// none comes back in the next update.
TEST_F(AppUpdateTest, AFailingMirrorIsReportedOnceAndDropped)
{
    const util::SharedPtr<UnmirrorableEntity> stuck(new UnmirrorableEntity);
    m_scene.AddEntity(stuck);
    const auto box = TurnedBox(Vec2(1, 0), 0.2f);
    m_app.RequestMirror(Chord("k"), stuck);
    m_app.RequestMirror(Chord("m"), box);
    m_app.Update(0.02f);
    EXPECT_EQ(1u, Mirrors());
    EXPECT_TRUE(m_app.GetMirrorRequests().empty());
    const int lists = stuck->lists;
    m_app.Update(0.02f);
    EXPECT_EQ(lists, stuck->lists) << "not served again";
    EXPECT_EQ(1u, Mirrors());
    int reports = 0;
    for (const util::String& text : m_log.Texts())
        reports += text.find("cannot mirror") != util::String::npos;
    EXPECT_EQ(1, reports) << testing::PrintToString(m_log.Texts());
}

} // namespace
