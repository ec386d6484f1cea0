#include "gui/GUI.h"

#include "gui/Component.h"
#include "gui/Console.h"
#include "gui/CursorManager.h"
#include "gui/LookAndFeel.h"
#include "gui/Runtime.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Tablet.h"
#include "logging/FunctionLogger.h"
#include "logging/Log.h"
#include "logging/Logger.h"
#include "math/Math.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "script/Expressions.h"
#include "util/Assert.h"
#include "util/Callback.h"
#include "util/FileSystem.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace gui
{

namespace
{

// Configuration files and scene scripts can write any number into "scale", and every GUI
// position is divided by it.
bool IsUsableScale(math::real scale)
{
    return math::IsFinite(scale) && scale > 0;
}

// NaN and positions beyond the int range would make the conversion undefined.
int RoundToPixel(math::real pixels)
{
    const math::real rounded = std::floor(pixels + 0.5f);
    if (std::isnan(rounded))
        return 0;
    // The largest float below 2^31, and -2^31.
    return int(std::clamp(rounded, -2147483648.0f, 2147483520.0f));
}

// Warnings, errors and status texts; not detail texts.
const int kConsoleLogMask = 23;
const math::real kCursorSize = 32;
const math::real kIconSize = 16;
// Where the icon's centre sits from the pointer.
const math::Vec2 kIconOffset(16, 25.6f);

// The arrow's image: mipmapped, clamped, linear throughout.
const rendering::Texture::ImageType kCursorType = {GL_RGBA, true, {1, 1, 1, 1, 1}};

bool InSpan(math::real value, math::real from, math::real to)
{
    return value >= std::min(from, to) && value <= std::max(from, to);
}

void DrawTextureQuad(const rendering::TextureProxy& handle, const math::Vec2& topLeft,
                     math::real side)
{
    if (const rendering::TexturePtr texture = handle->Get())
        texture->Bind();
    rendering::Renderer::GetInstance()->DrawTexturedRect(topLeft.x, topLeft.y, side, side, 1, 1);
    rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

GUI::GUI()
    : InputListener(50), m_clickTolerance(script::CreateAttrib(this, "clickTolerance", 5.0f)),
      m_clickTimeTolerance(script::CreateAttrib(this, "clickTimeTolerance", 0.3f)),
      m_cursor(script::CreateAttrib(this, "cursor", true)),
      m_forceOSCursor(script::CreateAttrib(this, "forceOSCursor", false)),
      m_font(script::CreateAttrib(this, "font", util::String("arial_black"))),
      m_crispFonts(script::CreateAttrib(this, "crispFonts", false)),
      m_crispFontFactor(script::CreateAttrib(this, "crispFontFactor", 0.5f)),
      m_fontShadow(script::CreateAttrib(this, "fontShadow", true)),
      m_fontShadowOffset(
          script::CreateAttrib(this, "fontShadowOffset", math::Vec2(0.125f, 0.125f))),
      m_tooltips(script::CreateAttrib(this, "tooltips", true)),
      m_penInput(script::CreateAttrib(this, "penInput", false)),
      m_bgColor(script::CreateAttrib(this, "bgColor", math::Vec4(0.2f, 0.2f, 0.2f, 1))),
      m_fgColor(script::CreateAttrib(this, "fgColor", math::Vec4(1, 1, 1, 1))),
      m_scale(script::CreateAttrib(this, "scale", 1.0f)),
      m_opacity(script::CreateAttrib(this, "opacity", 0.8f)), m_tearingDown(false)
{
    SetReflectedName("GUI");
    m_font->AddCallback(util::MakeCallback(&GUI::OnFontChanged, this));
    // The components made here ask for the look and feel, which reads "fgColor": every
    // setting exists by now.
    m_root = ComponentPtr(new Component(LayoutPtr()));
    m_console = util::SharedPtr<Console>(new Console());
    logging::Logger::GetInstance()->AddLogger(util::SharedPtr<logging::ILogger>(
        new logging::FunctionLogger(kConsoleLogMask, &LogToConsole)));
    input::Input& input = *input::Input::GetInstance();
    input.Add(m_root.Get());
    // The input service serves higher priorities first: the GUI sees every pointer move
    // before the components do.
    SetPriority(99);
    input.Add(this);
    m_scale->AddCallback(util::MakeCallback(&GUI::OnScaleChanged, this));
    AddReflectedChild(m_root);

    m_arrowCursor = rendering::TextureManager::GetInstance()->Load(
        util::FileSystem::GetInstance()->GetGUITextureDir() + "mouse", kCursorType);
    m_defaultCursor = m_arrowCursor;
    SetSDLCursor(m_arrowCursor);

    m_tooltipLayer = ComponentPtr(new Component(LayoutPtr()));
    m_mainPanel = ComponentPtr(new Component(LayoutPtr()));
    m_mainPanel->SetFillParent(true);
    m_root->AddChild(m_mainPanel);
    m_root->AddChild(m_tooltipLayer);
    m_root->AddChild(ComponentPtr(m_console.Get()));
    m_penInput->AddCallback(util::MakeCallback(&GUI::OnPenInputChanged, this));
    ReleaseAtExit();
}

// The log sink and the components that go with the tree check the flag: the console and the
// tooltip layer may already be gone.
GUI::~GUI()
{
    m_tearingDown = true;
    // Components that still hold its borders and fonts keep those alive themselves.
    LookAndFeel::s_instance = nullptr;
}

ComponentPtr GUI::GetRoot() const
{
    return m_root;
}

ComponentPtr GUI::GetMainPanel() const
{
    return m_mainPanel;
}

ComponentPtr GUI::GetTooltipLayer() const
{
    return m_tooltipLayer;
}

util::SharedPtr<Console> GUI::GetConsole() const
{
    return m_console;
}

// ---- frame update and hover ----

void GUI::Update(math::real dt)
{
    try
    {
        UpdateHover();
        m_root->Update(dt);
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
    }
}

// The root sits at (0, 0) without a border: GUI coordinates are its inner frame.
void GUI::UpdateHover()
{
    UpdateHoverTree(*m_root, true, input::Input::GetInstance()->GetMousePos());
}

void GUI::OnMouseMove(const input::MouseMoveEvent& event)
{
    UpdateHover();
    InputListener::OnMouseMove(event);
}

bool UpdateHoverTree(Component& c, bool allowed, const math::Vec2& p)
{
    bool hovered = false;
    if (allowed)
    {
        const BorderPtr& border = c.GetBorder();
        const math::Vec2& size = c.GetSize();
        const math::real left = border ? border->GetLeft() : 0;
        const math::real right = border ? border->GetRight() : 0;
        const math::real top = border ? border->GetTop() : 0;
        const math::real bottom = border ? border->GetBottom() : 0;
        hovered = InSpan(p.x, -left, size.x + right) && InSpan(p.y, -top, size.y + bottom);
    }
    c.SetHovered(hovered);
    bool claimed = false;
    const ComponentList& children = c.GetChildren();
    // Topmost first; a hover hook may remove children.
    for (size_t i = children.size(); i-- > 0;)
    {
        if (i >= children.size())
            continue;
        const ComponentPtr child = children[i];
        if (allowed && !claimed)
            claimed = UpdateHoverTree(*child, true, Component::ParentToLocal(*child, p));
        else
            ClearHoverTree(*child);
    }
    return hovered || claimed;
}

void ClearHoverTree(Component& c)
{
    c.SetHovered(false);
    const ComponentList& children = c.GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
    {
        const ComponentPtr child = children[i];
        ClearHoverTree(*child);
    }
}

// ---- drawing ----

void GUI::Begin2D(math::real width, math::real height)
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.PushAttrib(GL_ALL_ATTRIB_BITS);
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Ortho(0, width, height, 0, -1, 0);
    gl.MatrixMode(GL_MODELVIEW);
    gl.PushMatrix();
    gl.LoadIdentity();
    gl.Enable(GL_TEXTURE_2D);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, GetOpacity()));
}

