// kelvora-headless SCRIPT: the whole program on the headless screen, in
// virtual time, driven by a script.  For the project's behaviour tests and
// for anyone checking a scenario without a display.
//
// Script lines ('#' starts a comment):
//   screen W H          screen size before start (default 640 480)
//   desktop FILE.png    the picture on the screen before start (default black)
//   clock UNIXSECONDS   calendar time at start; it advances with virtual time
//   start ARGS...       start the module with the rest of the line as its
//                       command line (may be empty); once per script
//   wait MS             advance virtual time, delivering what falls due
//   move X Y            move the cursor there
//   click X Y [left|right|middle]   press and release there
//   press KEY           key down and up; chords such as Alt+F4 or
//                       Shift+Home.  Keys: A-Z, 0-9, F1-F12, Enter, Escape,
//                       Tab, Space, Backspace, Shift, Ctrl, Alt, Left,
//                       Right, Up, Down, Home, End, Delete (Del), Insert
//                       (Ins), PageUp (PgUp), PageDown (PgDn)
//   type TEXT           typed characters
//   snapshot FILE.png   the screen as it is now
//   expect-pixel X Y RRGGBB        fail unless the screen's pixel at (X, Y)
//                       is that colour (hexadecimal, as 00FF00 for green)
//   expect-region X Y W H RRGGBB   fail unless every pixel of the W x H
//                       rectangle whose top left is (X, Y) is that colour
//   expect-running      fail unless the module is running
//   expect-exit CODE    fail unless the module has exited with CODE
// Exit status: the module's exit code; 0 when the script ended with it still
// running (it is then closed as by SIGTERM); 125 on a script error, and
// when the module has not ended 10 s of virtual time after that close.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/testing/key_names.h"
#include "platform/image/png.h"
#include "platform/kernel/startup.h"
#include "platform/platform.h"
#include "platform/user/user_seam.h"
#include "resources/resources.h"
#include "tools/headless_script.h"

