#pragma once

#include "gui/Forward.h"
#include "input/InputListener.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "rendering/TextureManager.h"
#include "script/Attributes.h"
#include "util/Singleton.h"

namespace gui
{

// The root object of the toolkit, published as "GUI": the GUI-wide settings, each read from
// its attribute at every use, and the mapping between window pixels and GUI units. It owns
// the component tree's root, whose children are the main panel, the tooltip layer and the
// console, keeps the hover state of the tree and draws it with the pointer every frame.
class GUI : public input::InputListener, public util::Singleton<GUI>
{
public:
    GUI();
    ~GUI() override;

    // Once per frame: the hover pass, then the tree. An exception is logged, not passed on.
    void Update(math::real dt);
    // The tree, the pointer and the profiler report, inside the 2D state, which is always
    // ended; an exception is logged, not passed on.
    void Draw();
    // The hover state follows every pointer move; the event stays unhandled.
    void OnMouseMove(const input::MouseMoveEvent& event) override;

    // GUI units over the window: (0, 0) at the top-left corner, y downward, blending on and
    // the colour at the GUI's opacity. Every Begin2D needs its End2D.
    void Begin2D(math::real width, math::real height);
    void End2D();
    void BeginDraw();

    ComponentPtr GetRoot() const;
    ComponentPtr GetMainPanel() const;
    ComponentPtr GetTooltipLayer() const;
    ConsolePtr GetConsole() const;
    // A small picture beside a drawn cursor; empty for none.
    void SetCursorIcon(const rendering::TextureProxy& icon) { m_cursorIcon = icon; }
    const rendering::TextureProxy& GetCursorIcon() const { return m_cursorIcon; }
    // From the start of the destructor on.
    bool IsTearingDown() const { return m_tearingDown; }

    // The window in GUI units: its size in pixels divided by the scale.
    math::Vec2 GetSize() const;
    math::Vec2 PixelsToGUI(int x, int y) const;
    // Rounded to the nearest pixel.
    math::Vec2i GUIToPixels(math::real x, math::real y) const;

    // While "penInput" is on, or while the tablet's pen was used a moment ago and its
    // "improveClickTolerance" is on.
    bool IsPenInput() const;
    // Five times "clickTolerance" and three times "clickTimeTolerance" with pen input.
    math::real GetClickTolerance() const;
    math::real GetClickTimeTolerance() const;

    // Window pixels per GUI unit; 1 while "scale" holds no finite number above 0.
    math::real GetScale() const;
    bool IsCursorOn() const { return m_cursor.Get(); }
    bool IsOSCursorForced() const { return m_forceOSCursor.Get(); }
    util::String GetFontName() const { return m_font.Get(); }
    bool AreFontsCrisp() const { return m_crispFonts.Get(); }
    math::real GetCrispFontFactor() const { return m_crispFontFactor.Get(); }
    bool IsFontShadowOn() const { return m_fontShadow.Get(); }
    math::Vec2 GetFontShadowOffset() const { return m_fontShadowOffset.Get(); }
    bool AreTooltipsOn() const { return m_tooltips.Get(); }
    math::Vec4 GetBgColor() const { return m_bgColor.Get(); }
    math::Vec4 GetFgColor() const { return m_fgColor.Get(); }
    math::real GetOpacity() const { return m_opacity.Get(); }

    // After every creation of the window, with its size in pixels.
    void OnScreenResize(int width, int height);

    // Change callbacks of "scale" and "penInput"; pen input switches tooltips off.
    void OnScaleChanged();
    void OnPenInputChanged();

    // "tooltips" comes last, after "penInput", which switches it.
    script::CodeBlockPtr ToCodeBlock() const override;
    bool AppendStatements(util::String& code) const override;

private:
    void OnFontChanged();
    void UpdateHover();
    void DrawTree();
    void DrawPointer();
    void DrawCursor(const rendering::TextureProxy& cursor, bool isArrow);
    void DrawProfilerReport();
    // Whether the handle shows the same texture as the arrow's.
    bool IsArrow(const rendering::TextureProxy& cursor) const;

    script::AttribHandle<math::real> m_clickTolerance;
    script::AttribHandle<math::real> m_clickTimeTolerance;
    script::AttribHandle<bool> m_cursor;
    script::AttribHandle<bool> m_forceOSCursor;
    script::AttribHandle<util::String> m_font;
    script::AttribHandle<bool> m_crispFonts;
    script::AttribHandle<math::real> m_crispFontFactor;
    script::AttribHandle<bool> m_fontShadow;
    script::AttribHandle<math::Vec2> m_fontShadowOffset;
    script::AttribHandle<bool> m_tooltips;
    script::AttribHandle<bool> m_penInput;
    script::AttribHandle<math::Vec4> m_bgColor;
    script::AttribHandle<math::Vec4> m_fgColor;
    script::AttribHandle<math::real> m_scale;
    script::AttribHandle<math::real> m_opacity;

    ComponentPtr m_root;
    ComponentPtr m_mainPanel;
    ComponentPtr m_tooltipLayer;
    ConsolePtr m_console;
    rendering::TextureProxy m_defaultCursor;
    rendering::TextureProxy m_cursorIcon;
    rendering::TextureProxy m_arrowCursor;
    bool m_tearingDown;
};

// The hover pass over a subtree, p in the inner frame of c: c is hovered where p lies in its
// outer box; of its children, visited topmost first, only the first that holds a hovered
// component keeps any. Answers whether c or one of its children is hovered.
bool UpdateHoverTree(Component& c, bool allowed, const math::Vec2& p);
// Unhovers c and all its descendants.
void ClearHoverTree(Component& c);

// The two bit planes of SDL's cursor format for an image, rows from the picture's top (the
// image's last row) down, leftmost pixel in the highest bit. Opaque pixels (alpha 128 and up)
// are black where red + green + blue is at most 384, else white; the rest is transparent.
// Rows are padded to whole bytes, and the width to a multiple of 8.
struct CursorPlanes
{
    std::vector<unsigned char> data;
    std::vector<unsigned char> mask;
    int width;
    int height;
};
CursorPlanes MakeCursorPlanes(const rendering::ImageRGBA32& image);
// Builds the system cursor from the texture's image, hot spot at its top-left corner, and
// makes it current; a missing image is logged and changes nothing.
void SetSDLCursor(const rendering::TextureProxy& texture);

// The log sink's target: the text goes to the GUI's console as output while the GUI exists
// and is not being torn down; the sink never creates the GUI.
void LogToConsole(const util::String& text);

} // namespace gui