// The attribute pop brings the matrix mode back.
void GUI::End2D()
{
    rendering::GLFunctions& gl = rendering::GL();
    gl.MatrixMode(GL_MODELVIEW);
    gl.PopMatrix();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.PopAttrib();
}

void GUI::BeginDraw()
{
    const math::Vec2 size = GetSize();
    Begin2D(size.x, size.y);
}

// Repeated failures would fill the GL stacks: the 2D state ends on every path.
void GUI::Draw()
{
    const util::ProfileScope scope("GUI::Draw");
    const rendering::KeepColor keep;
    BeginDraw();
    try
    {
        DrawTree();
        DrawPointer();
        DrawProfilerReport();
    }
    catch (const std::exception& e)
    {
        util::ReportException(e, WHERE);
    }
    catch (...)
    {
        util::ReportUnknownException(WHERE);
    }
    End2D();
}

void GUI::DrawTree()
{
    const rendering::KeepColor keep;
    const rendering::AttribScope attributes(GL_ALL_ATTRIB_BITS);
    const rendering::MatrixScope matrix;
    const util::ProfileScope scope("GUI");
    m_root->Draw();
}

bool GUI::IsArrow(const rendering::TextureProxy& cursor) const
{
    if (cursor && m_arrowCursor)
        return cursor->Get() == m_arrowCursor->Get();
    return cursor == m_arrowCursor;
}

