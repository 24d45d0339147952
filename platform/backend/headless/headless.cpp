// The headless backend: an in-memory screen on which its surfaces are laid
// out in stacking order over the desktop picture, a virtual clock moved
// only by the caller (or by a wait that would sleep), and injected input.
// The window layer does the composing of windows; this only keeps each
// surface's pixels, lays the surfaces out and keeps the time.  What drives
// the message loop for tests is the harness's (platform/testing).
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace headless {
namespace {

struct Surface {
    SurfaceInfo info;
    std::vector<uint32_t> pixels;  // what has been presented, width x height
};

struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // the surfaces laid out over the desktop
    std::vector<uint32_t> desktop;  // the picture under every surface
    std::vector<Surface> surfaces;  // bottom of the stacking order first
    backend::SurfaceId nextId = 1;
    uint64_t clock = 0;
    int64_t calendarBase = 0;
    std::deque<backend::Event> events;
    WaitHook hook = nullptr;
    void* hookContext = nullptr;
    std::vector<platform::Box> presented;
    bool cursorShown = true;
    int dpi = 0;
    std::string clipboard;
    bool haveClipboard = false;
    int idleFailures = 0;  // waits in a row that could only end the loop
    int desktopGrabs = 0;
    bool inputHeldElsewhere = false;  // another client holds the keyboard and the pointer
    int grabTries = 0;
};

Screen& Headless() {
    static Screen screen;
    return screen;
}

Surface* FindSurface(backend::SurfaceId id) {
    for (Surface& s : Headless().surfaces)
        if (s.info.id == id) return &s;
    return nullptr;
}

// Lays the screen out again inside area: the desktop picture, then every
// shown surface from the bottom up, the full-screen ones (always on top)
// last.
void LayOut(platform::Box area) {
    Screen& h = Headless();
    area = platform::Intersect(area, platform::SizeBox(h.width, h.height));
    if (area.Empty()) return;
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(&h.pixels[size_t(y) * size_t(h.width) + size_t(area.left)],
                    &h.desktop[size_t(y) * size_t(h.width) + size_t(area.left)],
                    size_t(area.right - area.left) * sizeof(uint32_t));
    auto layOut = [&](const Surface& s) {
        const SurfaceInfo& i = s.info;
        int left = std::max(area.left, i.x), top = std::max(area.top, i.y);
        int right = std::min(area.right, i.x + i.width);
        int bottom = std::min(area.bottom, i.y + i.height);
        for (int y = top; y < bottom; ++y)
            if (right > left)
                std::memcpy(&h.pixels[size_t(y) * size_t(h.width) + size_t(left)],
                            &s.pixels[size_t(y - i.y) * size_t(i.width) + size_t(left - i.x)],
                            size_t(right - left) * sizeof(uint32_t));
    };
    for (bool fullScreen : {false, true})
        for (const Surface& s : h.surfaces)
            if (s.info.shown && (s.info.kind == backend::SurfaceKind::FullScreen) == fullScreen)
                layOut(s);
}

platform::Box AreaOf(const SurfaceInfo& i) {
    return platform::Box{i.x, i.y, i.x + i.width, i.y + i.height};
}

bool Open(int* width, int* height, char*, size_t) {
    *width = Headless().width;
    *height = Headless().height;
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    Screen& h = Headless();
    ++h.desktopGrabs;
    // Row by row: the layer grabs the whole screen at every start.
    int inside = std::clamp(width, 0, h.width);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels + size_t(y) * size_t(stride);
        int copied = y < h.height ? inside : 0;
        if (copied) std::memcpy(row, &h.desktop[size_t(y) * size_t(h.width)], size_t(copied) * 4);
        std::fill(row + copied, row + width, 0u);
    }
    return true;
}

