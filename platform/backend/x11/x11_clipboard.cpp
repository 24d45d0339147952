// The CLIPBOARD selection as Windows-1252 text.  See x11_clipboard.h.
//
// Owning: our text is kept twice, as Windows-1252 for our own pastes and as
// UTF-8 for other programs, which may ask for TARGETS, UTF8_STRING, STRING
// (Latin-1) or TEXT; anything else is refused.  Getting: the owner is asked
// to convert the selection into a property of our requestor window, and
// its answer is waited for with poll() on the connection for a short
// while.  Only that answer is taken from Xlib's queue (and requests for our
// own selection, which would otherwise wait behind us); every other event
// stays there for the backend's loop.
//
// X errors (a requestor that has gone before we answer) arrive later and go
// to the backend's error handler, which records them; nothing here waits
// for them.
#include "platform/backend/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <errno.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/common/cp1252.h"

namespace x11clipboard {
namespace {

// How long another owner has to answer (both targets together).
constexpr uint64_t kWaitMs = 300;
// The layer asks for the length, then for the text: one fetch serves both
// when they come this close together.
constexpr uint64_t kReuseMs = 100;
// A runaway owner must not eat the memory: longer text counts as none (a
// paste of a cut text would not be what was copied).
constexpr long kMaxTextBytes = 1 << 20;

struct Atoms {
    Atom clipboard = None;
    Atom targets = None;
    Atom utf8 = None;
    Atom text = None;
    Atom incr = None;
    Atom property = None;  // where owners put what we ask for
};

struct State {
    // The atoms of one connection, interned once.
    Display* atomsDisplay = nullptr;
    Atoms atoms;
    // Our text, while we own the clipboard.
    bool owned = false;
    Display* display = nullptr;
    Window owner = None;
    std::string text;  // Windows-1252
    std::string utf8;
    // Another owner's text, fetched for a length query.
    bool fetched = false;
    Display* fetchedDisplay = nullptr;
    uint64_t fetchedAt = 0;
    std::string fetchedText;
};

State& Clipboard() {
    static State state;
    return state;
}

uint64_t NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

const Atoms& AtomsOf(Display* display) {
    State& s = Clipboard();
    if (s.atomsDisplay != display) {
        static const char* const kNames[] = {"CLIPBOARD", "TARGETS", "UTF8_STRING",
                                             "TEXT",      "INCR",    "KELVORA_CLIPBOARD"};
        Atom atoms[6];
        XInternAtoms(display, const_cast<char**>(kNames), 6, False, atoms);
        s.atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
        s.atomsDisplay = display;
    }
    return s.atoms;
}

// Windows-1252 as Latin-1: the typographic characters of 0x80-0x9F are not
// in Latin-1 and are dropped; lossless tells whether any were.
std::string ToLatin1(const std::string& text, bool* lossless) {
    std::string out;
    *lossless = true;
    for (unsigned char c : text) {
        if (c >= 0x80 && c < 0xA0)
            *lossless = false;
        else
            out.push_back(char(c));
    }
    return out;
}

// Latin-1 as Windows-1252: the C1 controls are no characters there.
std::string FromLatin1(const unsigned char* data, unsigned long count) {
    std::string out;
    for (unsigned long i = 0; i < count; ++i)
        if (data[i] && (data[i] < 0x80 || data[i] >= 0xA0)) out.push_back(char(data[i]));
    return out;
}

// The longest property one request can set, with room for the request's
// own fields.
size_t MaxPropertyBytes(Display* display) {
    long units = XExtendedMaxRequestSize(display);
    if (units == 0) units = XMaxRequestSize(display);
    return size_t(units) * 4 - 64;
}

bool WeOwn(Display* display, Window owner) {
    const State& s = Clipboard();
    return s.owned && s.display == display && owner != None && owner == s.owner;
}

void Answer(Display* display, const XSelectionRequestEvent& request) {
    State& s = Clipboard();
    const Atoms& a = AtomsOf(display);
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;  // refused, unless set below
    // Clients of the first version of the conventions name no property:
    // the target's name stands in.
    const Atom property = request.property != None ? request.property : request.target;
    if (WeOwn(display, request.owner) && request.selection == a.clipboard && property != None) {
        if (request.target == a.targets) {
            const Atom targets[] = {a.targets, a.utf8, XA_STRING, a.text};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        } else if (request.target == a.utf8 || request.target == XA_STRING ||
                   request.target == a.text) {
            // TEXT is the owner's choice: Latin-1, which every client
            // reads, unless that would lose characters.
            bool lossless = true;
            const std::string latin1 =
                request.target == a.utf8 ? std::string() : ToLatin1(s.text, &lossless);
            const bool asLatin1 =
                request.target == XA_STRING || (request.target == a.text && lossless);
            const std::string& data = asLatin1 ? latin1 : s.utf8;
            // Text longer than one request would need the incremental
            // protocol; the clipboard of an edit field never comes near.
            if (data.size() <= MaxPropertyBytes(display)) {
                XChangeProperty(display, request.requestor, property,
                                asLatin1 ? XA_STRING : a.utf8, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()),
                                int(data.size()));
                reply.property = property;
            }
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

struct Awaited {
    Window requestor;
    Atom selection;
};

// The answer to our request, and requests for our own selection (one may
// be for the very request we wait on, should the server still name us as
// the owner of text we have forgotten).  Called by Xlib: no Xlib calls.
Bool IsAwaited(Display*, XEvent* event, XPointer argument) {
    const Awaited* awaited = reinterpret_cast<const Awaited*>(argument);
    if (event->type == SelectionNotify)
        return event->xselection.requestor == awaited->requestor &&
               event->xselection.selection == awaited->selection;
    return event->type == SelectionRequest;
}

// Waits until deadline for the owner's SelectionNotify to requestor.
bool WaitForAnswer(Display* display, Window requestor, Atom selection, uint64_t deadline,
                   XSelectionEvent* answer) {
    Awaited awaited = {requestor, selection};
    XFlush(display);
    for (;;) {
        XEvent event;
        // XCheckIfEvent also reads what the connection holds, without
        // blocking, and leaves every other event queued.
        while (XCheckIfEvent(display, &event, IsAwaited, reinterpret_cast<XPointer>(&awaited))) {
            if (event.type == SelectionNotify) {
                *answer = event.xselection;
                return true;
            }
            Answer(display, event.xselectionrequest);
        }
        const uint64_t now = NowMs();
        if (now >= deadline) return false;
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        const int ready = poll(&connection, 1, int(deadline - now));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0 && (connection.revents & (POLLERR | POLLNVAL))) return false;
    }
}

// Reads and deletes the property an owner answered with, as Windows-1252.
bool ReadAnswer(Display* display, Window requestor, Atom property, std::string* text) {
    const Atoms& a = AtomsOf(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, requestor, property, 0, kMaxTextBytes / 4, True,
                                          AnyPropertyType, &type, &format, &count, &after, &data);
    if (status != Success) return false;
    // Xlib deletes the property only when it was read whole.
    if (after > 0) XDeleteProperty(display, requestor, property);
    const bool ok = TextOfAnswer(type, format, data, count, after, a.utf8, text);
    if (data) XFree(data);
    return ok;
}

// Asks the owner for the text, as UTF-8, else as Latin-1.
bool Fetch(Display* display, Window requestor, std::string* text) {
    const Atoms& a = AtomsOf(display);
    const uint64_t deadline = NowMs() + kWaitMs;
    // An answer to an earlier request that came too late must not pass for
    // this one's.
    XEvent stale;
    while (XCheckTypedWindowEvent(display, requestor, SelectionNotify, &stale)) {
    }
    for (Atom target : {a.utf8, Atom(XA_STRING)}) {
        XConvertSelection(display, a.clipboard, target, a.property, requestor, CurrentTime);
        XSelectionEvent answer;
        if (!WaitForAnswer(display, requestor, a.clipboard, deadline, &answer)) return false;
        if (answer.property != None) return ReadAnswer(display, requestor, answer.property, text);
    }
    return false;
}

}  // namespace

bool Set(Display* display, Window owner, const char* text) {
    if (!display || owner == None) return false;
    State& s = Clipboard();
    const Atoms& a = AtomsOf(display);
    XSetSelectionOwner(display, a.clipboard, owner, CurrentTime);
    // The server gives no answer to the request itself; asking who owns
    // the selection now is the only sure test.
    if (XGetSelectionOwner(display, a.clipboard) != owner) return false;
    s.owned = true;
    s.display = display;
    s.owner = owner;
    s.text = text ? text : "";
    s.utf8 = platform::Windows1252ToUtf8(s.text.c_str());
    s.fetched = false;
    return true;
}

int Get(Display* display, Window requestor, char* buffer, size_t size) {
    if (!display || requestor == None) return -1;
    State& s = Clipboard();
    const bool lengthOnly = !buffer || size == 0;
    std::string fetched;
    const std::string* text = nullptr;
    if (s.fetched && s.fetchedDisplay == display && NowMs() - s.fetchedAt <= kReuseMs) {
        fetched.swap(s.fetchedText);
        text = &fetched;
    } else {
        const Window owner = XGetSelectionOwner(display, AtomsOf(display).clipboard);
        if (owner == None) {
            s.fetched = false;
            return -1;
        }
        if (WeOwn(display, owner)) {
            text = &s.text;
        } else {
            if (!Fetch(display, requestor, &fetched)) {
                s.fetched = false;
                return -1;
            }
            text = &fetched;
        }
    }
    s.fetched = false;
    if (lengthOnly) {
        const int length = int(text->size());
        if (text == &fetched) {
            s.fetched = true;
            s.fetchedDisplay = display;
            s.fetchedAt = NowMs();
            s.fetchedText.swap(fetched);
        }
        return length;
    }
    return CopyText(*text, buffer, size);
}

bool HandleEvent(Display* display, const XEvent& event) {
    if (event.type == SelectionRequest) {
        Answer(display, event.xselectionrequest);
        return true;
    }
    if (event.type != SelectionClear) return false;
    const XSelectionClearEvent& clear = event.xselectionclear;
    if (WeOwn(display, clear.window) && clear.selection == AtomsOf(display).clipboard) {
        // A clear can be older than a later Set of ours; only a clear
        // that still holds ends our ownership.
        if (XGetSelectionOwner(display, clear.selection) != clear.window) {
            State& s = Clipboard();
            s.owned = false;
            s.text.clear();
            s.utf8.clear();
        }
    }
    return true;
}

bool TextOfAnswer(Atom type, int format, const unsigned char* data, unsigned long count,
                  unsigned long after, Atom utf8, std::string* text) {
    // Longer than kMaxTextBytes (the rest unread), INCR (text sent in
    // parts) and any other type count as no text.
    if (!data || format != 8 || after > 0) return false;
    if (type == utf8) {
        // Up to the first zero, as the owner's text ends there.
        const std::string bytes(reinterpret_cast<const char*>(data), count);
        *text = platform::Utf8ToWindows1252(bytes.c_str());
        return true;
    }
    if (type == XA_STRING) {
        *text = FromLatin1(data, count);
        return true;
    }
    return false;
}

int CopyText(const std::string& text, char* buffer, size_t size) {
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

void Forget() {
    State& s = Clipboard();
    s.owned = false;
    s.display = nullptr;
    s.owner = None;
    s.text.clear();
    s.utf8.clear();
    s.fetched = false;
    s.fetchedText.clear();
    // The connection may be closing: a later one, even at the same address,
    // interns its atoms anew.
    s.atomsDisplay = nullptr;
}

}  // namespace x11clipboard
