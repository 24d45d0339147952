// The message queue: posting and sending, GetMessage and PeekMessage with
// their order of priority (posted, input, quit, paint, timers), the sleep
// in the backend until the next input or timer, DispatchMessage,
// registered messages, timers and the message-filter hook.  Input events
// are turned into messages by input.cpp (keys by keyboard.cpp, which
// also has TranslateMessage).
#include <algorithm>
#include <string>

#include "platform/common/report_once.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// A runaway poster must not eat the memory; a real queue is far shorter.
static constexpr size_t kQueueLimit = 100000;
static constexpr size_t kTimerLimit = 4096;
static constexpr uint64_t kStarvedFlushMs = 20;

MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const State& s = Layer();
    MSG m;
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(Now());
    m.pt = POINT{int16_t(s.cursorX), int16_t(s.cursorY)};
    return m;
}

static bool PassesFilter(HWND hwnd, UINT message, HWND filter, UINT lo, UINT hi) {
    if (message == WM_QUIT) return true;
    if (filter && (!hwnd || !IsDescendant(hwnd, filter))) return false;
    if (lo == 0 && hi == 0) return true;
    return message >= lo && message <= hi;
}

void PurgeMessagesOf(HWND window) {
    State& s = Layer();
    std::erase_if(s.posted, [&](const MSG& m) { return m.hwnd == window; });
    std::erase_if(s.input, [&](const QueuedInput& q) { return q.msg.hwnd == window; });
}

// An event read ahead (while seeing where the focus went) comes first.
static bool PollEvent(backend::Event* event) {
    State& s = Layer();
    if (!s.lookahead.empty()) {
        *event = s.lookahead.front();
        s.lookahead.pop_front();
        return true;
    }
    return s.backend->wait_event(Now(), event);
}

// The first window, parents before their children, that needs painting.
static HWND FindPaint(Window* w, HWND filter) {
    if (!w || !(w->style & WS_VISIBLE)) return nullptr;
    if (!w->update.Empty() && (!filter || IsDescendant(w->self, filter))) return w->self;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND h = FindPaint(Find(*it), filter)) return h;
    return nullptr;
}

static bool TimerPasses(const Timer& t, HWND filter, UINT lo, UINT hi) {
    return PassesFilter(t.window, WM_TIMER, filter, lo, hi) && (t.window || !filter);
}

static uint64_t NextDue(HWND filter, UINT lo, UINT hi) {
    uint64_t next = backend::kNoDeadline;
    for (const Timer& t : Layer().timers)
        if (TimerPasses(t, filter, lo, hi)) next = std::min(next, t.due);
    return next;
}

// The next message in order of priority, without sleeping.
static bool TakeMessage(MSG* msg, HWND filter, UINT lo, UINT hi, bool remove) {
    State& s = Layer();
    for (;;) {
        for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
            if (!PassesFilter(it->hwnd, it->message, filter, lo, hi)) continue;
            *msg = *it;
            if (remove) s.posted.erase(it);
            s.messageTime = msg->time;
            s.messagePos = msg->pt;
            return true;
        }
        for (auto it = s.input.begin(); it != s.input.end(); ++it) {
            if (!PassesFilter(it->msg.hwnd, it->msg.message, filter, lo, hi)) continue;
            *msg = it->msg;
            s.lastKey = *it;
            if (remove) s.input.erase(it);
            s.messageTime = msg->time;
            s.messagePos = msg->pt;
            return true;
        }
        backend::Event event;
        if (!PollEvent(&event)) break;
        HandleEvent(event);
    }
    if (s.quitPending) {
        *msg = MakeMsg(nullptr, WM_QUIT, WPARAM(s.quitCode), 0);
        if (remove) s.quitPending = false;
        s.messageTime = msg->time;
        return true;
    }
    if (PassesFilter(nullptr, WM_PAINT, nullptr, lo, hi)) {
        for (HWND h : s.zorder) {
            if (HWND p = FindPaint(Find(h), filter)) {
                *msg = MakeMsg(p, WM_PAINT, 0, 0);
                s.messageTime = msg->time;
                return true;
            }
        }
    }
    uint64_t now = Now();
    Timer* due = nullptr;
    for (Timer& t : s.timers)
        if (t.due <= now && TimerPasses(t, filter, lo, hi) && (!due || t.due < due->due)) due = &t;
    if (due) {
        *msg = MakeMsg(due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc));
        if (remove) {
            // One tick per retrieval, however late: a slow loop does not
            // pile ticks up; a loop behind by more than an interval starts
            // the count again from now.
            uint64_t next = due->due + due->interval;
            if (now > due->due + due->interval) next = now + due->interval;
            due->due = next;
            // A loop whose ticks always find the next one due never goes
            // idle; what it drew still reaches the screen now and then.
            if (now - s.lastFlush >= kStarvedFlushMs) FlushScreen();
        }
        s.messageTime = msg->time;
        return true;
    }
    return false;
}

void KillTimersOf(HWND window) {
    std::erase_if(Layer().timers, [&](const Timer& t) { return t.window == window; });
}

static HOOKPROC CurrentFilter() {
    const State& s = Layer();
    return s.msgFilters.empty() ? nullptr : s.msgFilters.back();
}

}  // namespace user::detail

using namespace user::detail;

