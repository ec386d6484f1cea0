/*
 * Exchanges text with other programs through the X11 CLIPBOARD selection, where the owner keeps
 * the text and hands it out on request. Setting text stores it in s_clipboardText and claims the
 * selection; from then on HandleWindowMessage must be fed the window events, or other programs get
 * no answer. Reading asks the current owner and waits for a reply within a time limit. The stored
 * text is treated as Latin-1 and converted to and from UTF-8 at the border. Without an X11 window,
 * s_clipboardText alone serves both directions.
 */
#include "os/OS.h"

#include "logging/Log.h"
#include "os/X11Window.h"
#include "util/LexCast.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <chrono>
#include <climits>
#include <poll.h>

namespace os
{

namespace
{

// The text this process offers, and the clipboard itself when there is no X11 window.
util::String s_clipboardText;

// Applies to each format asked for, so a silent owner can hold up a read for about two seconds.
const int kReplyTimeoutMs = 1000;

// False lets XInternAtom create a missing atom, so the fields hold usable names even when no other
// program has used them yet.
struct ClipboardAtoms
{
    explicit ClipboardAtoms(Display* display)
        : clipboard(XInternAtom(display, "CLIPBOARD", False)),
          utf8String(XInternAtom(display, "UTF8_STRING", False)),
          targets(XInternAtom(display, "TARGETS", False)),
          incr(XInternAtom(display, "INCR", False)),
          transfer(XInternAtom(display, "VEXO_CLIPBOARD", False))
    {
    }

    Atom clipboard;
    Atom utf8String;
    Atom targets;
    Atom incr;
    Atom transfer;
};

util::String RemoveCarriageReturnsBeforeLineFeeds(const util::String& text)
{
    util::String result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A lone carriage return stays; only the one right before a line feed goes, as in "a\r\nb"
        // to "a\nb".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        result += text[i];
    }
    return result;
}

// Each Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 gives 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
util::String Latin1ToUtf8(const util::String& text)
{
    util::String result;
    result.reserve(text.size());
    for (char c : text)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
        {
            result += c;
            continue;
        }
        result += static_cast<char>(0xC0 | (byte >> 6));
        result += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return result;
}

// One character of 8-bit text for a code point: what it cannot hold becomes "?" with the
// usual warning.
char ToLatin1(uint32_t codePoint)
{
    if (codePoint <= 0xFF)
        return static_cast<char>(codePoint);
    // The argument is 16 bits wide; a cut code point above 0xFFFF could pass for another
    // character, so U+FFFD goes in instead.
    return util::ToAnsiChar(codePoint <= 0xFFFF ? static_cast<char16_t>(codePoint) : 0xFFFD);
}

util::String Utf8ToLatin1(const util::String& text)
{
    util::String result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80                   ? 1
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                        : lead >= 0xE0                ? 3
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                                                      : 0;
        // The mask keeps the payload bits of the lead byte: for length 2 it is 0x1F, so 0xC3
        // leaves 3, and the next byte 0xA9 makes it 0xE9.
        uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
        {
            // Past the end a 0 is used, which fails the continuation test, so a cut-off character
            // is handled as invalid.
            const unsigned char next =
                i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80)
            {
                length = 0;
                break;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (length == 0)
        {
            // Not UTF-8 after all: one byte that no character stands for.
            result += util::ToAnsiChar(0xFFFD);
            ++i;
            continue;
        }
        result += ToLatin1(codePoint);
        i += length;
    }
    return result;
}

// Asks the owner of the CLIPBOARD selection for it in one format; false when it refuses or
// does not answer in time.
bool RequestSelection(const X11Window& x, const ClipboardAtoms& atoms, Atom target,
                      util::String& bytes)
{
    // Clears what an earlier request may have left, so that old data is not taken for this answer.
    XDeleteProperty(x.display, x.window, atoms.transfer);
    XConvertSelection(x.display, atoms.clipboard, target, atoms.transfer, x.window, CurrentTime);
    XFlush(x.display);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReplyTimeoutMs);
    XEvent event;
    while (!XCheckTypedWindowEvent(x.display, x.window, SelectionNotify, &event) ||
           event.xselection.selection != atoms.clipboard)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // Waits in slices of at most 50 ms, because an event that Xlib has already read into its
        // queue no longer makes the socket readable.
        pollfd connection = {ConnectionNumber(x.display), POLLIN, 0};
        ::poll(&connection, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }
    if (event.xselection.property == None)
        return false;

    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(x.display, x.window, atoms.transfer, 0, LONG_MAX / 4, True,
                           AnyPropertyType, &type, &format, &count, &remaining, &data);
    // Transfers in pieces (INCR) are left out: the owner offered more than one request holds.
    const bool ok = status == Success && format == 8 && type != atoms.incr;
    if (ok)
        bytes.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return ok;
}