backend::SurfaceId CreateSurface(const backend::SurfaceSpec* spec) {
    Screen& h = Headless();
    if (!spec) return 0;
    Surface s;
    s.info.id = h.nextId++;
    s.info.kind = spec->kind;
    s.info.title = spec->title ? spec->title : "";
    s.info.transientFor = spec->transientFor;
    s.info.modal = spec->modal;
    s.info.hasIcon = spec->icon != nullptr;
    if (spec->kind == backend::SurfaceKind::FullScreen) {
        s.info.x = s.info.y = 0;
        s.info.width = h.width;
        s.info.height = h.height;
    } else {
        s.info.x = spec->x;
        s.info.y = spec->y;
        s.info.width = std::max(spec->width, 1);
        s.info.height = std::max(spec->height, 1);
    }
    s.pixels.assign(size_t(s.info.width) * size_t(s.info.height), 0);
    backend::SurfaceId id = s.info.id;
    h.surfaces.push_back(std::move(s));
    return id;
}

void DestroySurface(backend::SurfaceId id) {
    Screen& h = Headless();
    Surface* s = FindSurface(id);
    if (!s) return;
    platform::Box area = AreaOf(s->info);
    bool shown = s->info.shown;
    std::erase_if(h.surfaces, [&](const Surface& e) { return e.info.id == id; });
    if (shown) LayOut(area);
}

void MoveSurface(backend::SurfaceId id, int x, int y, int width, int height) {
    Surface* s = FindSurface(id);
    if (!s || s->info.kind == backend::SurfaceKind::FullScreen) return;
    platform::Box old = AreaOf(s->info);
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width != s->info.width || height != s->info.height) {
        // The pixels keep their place from the top-left corner; the rest is
        // black until the layer presents it.
        std::vector<uint32_t> resized(size_t(width) * size_t(height), 0);
        for (int row = 0; row < std::min(height, s->info.height); ++row)
            std::memcpy(&resized[size_t(row) * size_t(width)],
                        &s->pixels[size_t(row) * size_t(s->info.width)],
                        size_t(std::min(width, s->info.width)) * sizeof(uint32_t));
        s->pixels.swap(resized);
    }
    s->info.x = x;
    s->info.y = y;
    s->info.width = width;
    s->info.height = height;
    if (s->info.shown) {
        LayOut(old);
        LayOut(AreaOf(s->info));
    }
}

void SetTitle(backend::SurfaceId id, const char* title) {
    if (Surface* s = FindSurface(id)) s->info.title = title ? title : "";
}

// A raised surface goes to the top with the surfaces transient for it
// above it, as window managers keep a dialog above its owner.
void RaiseSurface(backend::SurfaceId id) {
    Screen& h = Headless();
    Surface* raised = FindSurface(id);
    if (!raised) return;
    ++raised->info.raises;
    std::vector<backend::SurfaceId> group = {id};
    for (size_t i = 0; i < group.size(); ++i)
        for (const Surface& s : h.surfaces)
            if (s.info.transientFor == group[i] &&
                std::find(group.begin(), group.end(), s.info.id) == group.end())
                group.push_back(s.info.id);
    std::vector<Surface> moved;
    for (backend::SurfaceId g : group) {
        auto it = std::find_if(h.surfaces.begin(), h.surfaces.end(),
                               [&](const Surface& s) { return s.info.id == g; });
        moved.push_back(std::move(*it));
        h.surfaces.erase(it);
    }
    for (Surface& s : moved) {
        platform::Box area = AreaOf(s.info);
        bool shown = s.info.shown;
        h.surfaces.push_back(std::move(s));
        if (shown) LayOut(area);
    }
}