namespace user {

uint64_t NextTimerDue() { return NextDue(nullptr, 0, 0); }

bool Idle(uint64_t deadline) {
    State& s = Layer();
    if (!s.initialised) return false;
    FlushScreen();
    backend::Event event;
    if (!s.lookahead.empty()) return true;
    // A hold on the input that another program keeps from the saver is
    // tried again on its own time, whatever the loop waits for.
    deadline = std::min(deadline, HoldRetryDue());
    if (s.backend->wait_event(deadline, &event)) HandleEvent(event);
    RetryHold();
    return true;
}

}  // namespace user

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = Layer();
    if (!s.initialised) return FALSE;
    if (window) {
        Window* w = Find(window);
        if (!w) return FALSE;
        window = w->self;
    }
    if (s.posted.size() >= kQueueLimit) {
        platform::ReportOnce("user:queue-full", "platform: message queue full; posts are refused");
        return FALSE;
    }
    s.posted.push_back(MakeMsg(window, message, wParam, lParam));
    return TRUE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = Find(window);
    if (!w || !w->proc) return 0;
    return w->proc(w->self, message, wParam, lParam);
}

BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    State& s = Layer();
    if (!msg || !s.initialised) return -1;
    for (;;) {
        if (window && !Find(window)) return -1;
        if (TakeMessage(msg, window, filterMin, filterMax, true))
            return msg->message == WM_QUIT ? 0 : 1;
        user::Idle(NextDue(window, filterMin, filterMax));
    }
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    State& s = Layer();
    if (!msg || !s.initialised) return FALSE;
    if (window && !Find(window)) return FALSE;
    return TakeMessage(msg, window, filterMin, filterMax, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                   : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    State& s = Layer();
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a live timer's own callback is called: a WM_TIMER posted by
        // hand with any long parameter must not become a call.
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        Window* w = msg->hwnd ? Find(msg->hwnd) : nullptr;
        HWND h = w ? w->self : nullptr;
        if (msg->hwnd && !w) return 0;
        for (const Timer& t : s.timers) {
            if (t.window == h && t.id == msg->wParam && t.proc == proc) {
                proc(h, WM_TIMER, UINT(msg->wParam), GetTickCount());
                return 0;
            }
        }
        return 0;
    }
    Window* w = Find(msg->hwnd);
    if (!w || !w->proc) return 0;
    HWND h = w->self;
    if (msg->message == WM_PAINT) {
        unsigned serial = w->paintSerial;
        LRESULT r = w->proc(h, msg->message, msg->wParam, msg->lParam);
        // A procedure that neither paints nor validates would be offered
        // the same paint for ever; it is taken as done.
        w = Find(h);
        if (w && w->paintSerial == serial && !w->update.Empty()) {
            w->update = Box{};
            w->erase = false;
            ++w->paintSerial;
        }
        return r;
    }
    return w->proc(h, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
    State& s = Layer();
    s.quitPending = true;
    s.quitCode = exitCode;
}

UINT RegisterWindowMessage(const char* name) {
    // Kept across resets of the layer: modules keep the numbers they got.
    static std::vector<std::string> names;
    if (!name || !*name) return 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (lstrcmpi(names[i].c_str(), name) == 0) return UINT(0xC000 + i);
    if (names.size() >= 0x3FFF) return 0;
    names.emplace_back(name);
    return UINT(0xC000 + names.size() - 1);
}

DWORD GetMessageTime() { return Layer().messageTime; }
DWORD GetTickCount() { return DWORD(Now()); }

// ===========================================================================
// Timers
// ===========================================================================

UINT SetTimer(HWND window, UINT id, UINT interval, TIMERPROC callback) {
    State& s = Layer();
    if (!s.initialised) return 0;
    HWND h = nullptr;
    if (window) {
        Window* w = Find(window);
        if (!w) return 0;
        h = w->self;
        if (id == 0) return 0;  // 0 would read as failure
    }
    if (interval == 0) interval = 1;
    uint64_t now = Now();
    for (Timer& t : s.timers) {
        if (t.window == h && t.id == id && (h || id != 0)) {
            t.interval = interval;
            t.proc = callback;
            t.due = now + interval;
            return id;
        }
    }
    if (s.timers.size() >= kTimerLimit) return 0;
    if (!h) {
        // A timer without a window gets an id of its own.
        auto used = [&](UINT v) {
            return std::any_of(s.timers.begin(), s.timers.end(),
                               [&](const Timer& t) { return !t.window && t.id == v; });
        };
        do {
            id = s.nextTimerId++;
            if (s.nextTimerId == 0) s.nextTimerId = 0x100;
        } while (id == 0 || used(id));
    }
    s.timers.push_back(Timer{h, id, interval, callback, now + interval});
    return id;
}

BOOL KillTimer(HWND window, UINT id) {
    State& s = Layer();
    HWND h = nullptr;
    if (window) {
        Window* w = Find(window);
        if (!w) return FALSE;
        h = w->self;
    }
    auto it = std::find_if(s.timers.begin(), s.timers.end(),
                           [&](const Timer& t) { return t.window == h && t.id == id; });
    if (it == s.timers.end()) return FALSE;
    s.timers.erase(it);
    return TRUE;
}

// ===========================================================================
// Message-filter hook
// ===========================================================================

HOOKPROC SetWindowsHook(int type, HOOKPROC proc) {
    State& s = Layer();
    if (type != WH_MSGFILTER || !proc) return nullptr;
    HOOKPROC previous = CurrentFilter();
    s.msgFilters.push_back(proc);
    return previous;
}

BOOL UnhookWindowsHook(int type, HOOKPROC proc) {
    State& s = Layer();
    if (type != WH_MSGFILTER) return FALSE;
    auto it = std::find(s.msgFilters.rbegin(), s.msgFilters.rend(), proc);
    if (it == s.msgFilters.rend()) return FALSE;
    s.msgFilters.erase(std::next(it).base());
    return TRUE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* previous) {
    if (!previous || !*previous) return 0;
    return (*previous)(code, wParam, lParam);
}

BOOL CallMsgFilter(MSG* msg, int code) {
    HOOKPROC filter = CurrentFilter();
    if (!filter || !msg) return FALSE;
    return filter(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}
