// The headless backend: an in-memory screen that keeps what was presented,
// a virtual clock moved only by the caller (or by a wait that would sleep),
// and injected input.  The window layer does the composing; this only keeps
// the pixels and the time.  What drives the message loop for tests is the
// harness's (platform/testing).
#include "platform/backend/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>


namespace headless {
namespace {

struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // what has been presented
    std::vector<uint32_t> desktop;  // the picture under every window
    uint64_t clock = 0;
    int64_t calendarBase = 0;
    std::deque<backend::Event> events;
    WaitHook hook = nullptr;
    void* hookContext = nullptr;
    std::vector<backend::Rect> presented;
    bool cursorShown = true;
    int idleFailures = 0;  // waits in a row that could only end the loop
};

Screen& H() {
    static Screen screen;
    return screen;
}

bool Open(int* width, int* height, char*, size_t) {
    *width = H().width;
    *height = H().height;
    return true;
}

bool GrabDesktop(uint32_t* pixels, int width, int height, int stride) {
    const Screen& h = H();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(stride) + size_t(x)] =
                (x < h.width && y < h.height) ? h.desktop[size_t(y) * size_t(h.width) + size_t(x)]
                                              : 0;
    return true;
}

void Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count) {
    Screen& h = H();
    for (int i = 0; i < count; ++i) {
        backend::Rect r = rects[i];
        r.left = std::max(r.left, 0);
        r.top = std::max(r.top, 0);
        r.right = std::min(r.right, h.width);
        r.bottom = std::min(r.bottom, h.height);
        if (r.right <= r.left || r.bottom <= r.top) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(&h.pixels[size_t(y) * size_t(h.width) + size_t(r.left)],
                        pixels + size_t(y) * size_t(stride) + size_t(r.left),
                        size_t(r.right - r.left) * sizeof(uint32_t));
        h.presented.push_back(rects[i]);
    }
    // A long run that nobody asks about must not keep every rectangle: keep
    // the newest ones only.
    const size_t kKeepPresented = 4096;
    if (h.presented.size() > 2 * kKeepPresented)
        h.presented.erase(h.presented.begin(), h.presented.end() - kKeepPresented);
}

uint64_t NowMs() { return H().clock; }

int64_t CalendarTime() { return H().calendarBase + int64_t(H().clock / 1000); }

// A wait with nothing to wait for would sleep for ever: the loop is told to
// end instead, loudly, and a loop that will not end is stopped.
bool EndTheLoop(backend::Event* event) {
    Screen& h = H();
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
    Screen& h = H();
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
void ShowCursor(bool show) { H().cursorShown = show; }
void Close() {}

const backend::Backend kBackend = {
    "headless", Open, GrabDesktop, Present, NowMs, CalendarTime, WaitEvent,
    SetCursorPos, ShowCursor, Close,
};

}  // namespace

const backend::Backend* Backend() { return &kBackend; }

void Reset(int width, int height) {
    Screen& h = H();
    h.width = std::clamp(width, 1, 32767);
    h.height = std::clamp(height, 1, 32767);
    h.pixels.assign(size_t(h.width) * size_t(h.height), 0);
    h.desktop.assign(h.pixels.size(), 0);
    h.clock = 0;
    h.calendarBase = int64_t(std::time(nullptr));
    h.events.clear();
    h.hook = nullptr;
    h.hookContext = nullptr;
    h.presented.clear();
    h.cursorShown = true;
    h.idleFailures = 0;
}

void SetDesktopPicture(const uint32_t* pixels, int width, int height, int stride) {
    Screen& h = H();
    std::fill(h.desktop.begin(), h.desktop.end(), 0u);
    if (pixels)
        for (int y = 0; y < std::min(height, h.height); ++y)
            for (int x = 0; x < std::min(width, h.width); ++x)
                h.desktop[size_t(y) * size_t(h.width) + size_t(x)] =
                    pixels[size_t(y) * size_t(stride) + size_t(x)] & 0xFFFFFFu;
}

void SetCalendarBase(int64_t unixSeconds) { H().calendarBase = unixSeconds; }

uint64_t Now() { return H().clock; }

void InjectEvent(const backend::Event& event) { H().events.push_back(event); }

void SetWaitHook(WaitHook hook, void* context) {
    H().hook = hook;
    H().hookContext = context;
}

void AdvanceClockTo(uint64_t ms) {
    Screen& h = H();
    if (ms > h.clock) h.clock = ms;
}

const uint32_t* PresentedPixels(int* width, int* height, int* stride) {
    const Screen& h = H();
    if (width) *width = h.width;
    if (height) *height = h.height;
    if (stride) *stride = h.width;
    return h.pixels.data();
}

std::vector<backend::Rect> TakePresentedRects() {
    std::vector<backend::Rect> out;
    out.swap(H().presented);
    return out;
}

bool CursorShown() { return H().cursorShown; }

}  // namespace headless