void Present(backend::SurfaceId id, const uint32_t* pixels, int stride, const platform::Box* rects,
             int count) {
    Screen& h = Headless();
    Surface* s = FindSurface(id);
    if (!s || !pixels) return;
    SurfaceInfo& i = s->info;
    for (int n = 0; n < count; ++n) {
        const platform::Box r = platform::Intersect(rects[n], platform::SizeBox(i.width, i.height));
        if (r.Empty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(&s->pixels[size_t(y) * size_t(i.width) + size_t(r.left)],
                        pixels + size_t(y) * size_t(stride) + size_t(r.left),
                        size_t(r.right - r.left) * sizeof(uint32_t));
        const platform::Box onScreen = platform::Offset(r, i.x, i.y);
        h.presented.push_back(onScreen);
        if (i.shown) LayOut(onScreen);
    }
    ++i.presents;
    if (!i.shown) {
        // The first present shows the surface, whole.
        i.shown = true;
        LayOut(AreaOf(i));
    }
    // A long run that nobody asks about must not keep every rectangle: keep
    // the newest ones only.
    const size_t kKeepPresented = 4096;
    if (h.presented.size() > 2 * kKeepPresented)
        h.presented.erase(h.presented.begin(), h.presented.end() - kKeepPresented);
}

uint64_t NowMs() { return Headless().clock; }

int64_t CalendarTime() { return Headless().calendarBase + int64_t(Headless().clock / 1000); }

// A wait with nothing to wait for would sleep for ever: the loop is told to
// end instead, loudly, and a loop that will not end is stopped.
bool EndTheLoop(backend::Event* event) {
    Screen& h = Headless();
    std::fprintf(stderr,
                 "headless: the message loop waits with no timer, no input and nothing to "
                 "advance the clock; asking it to end\n");
    if (++h.idleFailures > 100) {
        std::fprintf(stderr, "headless: the message loop does not end; stopping\n");
        std::abort();
    }
    *event = backend::Event{};
    event->kind = backend::EventKind::Terminate;
    return true;
}

bool WaitEvent(uint64_t deadline, backend::Event* event) {
    Screen& h = Headless();
    if (!h.events.empty()) {
        *event = h.events.front();
        h.events.pop_front();
        h.idleFailures = 0;
        return true;
    }
    if (deadline <= h.clock) return false;  // a poll: nothing is queued
    if (h.hook) {
        uint64_t before = h.clock;
        if (h.hook(deadline, event, h.hookContext)) {
            h.idleFailures = 0;
            return true;
        }
        if (!h.events.empty()) {
            *event = h.events.front();
            h.events.pop_front();
            h.idleFailures = 0;
            return true;
        }
        if (h.clock != before) {
            h.idleFailures = 0;
            return false;
        }
    }
    if (deadline == backend::kNoDeadline) return EndTheLoop(event);
    h.clock = deadline;
    h.idleFailures = 0;
    return false;
}

void SetCursorPos(int, int) {}
void ShowCursor(bool show) { Headless().cursorShown = show; }

bool SetClipboard(const char* text) {
    Screen& h = Headless();
    h.clipboard = text ? text : "";
    h.haveClipboard = true;
    return true;
}

int GetClipboard(char* buffer, size_t size) {
    const Screen& h = Headless();
    if (!h.haveClipboard) return -1;
    if (!buffer || size == 0) return int(h.clipboard.size());
    size_t n = std::min(h.clipboard.size(), size - 1);
    std::memcpy(buffer, h.clipboard.data(), n);
    buffer[n] = 0;
    return int(n);
}

int DisplayDpi() { return Headless().dpi; }

void Close() {
    Screen& h = Headless();
    h.surfaces.clear();
    std::copy(h.desktop.begin(), h.desktop.end(), h.pixels.begin());
}

void GrabInput(backend::SurfaceId id, bool grab) {
    Screen& h = Headless();
    if (grab) ++h.grabTries;
    for (Surface& s : h.surfaces)
        if (s.info.id == id) s.info.inputHeld = grab && !h.inputHeldElsewhere;
}

bool InputHeld(backend::SurfaceId id) {
    for (const Surface& s : Headless().surfaces)
        if (s.info.id == id) return s.info.inputHeld;
    return false;
}

const backend::Backend kBackend = {
    .name = "headless",
    .nativeFrames = false,
    .open = Open,
    .grab_desktop = GrabDesktop,
    .create_surface = CreateSurface,
    .destroy_surface = DestroySurface,
    .move_surface = MoveSurface,
    .set_title = SetTitle,
    .raise_surface = RaiseSurface,
    .present = Present,
    .now_ms = NowMs,
    .calendar_time = CalendarTime,
    .wait_event = WaitEvent,
    .set_cursor_pos = SetCursorPos,
    .show_cursor = ShowCursor,
    .set_clipboard = SetClipboard,
    .get_clipboard = GetClipboard,
    .display_dpi = DisplayDpi,
    .close = Close,
    .grab_input = GrabInput,
    .surface_memory = nullptr,
    .input_held = InputHeld,
};

}  // namespace