// The newest usable request, else the arrow; the system cursor serves for the arrow alone in
// a window, and otherwise the cursor is drawn.
void GUI::DrawPointer()
{
    rendering::TextureProxy cursor = CursorManager::GetInstance()->GetCurrentCursor();
    if (!cursor)
        cursor = m_defaultCursor;
    const bool isArrow = IsArrow(cursor);
    const bool iconCounts = bool(rendering::UsableTexture(m_cursorIcon));
    const bool systemServes = isArrow && !iconCounts && !GetWindowParams().fullScreen;
    if (!IsCursorOn())
    {
        input::Input::ShowCursor(false);
        return;
    }
    if (systemServes || IsOSCursorForced())
    {
        input::Input::ShowCursor(true);
        return;
    }
    input::Input::ShowCursor(false);
    DrawCursor(cursor, iconCounts);
}

// The arrow's hot spot is its image's top-left corner; other cursors centre on the pointer.
void GUI::DrawCursor(const rendering::TextureProxy& cursor, bool withIcon)
{
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
    const util::ProfileScope scope("Drawing cursor");
    const math::Vec2 pointer = input::Input::GetInstance()->GetMousePos();
    const math::real half = kCursorSize / 2;
    const math::Vec2 corner = IsArrow(cursor) ? pointer : pointer - math::Vec2(half, half);
    DrawTextureQuad(cursor, corner, kCursorSize);
    if (withIcon)
    {
        const math::real iconHalf = kIconSize / 2;
        DrawTextureQuad(m_cursorIcon, pointer + kIconOffset - math::Vec2(iconHalf, iconHalf),
                        kIconSize);
    }
}

void GUI::DrawProfilerReport()
{
    const util::Profiler& tree = *util::Profiler::GetInstance();
    const util::Profiler2& flat = *util::Profiler2::GetInstance();
    if (!tree.IsActive() && !flat.IsActive())
        return;
    const util::ProfileScope scope("Profiler output");
    PROFILE2_SECTION("Profiler output");
    const util::String report = tree.IsActive() ? tree.GetReport() : flat.GetReport();
    rendering::GLFunctions& gl = rendering::GL();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetColor(math::Vec4(0, 0, 0, 0.5f));
    const math::Vec2 size = GetSize();
    renderer.DrawRect(0, 0, size.x, size.y);
    renderer.SetColor(math::Vec4(1, 1, 1, 1));
    TextStyle style = LookAndFeel::GetInstance()->GetFixedTextStyle();
    style.color = math::TVector4<float>(1, 1, 1, 1);
    FontFormater::DrawString(style, math::Vec2(0, 0), report, 0);
}

math::Vec2 GUI::GetSize() const
{
    const core::WindowParams window = GetWindowParams();
    return PixelsToGUI(window.resolution.x, window.resolution.y);
}

math::Vec2 GUI::PixelsToGUI(int x, int y) const
{
    const math::real scale = GetScale();
    return math::Vec2(math::real(x) / scale, math::real(y) / scale);
}

math::Vec2i GUI::GUIToPixels(math::real x, math::real y) const
{
    const math::real scale = GetScale();
    return math::Vec2i(RoundToPixel(x * scale), RoundToPixel(y * scale));
}

// Without the setting, a pen used a moment ago counts while the tablet lets it.
bool GUI::IsPenInput() const
{
    if (m_penInput.Get())
        return true;
    input::Tablet* tablet = input::Tablet::GetInstance();
    return tablet->HasTablet() && tablet->IsClickToleranceImproved() && tablet->IsPenRecent();
}

math::real GUI::GetClickTolerance() const
{
    return m_clickTolerance.Get() * (IsPenInput() ? 5 : 1);
}

math::real GUI::GetClickTimeTolerance() const
{
    return m_clickTimeTolerance.Get() * (IsPenInput() ? 3 : 1);
}

