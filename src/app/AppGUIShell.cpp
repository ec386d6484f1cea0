/*
 * Connects the program's window to its GUI: files dropped on it, the switch between window and
 * full screen, and the notice drawn while something loads. InstallShellHandlers registers two
 * callbacks that lead to OnFilesDropped and ShowLoadingMessage. A drop either opens a scene or
 * script, gives the shape under the pointer a texture, or makes new boxes; the last two share one
 * snapshot, taken before the first change and pushed as a single undo step at the end. The notice
 * is drawn under the renderer's drawing lock, with guards that close the 2D state and swap the
 * buffers.
 */
#include "app/App.h"
#include "app/AppGUI.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/GeomEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Group.h"
#include "app/scene/Scene.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "core/Subsystem.h"
#include "core/VideoCalls.h"
#include "gui/GUI.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "logging/Log.h"
#include "os/OS.h"
#include "physics/body/Box.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/Texture.h"
#include "rendering/TextureManager.h"
#include "threads/MutexLock.h"
#include "util/Random.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>

namespace app
{

namespace
{

const math::Vec2i kDefaultDesktop(1024, 768);
// A new box from a dropped image is this many screen pixels tall.
const math::real kDroppedBoxPixels = 400;
// Boxes of one drop scatter around the pointer by this many screen centimetres.
const math::real kDropScatterCentimeters = 5;

// Works on its own copy of the path, so the caller's list keeps its spelling.
util::String WithSlashes(util::String path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Only the ending decides, in either case of letters: "A.VXZ" counts, and the file itself is not
// opened here.
bool IsSceneOrScript(const util::String& path)
{
    for (const char* ending : {".vxn", ".vxz", ".cfg"})
        if (util::EndsWithNoCase(path, ending))
            return true;
    return false;
}

// The texture of a file that loads as an image, else null.
rendering::TexturePtr LoadImage(const util::String& path)
{
    const GeomEntity::TextureProxy handle = GeomEntity::LoadTexture(path);
    return handle ? rendering::UsableTexture(handle) : rendering::TexturePtr();
}

// The first entity in the returned order that is a GeomEntity; other kinds are passed over. Null
// when there is none.
util::SharedPtr<GeomEntity> FirstGeomEntityAt(const math::Vec2& point)
{
    const EntityList entities = Scene::GetInstance()->GetEntitiesAtPoint(
        point, std::numeric_limits<math::real>::infinity(), false);
    for (const EntityPtr& entity : entities)
        if (const auto geom = util::SharedPtrDynamicCast<GeomEntity>(entity))
            return geom;
    return util::SharedPtr<GeomEntity>();
}

// The two lists are emptied directly, so OnChange has to report that before Add puts in the one
// entity.
void SelectOnly(const EntityPtr& entity)
{
    Group& selection = *Scene::GetInstance()->m_selection;
    selection.m_entities.clear();
    selection.m_particles.clear();
    selection.OnChange();
    selection.Add(entity);
}

// The loading notice's guards, so that a throw anywhere still leaves GL sound.
class SwapAtEnd
{
public:
    SwapAtEnd() = default;
    SwapAtEnd(const SwapAtEnd&) = delete;
    SwapAtEnd& operator=(const SwapAtEnd&) = delete;
    ~SwapAtEnd()
    {
        // The subsystem may be gone by the time the guard ends, and a destructor must not throw
        // during unwinding.
        if (core::Subsystem::s_instance)
            core::Subsystem::GetInstance()->SwapBuffers();
    }
};

class End2DAtEnd
{
public:
    explicit End2DAtEnd(gui::GUI& gui) : m_gui(gui) {}
    ~End2DAtEnd() { m_gui.End2D(); }
    End2DAtEnd(const End2DAtEnd&) = delete;
    End2DAtEnd& operator=(const End2DAtEnd&) = delete;

private:
    gui::GUI& m_gui;
};

} // namespace

void AppGUI::InstallShellHandlers()
{
    // Both callbacks hold the GUI weakly: they neither keep it alive nor touch it once it is gone,
    // but simply return.
    const util::WeakPtr<AppGUI> self(this);
    // A drop is an event: a failure is logged and the program goes on.
    os::SetDropFilesTarget(
        [self](const util::StringList& files)
        {
            AppGUI* gui = self.Get();
            if (!gui)
                return;
            try
            {
                gui->OnFilesDropped(files);
            }
            catch (const std::exception& e)
            {
                logging::Log(logging::LOG_ERROR,
                             util::String("Exception caught while handling dropped files: ") +
                                 e.what());
            }
        });
    if (core::Subsystem::s_instance)
        core::Subsystem::GetInstance()->SetLoadingMessage(
            [self]
            {
                if (AppGUI* gui = self.Get())
                    gui->ShowLoadingMessage();
            });
}

// The first file decides for the whole drop. If it is a scene or script it is opened and the rest
// are ignored; if a shape lies under the pointer only the first file is used, as its texture;
// otherwise every file that loads as an image gets a box of its own.
void AppGUI::OnFilesDropped(const util::StringList& files)
{
    const App& app = *App::GetInstance();
    const math::Vec2 mouse = app.GetMousePos();
    if (files.empty())
        return;
    const util::String first = WithSlashes(files.front());
    if (IsSceneOrScript(first))
    {
        Scene::GetInstance()->Open(first);
        return;
    }
    SnapshotPtr before;
    if (const util::SharedPtr<GeomEntity> target = FirstGeomEntityAt(mouse))
    {
        // The image is tried before the snapshot is taken, so a file that is no image changes
        // nothing and leaves no undo step.
        if (LoadImage(first))
        {
            before = SnapshotPtr(new Snapshot);
            target->SetTextureName(first);
        }
    }
    else
    {
        Scene& scene = *Scene::GetInstance();
        const math::real centimeter = app.GetCentimeter();
        for (const util::String& file : files)
        {
            const util::String path = WithSlashes(file);
            const rendering::TexturePtr texture = LoadImage(path);
            // A zero height would be the divisor of the width below. One bad file is skipped and
            // the others still get their boxes.
            if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0)
                continue;
            // Taken once, before the first box, so that one undo removes all boxes of the drop.
            if (!before)
                before = SnapshotPtr(new Snapshot);
            // The pixel size turns screen pixels into scene units, so the box looks equally tall
            // at any zoom. With a pixel size of 0.01 the half height is 0.5 * 400 * 0.01 = 2; an
            // image of 800 by 400 then has a half width of 4, and the box is 8 by 4.
            const math::real halfHeight =
                0.5f * kDroppedBoxPixels * scene.GetCamera().GetPixelSize();
            const math::real halfWidth =
                halfHeight * math::real(texture->GetWidth()) / math::real(texture->GetHeight());
            util::Random& random = App::GetInstance()->GetRandom();
            // Two named draws fix their order, which C++ leaves open for the arguments of one
            // call. The first goes to y, the second to x.
            const math::real a = random.GetNormal();
            const math::real b = random.GetNormal();
            const math::Vec2 centre =
                mouse + kDropScatterCentimeters * centimeter * math::Vec2(b, a);
            const util::SharedPtr<physics::Box> box(
                new physics::Box(math::Vec2(2 * halfWidth, 2 * halfHeight), centre));
            box->SetTransform(physics::Transform(1, 0, centre.x, centre.y), 0);
            const util::SharedPtr<BoxEntity> entity(new BoxEntity(box));
            entity->SetTextureName(path);
            entity->FitTexture();
            scene.AddEntity(entity);
            // Each box replaces the one before it in the selection, so the last one made stays
            // selected.
            SelectOnly(entity);
        }
    }
    // Still null when no image was usable; then there is nothing to undo.
    if (before)
        Undoer::GetInstance()->PushSnapshot(before, "UndoTexture");
}

// Toggles between full screen and window. The parameters start as a copy of the current ones, so
// whatever is not set here carries over to the new window.
void AppGUI::SetWindowMode()
{
    core::Subsystem& core = *core::Subsystem::GetInstance();
    core::WindowParams params = core.GetCurrentParams();
    // Filled beforehand, so the sizes below have a value even if the call writes none.
    int desktop[2] = {kDefaultDesktop.x, kDefaultDesktop.y};
    core::GetVideoCalls().getDesktopSize(desktop);
    if (params.fullScreen)
    {
        // Each side is limited on its own: a desktop of 1920 by 1080 gives a window of 1024 by
        // 768, one of 1280 by 720 gives 1024 by 720.
        params.resolution = math::Vec2i(std::min(desktop[0], kDefaultDesktop.x),
                                        std::min(desktop[1], kDefaultDesktop.y));
        params.fullScreen = false;
        params.resizable = true;
    }
    else
    {
        params.resolution = math::Vec2i(desktop[0], desktop[1]);
        params.fullScreen = true;
        params.resizable = false;
    }
    core.CreateWindow(params);
}

void AppGUI::ShowLoadingMessage()
{
    // Before the window and the GUI root there is nothing to draw on.
    if (!rendering::IsGLLoaded() || !gui::GUI::s_instance)
        return;
    // The notice is only decoration, so no exception leaves this method; the loading that asked
    // for it goes on.
    try
    {
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        // The order of these locals matters, as they end in reverse: first the 2D state is closed,
        // then the colour is put back, then the buffers are swapped, and only then is the lock
        // released.
        const threads::MutexLock lock(renderer.GetDrawingLock());
        const SwapAtEnd swap;
        const util::String lines[] = {gui::Translate("Loading"), gui::Translate("PleaseWait")};
        gui::GUI& root = *gui::GUI::GetInstance();
        // The caller's colour, as the GUI's own drawing keeps it.
        const rendering::KeepColor keep;
        root.BeginDraw();
        // Made after BeginDraw, so End2D runs only if BeginDraw returned.
        const End2DAtEnd end(root);
        const math::Vec2 size = root.GetSize();
        // A plain quad: the 2D state turns texturing on.
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
        renderer.SetColor(math::TVector4<float>(0, 0, 0, 0.75f));
        renderer.DrawRect(0, 0, size.x, size.y);
        renderer.SetColor(math::TVector4<float>(1, 1, 1, 1));
        gui::TextStyle style = gui::LookAndFeel::GetInstance()->GetTextStyle();
        style.color = math::TVector4<float>(1, 1, 1, 1);
        // Each line on one line, however wide.
        style.wrapWidth = std::numeric_limits<math::real>::max();
        // Keeps the look's ratio of glyph width to height at both sizes used below; a zero height
        // falls back to square glyphs.
        const math::real aspect = style.glyphHeight != 0 ? style.glyphWidth / style.glyphHeight : 1;
        math::real y = size.y / 2;
        math::real glyph = 64;
        for (const util::String& line : lines)
        {
            style.glyphHeight = glyph;
            style.glyphWidth = glyph * aspect;
            const gui::TextFormat text = gui::FontFormater::FormatText(style, line, 0);
            gui::FontFormater::DrawText(
                style, math::Vec2(size.x / 2 - text.width / 2, y - text.height / 2), text, 0);
            // y is the middle of a line, the first one at half the screen's height. If that line
            // is 64 high and the next 32, they cover -32 to 32 and 48 to 80 around that middle.
            y += text.height;
            glyph = 32;
        }
    }
    catch (...)
    {
        logging::Log(logging::LOG_ERROR, "Loading message failed");
    }
}

} // namespace app