const backend::Backend* Backend() { return &kBackend; }

void Reset(int width, int height) {
    Screen& h = Headless();
    h.width = std::clamp(width, 1, 32767);
    h.height = std::clamp(height, 1, 32767);
    // Cleared with memset: a reset at every test (and every fuzz input)
    // should not cost a loop over the screen.
    size_t count = size_t(h.width) * size_t(h.height);
    h.pixels.resize(count);
    h.desktop.resize(count);
    std::memset(h.pixels.data(), 0, count * sizeof(uint32_t));
    std::memset(h.desktop.data(), 0, count * sizeof(uint32_t));
    h.surfaces.clear();
    h.nextId = 1;
    h.clock = 0;
    h.calendarBase = int64_t(std::time(nullptr));
    h.events.clear();
    h.hook = nullptr;
    h.hookContext = nullptr;
    h.presented.clear();
    h.cursorShown = true;
    h.dpi = 0;
    h.clipboard.clear();
    h.haveClipboard = false;
    h.idleFailures = 0;
    h.desktopGrabs = 0;
    h.inputHeldElsewhere = false;
    h.grabTries = 0;
}

void SetDesktopPicture(const uint32_t* pixels, int width, int height, int stride) {
    Screen& h = Headless();
    std::fill(h.desktop.begin(), h.desktop.end(), 0u);
    if (pixels)
        for (int y = 0; y < std::min(height, h.height); ++y)
            for (int x = 0; x < std::min(width, h.width); ++x)
                h.desktop[size_t(y) * size_t(h.width) + size_t(x)] =
                    pixels[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFFu;
    LayOut(platform::Box{0, 0, h.width, h.height});
}

void SetCalendarBase(int64_t unixSeconds) { Headless().calendarBase = unixSeconds; }
void SetDisplayDpi(int dpi) { Headless().dpi = std::max(dpi, 0); }

uint64_t Now() { return Headless().clock; }

void InjectEvent(const backend::Event& event) { Headless().events.push_back(event); }

void SetWaitHook(WaitHook hook, void* context) {
    Headless().hook = hook;
    Headless().hookContext = context;
}

void AdvanceClockTo(uint64_t ms) {
    Screen& h = Headless();
    if (ms > h.clock) h.clock = ms;
}

const uint32_t* PresentedPixels(int* width, int* height, int* stride) {
    const Screen& h = Headless();
    if (width) *width = h.width;
    if (height) *height = h.height;
    if (stride) *stride = h.width;
    return h.pixels.data();
}

std::vector<SurfaceInfo> Surfaces() {
    std::vector<SurfaceInfo> out;
    for (const Surface& s : Headless().surfaces) out.push_back(s.info);
    return out;
}

std::vector<platform::Box> TakePresentedRects() {
    std::vector<platform::Box> out;
    out.swap(Headless().presented);
    return out;
}

int DesktopGrabs() { return Headless().desktopGrabs; }

void SetInputHeldElsewhere(bool held) { Headless().inputHeldElsewhere = held; }

int GrabTries() { return Headless().grabTries; }

bool CursorShown() { return Headless().cursorShown; }

}  // namespace headless