math::real GUI::GetScale() const
{
    const math::real scale = m_scale.Get();
    return IsUsableScale(scale) ? scale : 1;
}

// The root's resize lays out the tree; the main panel fills it.
void GUI::OnScreenResize(int width, int height)
{
    const math::real scale = GetScale();
    m_root->SetSize(math::Vec2(math::real(width) / scale, math::real(height) / scale) -
                    m_root->GetInsetSum());
}

void GUI::OnScaleChanged()
{
    const math::real scale = m_scale.Get();
    if (!IsUsableScale(scale))
        logging::Log(logging::LOG_WARNING, "GUI.scale " + util::ToString(scale) +
                                               " is no finite number above 0; 1 is used");
    const math::Vec2i window = GetWindowParams().resolution;
    OnScreenResize(window.x, window.y);
}

void GUI::OnPenInputChanged()
{
    m_tooltips = !m_penInput.Get();
}

// A configuration is run in the order it was written: with "tooltips" set after "penInput",
// a user's choice of tooltips under pen input reads back.
script::CodeBlockPtr GUI::ToCodeBlock() const
{
    const script::CodeBlockPtr members = InputListener::ToCodeBlock();
    if (!members)
        return members;
    const script::CodeBlockPtr ordered(new script::CodeBlock());
    script::ExpressionPtr tooltips;
    for (const script::ExpressionPtr& statement : members->GetStatements())
    {
        const auto* assignment = dynamic_cast<const script::Assignment*>(statement.Get());
        if (assignment && assignment->GetIdentifier()->GetName() == m_tooltips->GetName())
            tooltips = statement;
        else
            ordered->AddStatement(statement);
    }
    if (tooltips)
        ordered->AddStatement(tooltips);
    return ordered;
}

bool GUI::AppendStatements(util::String& code) const
{
    return AppendTreeStatements(code);
}

void GUI::OnFontChanged()
{
    ReloadFonts();
}

// ---- the system cursor ----

// Each row takes whole bytes; pixels past the image's width stay transparent.
CursorPlanes MakeCursorPlanes(const rendering::ImageRGBA32& image)
{
    CursorPlanes planes;
    const int width = int(image.GetWidth());
    const int height = int(image.GetHeight());
    const int rowBytes = (width + 7) / 8;
    planes.width = rowBytes * 8;
    planes.height = height;
    planes.data.assign(size_t(rowBytes) * size_t(height), 0);
    planes.mask.assign(planes.data.size(), 0);
    size_t row = 0;
    for (int y = height - 1; y >= 0; --y, ++row)
    {
        for (int x = 0; x < width; ++x)
        {
            const rendering::ImageRGBA32::Pixel& pixel = image.GetPixels()(size_t(x), size_t(y));
            if (pixel.w < 128)
                continue;
            const size_t byte = row * size_t(rowBytes) + size_t(x / 8);
            const unsigned char bit = static_cast<unsigned char>(0x80u >> (x % 8));
            planes.mask[byte] |= bit;
            if (int(pixel.x) + int(pixel.y) + int(pixel.z) <= 384)
                planes.data[byte] |= bit;
        }
    }
    return planes;
}

void SetSDLCursor(const rendering::TextureProxy& texture)
{
    const rendering::TexturePtr shown = rendering::UsableTexture(texture);
    if (!shown)
    {
        logging::Log(logging::LOG_WARNING, "Failed to find cursor texture");
        return;
    }
    const auto* image = dynamic_cast<const rendering::ImageRGBA32*>(shown->GetImage().Get());
    CODE_ASSERT(image);
    // SDL 1.2 makes cursors through its video driver and crashes without one; programs that
    // build the GUI without a window (benchmarks, tools) keep the system's cursor.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    CursorPlanes planes = MakeCursorPlanes(*image);
    SDL_Cursor* cursor =
        SDL_CreateCursor(planes.data.data(), planes.mask.data(), planes.width, planes.height, 0, 0);
    if (cursor)
        SDL_SetCursor(cursor);
    else
        logging::Log(logging::LOG_WARNING, "Failed to create SDL cursor");
}

void LogToConsole(const util::String& text)
{
    GUI* gui = GUI::s_instance.Get();
    if (!gui || gui->IsTearingDown())
        return;
    if (const util::SharedPtr<Console> console = gui->GetConsole())
        console->Print(text);
}

} // namespace gui
