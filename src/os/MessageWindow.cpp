/*
 * Shows a fixed-size message box with raw Xlib calls on a display connection of its own. The text
 * is split into lines and measured once, and the resulting Layout serves both drawing and hit
 * testing, so the button reacts where it is drawn. ShowMessageWindow then runs its own event loop,
 * which blocks the caller until Dismisses accepts an event, and frees the X resources before it
 * closes the connection.
 */
#include "os/MessageWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace os
{

namespace
{

const int kMargin = 16;
const int kButtonWidth = 80;
const int kButtonHeight = 26;

// The result has at least one line: an empty text gives one empty line, and "a\n" gives "a" and an
// empty one.
util::StringList SplitLines(const util::String& text)
{
    util::StringList lines;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == util::String::npos ? end : end - start));
        if (end == util::String::npos)
            return lines;
        start = end + 1;
    }
}

// The window's parts, laid out once from the text and the font.
struct Layout
{
    int width;
    int height;
    int lineHeight;
    int ascent;
    int buttonX;
    int buttonY;

    bool InButton(int x, int y) const
    {
        return x >= buttonX && x < buttonX + kButtonWidth && y >= buttonY &&
               y < buttonY + kButtonHeight;
    }
};

// Text 100 pixels wide is raised to 240, so the width is 272 and buttonX is 96. Three lines of
// height 15 give buttonY 77 (16 + 45 + 16) and height 119.
Layout LayOut(XFontStruct* font, const util::StringList& lines)
{
    Layout layout;
    layout.ascent = font->ascent;
    layout.lineHeight = font->ascent + font->descent + 2;
    int textWidth = 0;
    for (const util::String& line : lines)
        textWidth = std::max(textWidth, XTextWidth(font, line.c_str(), int(line.size())));
    layout.width = std::max(textWidth, 240) + 2 * kMargin;
    const int textHeight = layout.lineHeight * int(lines.size());
    layout.height = kMargin + textHeight + kMargin + kButtonHeight + kMargin;
    layout.buttonX = (layout.width - kButtonWidth) / 2;
    layout.buttonY = kMargin + textHeight + kMargin;
    return layout;
}

void Draw(Display* display, ::Window window, GC gc, XFontStruct* font, const Layout& layout,
          const util::StringList& lines)
{
    XClearWindow(display, window);
    // XDrawString takes the baseline, not the top of the line, hence the ascent.
    int y = kMargin + layout.ascent;
    for (const util::String& line : lines)
    {
        XDrawString(display, window, gc, kMargin, y, line.c_str(), int(line.size()));
        y += layout.lineHeight;
    }
    // XDrawRectangle covers one pixel more than the size given, so the -1 keeps the outline inside
    // the area InButton tests.
    XDrawRectangle(display, window, gc, layout.buttonX, layout.buttonY, kButtonWidth - 1,
                   kButtonHeight - 1);
    const char* ok = "OK";
    const int okWidth = XTextWidth(font, ok, 2);
    XDrawString(display, window, gc, layout.buttonX + (kButtonWidth - okWidth) / 2,
                layout.buttonY + (kButtonHeight + font->ascent - font->descent) / 2, ok, 2);
}

bool Dismisses(XEvent& event, const Layout& layout, Atom deleteWindow)
{
    switch (event.type)
    {
    case ButtonRelease:
        return layout.InButton(event.xbutton.x, event.xbutton.y);
    case KeyPress:
    {
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        return key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space;
    }
    case ClientMessage:
        return static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow;
    default:
        return false;
    }
}

} // namespace

void ShowMessageWindow(const util::String& title, const util::String& text)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Without the "fixed" font the server's default font of a new GC draws the text.
    XFontStruct* loadedFont = XLoadQueryFont(display, "fixed");
    XFontStruct* font =
        loadedFont
            ? loadedFont
            : XQueryFont(display, XGContextFromGC(DefaultGC(display, DefaultScreen(display))));
    if (!font)
    {
        XCloseDisplay(display);
        return;
    }
    const util::StringList lines = SplitLines(text);
    const Layout layout = LayOut(font, lines);

    const int screen = DefaultScreen(display);
    const ::Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, layout.width, layout.height,
                            1, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, title.c_str());
    XSizeHints* hints = XAllocSizeHints();
    // Equal limits ask the window manager to keep the size, as the layout is not computed again.
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = layout.width;
    hints->min_height = hints->max_height = layout.height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    // Without this protocol a window manager may cut the connection on close, and Xlib would then
    // end the process.
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonReleaseMask);

    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    if (loadedFont)
        XSetFont(display, gc, loadedFont->fid);
    // Mapped after XSelectInput, so that the first Expose event, which triggers the drawing, is
    // not missed.
    XMapRaised(display, window);

    for (;;)
    {
        XEvent event;
        XNextEvent(display, &event);
        // A count above 0 announces more Expose events of the same series, so only the last one
        // redraws the whole window.
        if (event.type == Expose && event.xexpose.count == 0)
            Draw(display, window, gc, font, layout, lines);
        else if (Dismisses(event, layout, deleteWindow))
            break;
    }

    XFreeGC(display, gc);
    // The fallback holds only metrics read through a GC, no font loaded here, so just the font
    // information is freed.
    if (loadedFont)
        XFreeFont(display, loadedFont);
    else
        XFreeFontInfo(nullptr, font, 1);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

} // namespace os