util::String ReadSelection(const X11Window& x)
{
    const X11Window::Lock lock(x);
    const ClipboardAtoms atoms(x.display);
    const ::Window owner = XGetSelectionOwner(x.display, atoms.clipboard);
    // Asking ourselves would run into the timeout, as the waiting loop in RequestSelection answers
    // no requests.
    if (owner == x.window)
        return s_clipboardText;
    if (owner == None)
        return "";
    util::String bytes;
    if (RequestSelection(x, atoms, atoms.utf8String, bytes))
        return Utf8ToLatin1(bytes);
    // Owners that refuse UTF-8 are asked for XA_STRING, which is Latin-1 and needs no conversion.
    if (RequestSelection(x, atoms, XA_STRING, bytes))
        return bytes;
    return "";
}

// Largest property this connection can set in one request, in bytes.
size_t MaxPropertyBytes(Display* display)
{
    long words = XExtendedMaxRequestSize(display);
    if (words == 0)
        words = XMaxRequestSize(display);
    // Request sizes count 4-byte units; the 1024 bytes held back leave room for the request's own
    // header. With 65535 units that leaves 261116 bytes.
    return static_cast<size_t>(words) * 4 - 1024;
}

void AnswerSelectionRequest(const XSelectionRequestEvent& request)
{
    Display* display = request.display;
    const ClipboardAtoms atoms(display);
    // Clients of the old protocol name no property: the target serves as one.
    const Atom property = request.property != None ? request.property : request.target;
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // None tells the requestor that it was refused; it stays so for another selection, an unknown
    // target or a text too large for one request.
    reply.property = None;

    if (request.selection == atoms.clipboard)
    {
        if (request.target == atoms.targets)
        {
            const Atom offered[] = {atoms.targets, atoms.utf8String, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 3);
            reply.property = property;
        }
        else if (request.target == atoms.utf8String || request.target == XA_STRING)
        {
            const util::String bytes =
                request.target == XA_STRING ? s_clipboardText : Latin1ToUtf8(s_clipboardText);
            if (bytes.size() <= MaxPropertyBytes(display))
            {
                XChangeProperty(display, request.requestor, property, request.target, 8,
                                PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
                reply.property = property;
            }
        }
    }
    // Sent in every case, since the requestor waits for an answer even to a request that was
    // refused.
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

} // namespace

util::String GetClipboardText()
{
    X11Window x;
    const util::String text = X11Window::Find(x) ? ReadSelection(x) : s_clipboardText;
    return RemoveCarriageReturnsBeforeLineFeeds(text);
}

void SetClipboardText(const util::String& text)
{
    // Stored first, so that the text is there for pasting within the program even without a
    // window.
    s_clipboardText = text;
    X11Window x;
    if (!X11Window::Find(x))
        return;
    // Requests for the text reach HandleWindowMessage as window-manager events.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const X11Window::Lock lock(x);
    const ClipboardAtoms atoms(x.display);
    XSetSelectionOwner(x.display, atoms.clipboard, x.window, CurrentTime);
    // XSetSelectionOwner reports no failure, so the owner is read back.
    const bool owned = XGetSelectionOwner(x.display, atoms.clipboard) == x.window;
    XFlush(x.display);
    if (!owned)
        logging::Log(logging::LOG_WARNING, "Failed to copy text to clipboard");
}

void HandleWindowMessage(const SDL_SysWMmsg& message)
{
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message.event.xevent;
    if (event.type == SelectionRequest)
        AnswerSelectionRequest(event.xselectionrequest);
}

} // namespace os