namespace {

using script::Command;

// How long, in virtual time, the module has to end after the close.
constexpr uint64_t kCloseLimitMs = 10000;

struct Driver {
    std::string scriptName;
    std::vector<Command> commands;
    size_t next = 0;
    std::deque<backend::Event> pending;
    bool waiting = false;
    uint64_t waitUntil = 0;
    bool terminateSent = false;
    uint64_t terminateAt = 0;  // virtual time of the close
    int lastLine = 0;
};

[[noreturn]] void Fail(const Driver& d, int line, const std::string& message) {
    fprintf(stderr, "%s:%d: %s\n", d.scriptName.c_str(), line, message.c_str());
    fflush(stderr);
    _Exit(125);
}

bool ParseInt(const std::string& text, long long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

long long IntArg(const Driver& d, const Command& c, size_t i) {
    long long v;
    if (i >= c.args.size() || !ParseInt(c.args[i], &v))
        Fail(d, c.line, "'" + c.verb + "' needs a whole number as argument " + std::to_string(i + 1));
    return v;
}

void ExpectArgs(const Driver& d, const Command& c, size_t min, size_t max) {
    if (c.args.size() < min || c.args.size() > max)
        Fail(d, c.line, "wrong number of arguments to '" + c.verb + "'");
}

backend::Event KeyEvent(backend::EventKind kind, int vk) {
    backend::Event e;
    e.kind = kind;
    e.vk = vk;
    return e;
}

void QueueKey(Driver& d, int vk, char text) {
    backend::Event down = KeyEvent(backend::EventKind::KeyDown, vk);
    down.text = text;
    d.pending.push_back(down);
    d.pending.push_back(KeyEvent(backend::EventKind::KeyUp, vk));
}

void QueuePress(Driver& d, const Command& c) {
    ExpectArgs(d, c, 1, 1);
    std::vector<std::string> parts;
    std::stringstream chord(c.args[0]);
    std::string part;
    while (std::getline(chord, part, '+')) parts.push_back(part);
    std::vector<int> keys;
    char text = 0;
    for (const std::string& p : parts) {
        int vk;
        char t;
        if (!headless::KeyByName(p, &vk, &t)) Fail(d, c.line, "unknown key '" + p + "'");
        keys.push_back(vk);
        text = t;
    }
    if (keys.empty()) Fail(d, c.line, "'press' needs a key");
    bool modified = keys.size() > 1;
    for (size_t i = 0; i + 1 < keys.size(); i++)
        d.pending.push_back(KeyEvent(backend::EventKind::KeyDown, keys[i]));
    QueueKey(d, keys.back(), modified ? 0 : text);
    for (size_t i = keys.size() - 1; i-- > 0;)
        d.pending.push_back(KeyEvent(backend::EventKind::KeyUp, keys[i]));
}

void QueueType(Driver& d, const Command& c) {
    for (char ch : c.rest) {
        int vk = 0;
        unsigned char u = (unsigned char)ch;
        if (isalpha(u)) vk = toupper(u);
        else if (isdigit(u)) vk = u;
        else if (ch == ' ') vk = VK_SPACE;
        else vk = 0xBA;  // some punctuation key; the character is what counts
        bool shifted = isupper(u);
        if (shifted) d.pending.push_back(KeyEvent(backend::EventKind::KeyDown, VK_SHIFT));
        QueueKey(d, vk, ch);
        if (shifted) d.pending.push_back(KeyEvent(backend::EventKind::KeyUp, VK_SHIFT));
    }
}

void Snapshot(const Driver& d, const Command& c) {
    ExpectArgs(d, c, 1, 1);
    std::string error;
    if (!headless::WriteScreenPng(c.args[0].c_str(), &error))
        Fail(d, c.line, "cannot write " + c.args[0] + ": " + error);
}

// expect-pixel and expect-region: the screen as it is now against a colour.
void ExpectColour(const Driver& d, const Command& c) {
    bool region = c.verb == "expect-region";
    size_t count = region ? 5 : 3;
    ExpectArgs(d, c, count, count);
    long long x = IntArg(d, c, 0), y = IntArg(d, c, 1), w = 1, h = 1;
    if (region) {
        w = IntArg(d, c, 2);
        h = IntArg(d, c, 3);
    }
    if (w < 1 || h < 1) Fail(d, c.line, "'" + c.verb + "' needs a width and height of 1 or more");
    const std::string& colourArg = c.args[count - 1];
    uint32_t want;
    if (!script::ParseColour(colourArg, &want))
        Fail(d, c.line, "'" + c.verb + "' needs a colour as RRGGBB, not '" + colourArg + "'");
    int width, height, stride;
    const uint32_t* pixels = headless::ScreenPixels(&width, &height, &stride);
    std::string where = region ? "the region " + std::to_string(x) + "," + std::to_string(y) +
                                     " " + std::to_string(w) + "x" + std::to_string(h)
                               : "the pixel " + std::to_string(x) + "," + std::to_string(y);
    if (x < 0 || y < 0 || x > width - w || y > height - h)
        Fail(d, c.line, where + " is not on the " + std::to_string(width) + "x" +
                            std::to_string(height) + " screen");
    long long wrong = 0, firstX = 0, firstY = 0;
    uint32_t firstGot = 0;
    for (long long row = y; row < y + h; row++)
        for (long long col = x; col < x + w; col++) {
            uint32_t got = pixels[size_t(row) * size_t(stride) + size_t(col)] & 0xFFFFFF;
            if (got == want) continue;
            if (wrong++ == 0) {
                firstX = col;
                firstY = row;
                firstGot = got;
            }
        }
    if (wrong == 0) return;
    std::string got = script::ColourText(firstGot);
    if (!region) Fail(d, c.line, where + " is " + got + ", expected " + script::ColourText(want));
    Fail(d, c.line, std::to_string(wrong) + " of the " + std::to_string(w * h) + " pixels of " +
                        where + " are not " + script::ColourText(want) + ", the first at " +
                        std::to_string(firstX) + "," + std::to_string(firstY) + " " + got);
}

// Runs while the module waits for its next message: takes script commands
// until one of them gives the module something to do.
bool OnWait(uint64_t deadline, backend::Event* event, void* context) {
    Driver& d = *static_cast<Driver*>(context);
    for (;;) {
        if (d.waiting) {
            uint64_t now = headless::Now();
            if (now < d.waitUntil) {
                headless::AdvanceClockTo(deadline < d.waitUntil ? deadline : d.waitUntil);
                return false;
            }
            d.waiting = false;
        }
        if (!d.pending.empty()) {
            *event = d.pending.front();
            d.pending.pop_front();
            return true;
        }
        if (d.next >= d.commands.size()) {
            if (!d.terminateSent) {
                d.terminateSent = true;
                d.terminateAt = headless::Now();
                event->kind = backend::EventKind::Terminate;
                return true;
            }
            // A module that waits for input, or goes on past the limit
            // (its timers still running), will not end by itself.
            uint64_t limit = d.terminateAt + kCloseLimitMs;
            if (deadline == backend::kNoDeadline || headless::Now() >= limit)
                Fail(d, d.lastLine, "the module did not end when it was asked to close");
            headless::AdvanceClockTo(deadline < limit ? deadline : limit);
            return false;
        }
        const Command& c = d.commands[d.next++];
        d.lastLine = c.line;
        if (c.verb == "wait") {
            ExpectArgs(d, c, 1, 1);
            long long ms = IntArg(d, c, 0);
            if (ms < 0) Fail(d, c.line, "'wait' needs a time of 0 or more");
            d.waiting = true;
            d.waitUntil = headless::Now() + (uint64_t)ms;
        } else if (c.verb == "move") {
            ExpectArgs(d, c, 2, 2);
            backend::Event e;
            e.kind = backend::EventKind::MouseMove;
            e.x = (int)IntArg(d, c, 0);
            e.y = (int)IntArg(d, c, 1);
            d.pending.push_back(e);
        } else if (c.verb == "click") {
            ExpectArgs(d, c, 2, 3);
            backend::Event e;
            e.x = (int)IntArg(d, c, 0);
            e.y = (int)IntArg(d, c, 1);
            e.button = 0;
            if (c.args.size() == 3) {
                if (c.args[2] == "left") e.button = 0;
                else if (c.args[2] == "right") e.button = 1;
                else if (c.args[2] == "middle") e.button = 2;
                else Fail(d, c.line, "unknown button '" + c.args[2] + "'");
            }
            POINT at;
            GetCursorPos(&at);
            if (at.x != e.x || at.y != e.y) {
                backend::Event move = e;
                move.kind = backend::EventKind::MouseMove;
                d.pending.push_back(move);
            }
            e.kind = backend::EventKind::ButtonDown;
            d.pending.push_back(e);
            e.kind = backend::EventKind::ButtonUp;
            d.pending.push_back(e);
        } else if (c.verb == "press") {
            QueuePress(d, c);
        } else if (c.verb == "type") {
            QueueType(d, c);
        } else if (c.verb == "snapshot") {
            user::FlushScreen();
            Snapshot(d, c);
        } else if (c.verb == "expect-pixel" || c.verb == "expect-region") {
            ExpectColour(d, c);
        } else if (c.verb == "expect-running") {
            ExpectArgs(d, c, 0, 0);
        } else if (c.verb == "expect-exit") {
            ExpectArgs(d, c, 1, 1);
            Fail(d, c.line, "expected exit " + c.args[0] + ", but the module is still running");
        } else if (c.verb == "screen" || c.verb == "desktop" || c.verb == "clock" ||
                   c.verb == "start") {
            Fail(d, c.line, "'" + c.verb + "' must come before the module starts, once");
        } else {
            Fail(d, c.line, "unknown command '" + c.verb + "'");
        }
    }
}

bool ReadScript(Driver& d, const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    script::Error error;
    if (!script::ParseScript(text.str(), &d.commands, &error)) Fail(d, error.line, error.message);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: kelvora-headless SCRIPT\n");
        return 125;
    }
    Driver d;
    d.scriptName = argv[1];
    if (!ReadScript(d, argv[1])) {
        fprintf(stderr, "kelvora-headless: cannot read %s\n", argv[1]);
        return 125;
    }

    int width = 640, height = 480;
    bool haveClock = false;
    long long clock = 0;
    image::Image desktop;
    bool haveDesktop = false;
    const Command* start = nullptr;
    while (d.next < d.commands.size() && !start) {
        const Command& c = d.commands[d.next++];
        d.lastLine = c.line;
        if (c.verb == "screen") {
            ExpectArgs(d, c, 2, 2);
            long long w = IntArg(d, c, 0), h = IntArg(d, c, 1);
            if (w < 1 || h < 1 || w > 16384 || h > 16384)
                Fail(d, c.line, "screen size must be 1 to 16384 pixels each way");
            width = (int)w;
            height = (int)h;
        } else if (c.verb == "desktop") {
            ExpectArgs(d, c, 1, 1);
            std::string error;
            if (!image::ReadPng(c.args[0].c_str(), &desktop, &error))
                Fail(d, c.line, "cannot read " + c.args[0] + ": " + error);
            haveDesktop = true;
        } else if (c.verb == "clock") {
            ExpectArgs(d, c, 1, 1);
            clock = IntArg(d, c, 0);
            haveClock = true;
        } else if (c.verb == "start") {
            start = &c;
        } else if (c.verb == "expect-running") {
            Fail(d, c.line, "expected the module to be running, but it has not started");
        } else if (c.verb == "#" || c.verb.empty()) {
        } else {
            Fail(d, c.line, "'" + c.verb + "' needs a running module; 'start' it first");
        }
    }
    if (!start) Fail(d, d.lastLine, "the script never starts the module");

    headless::Install(width, height);
    if (haveDesktop)
        headless::SetDesktop(desktop.pixels.data(), desktop.width, desktop.height, desktop.width);
    if (haveClock) headless::SetCalendarBase(clock);
    headless::SetWaitHook(OnWait, &d);
    SetModuleResources(KelvoraResources());

    int exitCode = kernel::RunModuleWithCommandLine(start->rest.c_str(), "QUIRN");

    headless::SetWaitHook(nullptr, nullptr);
    d.pending.clear();
    while (d.next < d.commands.size()) {
        const Command& c = d.commands[d.next++];
        if (c.verb == "expect-exit") {
            ExpectArgs(d, c, 1, 1);
            if (IntArg(d, c, 0) != exitCode)
                Fail(d, c.line, "expected exit " + c.args[0] + ", but the module exited with " +
                                    std::to_string(exitCode));
        } else if (c.verb == "expect-running") {
            Fail(d, c.line, "expected the module to be running, but it exited with " +
                                std::to_string(exitCode));
        } else if (c.verb == "snapshot") {
            Snapshot(d, c);
        } else if (c.verb == "expect-pixel" || c.verb == "expect-region") {
            ExpectColour(d, c);
        } else if (c.verb == "wait") {
            ExpectArgs(d, c, 1, 1);
            IntArg(d, c, 0);
        } else if (c.verb == "move" || c.verb == "click" || c.verb == "press" ||
                   c.verb == "type") {
            // Input after the end goes nowhere, as on a real screen.
        } else {
            Fail(d, c.line, "'" + c.verb + "' cannot follow the module's exit");
        }
    }
    return exitCode;
}
