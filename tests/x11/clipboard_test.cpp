// The CLIPBOARD selection under a private Xvfb: our own text from memory,
// our text as another client reads it (every target we answer, and those
// we refuse), another owner's text as we read it, owners that never answer
// or answer in ways we do not take, no owner at all, and requestors that
// have gone.  Other owners run in child processes, each with a connection
// of its own, as another program would.
#include "tests/x11/private_xvfb.h"

#include <X11/Xatom.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/backend/x11/x11_clipboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// In a child owner: the pipe on which it says it has taken the clipboard.
int g_readyFd = -1;

void SayReadyFromChild() {
    if (write(g_readyFd, "r", 1) != 1) _exit(3);
    close(g_readyFd);
}

// Our own owner: the code under test, in another process.
void OurOwner(Display* d, Window w, const char* text) {
    if (!x11clipboard::Set(d, w, text)) _exit(2);
    SayReadyFromChild();
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        x11clipboard::HandleEvent(d, event);
    }
}

// An owner that answers requests by hand through answer(request, reply).
using HandAnswer = std::function<void(Display*, const XSelectionRequestEvent&, XSelectionEvent*)>;
void HandOwner(Display* d, Window w, const HandAnswer& answer) {
    XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), w, CurrentTime);
    XSync(d, False);
    SayReadyFromChild();
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply = {};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        answer(d, request, &reply);
        XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(d);
    }
}

class X11Clipboard : public x11test::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        window_ = MakeWindow(display_);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        XSync(display_, False);
    }

    void TearDown() override {
        StopOwner();
        x11clipboard::Forget();
        XvfbTest::TearDown();
    }

    void StopOwner() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        child_ = -1;
    }

    // Runs owner in a child process on a connection of its own; returns
    // once the child has taken the clipboard.
    void StartOwner(const std::function<void(Display*, Window)>& owner) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            g_readyFd = ready[1];
            Display* d = XOpenDisplay(server_.name());
            if (!d) _exit(1);
            const Window w = MakeWindow(d);
            XSync(d, False);
            owner(d, w);  // takes the clipboard, says so, serves
            _exit(0);
        }
        close(ready[1]);
        pollfd p = {ready[0], POLLIN, 0};
        const bool started = poll(&p, 1, 5000) == 1;
        char c = 0;
        const bool took = started && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        ASSERT_TRUE(took) << "the owner did not take the clipboard";
    }

    // Asks the owner for target by hand; property None when refused.
    struct Answer {
        bool arrived = false;
        Atom property = None;
        Atom type = None;
        std::string data;
        std::vector<Atom> atoms;
    };
    Answer Request(Atom target) {
        const Atom property = XInternAtom(display_, "TEST_ANSWER", False);
        XConvertSelection(display_, clipboard_, target, property, window_, CurrentTime);
        XFlush(display_);
        Answer answer;
        XEvent event;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
            if (Clock::now() > deadline) return answer;
            pollfd p = {ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 100);
        }
        answer.arrived = true;
        answer.property = event.xselection.property;
        if (answer.property == None) return answer;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display_, window_, answer.property, 0, 1 << 16, True, AnyPropertyType,
                           &answer.type, &format, &count, &after, &data);
        if (data && format == 8) answer.data.assign(reinterpret_cast<char*>(data), count);
        if (data && format == 32)
            for (unsigned long i = 0; i < count; ++i)
                answer.atoms.push_back(reinterpret_cast<Atom*>(data)[i]);
        if (data) XFree(data);
        return answer;
    }

    std::string Get(Display* d, Window requestor) {
        char buffer[256];
        const int n = x11clipboard::Get(d, requestor, buffer, sizeof buffer);
        return n < 0 ? std::string("(none)") : std::string(buffer, size_t(n));
    }

    static double CpuSeconds() {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    Window window_ = None;
    Atom clipboard_ = None;
    Atom utf8_ = None;
    pid_t child_ = -1;
};

TEST_F(X11Clipboard, OurOwnTextComesBackFromMemoryWithItsWindows1252Bytes) {
    const char* text = "\x80 5 \xA3 caf\xE9 \x97";
    ASSERT_TRUE(x11clipboard::Set(display_, window_, text));
    EXPECT_EQ(XGetSelectionOwner(display_, clipboard_), window_);
    EXPECT_EQ(x11clipboard::Get(display_, window_, nullptr, 0), int(strlen(text)));
    EXPECT_EQ(Get(display_, window_), text);
    // A short buffer gets what fits and the zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(x11clipboard::Get(display_, window_, small, sizeof small), 3);
    EXPECT_EQ(std::string(small), "\x80 5");
}

TEST_F(X11Clipboard, AnotherProgramReadsOurTextInEveryTargetWeOffer) {
    StartOwner([](Display* d, Window w) { OurOwner(d, w, "\x80 caf\xE9"); });
    const Atom text = XInternAtom(display_, "TEXT", False);
    const Atom targets = XInternAtom(display_, "TARGETS", False);

    const Answer asUtf8 = Request(utf8_);
    ASSERT_TRUE(asUtf8.arrived);
    EXPECT_EQ(asUtf8.type, utf8_);
    EXPECT_EQ(asUtf8.data, "\xE2\x82\xAC caf\xC3\xA9");

    // Latin-1 has no euro sign: it is left out.
    const Answer asLatin1 = Request(XA_STRING);
    EXPECT_EQ(asLatin1.type, XA_STRING);
    EXPECT_EQ(asLatin1.data, " caf\xE9");

    // TEXT would lose the euro as Latin-1, so it comes as UTF-8.
    const Answer asText = Request(text);
    EXPECT_EQ(asText.type, utf8_);
    EXPECT_EQ(asText.data, "\xE2\x82\xAC caf\xC3\xA9");

    const Answer offered = Request(targets);
    EXPECT_EQ(offered.type, XA_ATOM);
    EXPECT_EQ(offered.atoms, (std::vector<Atom>{targets, utf8_, XA_STRING, text}));

    const Answer refused = Request(XInternAtom(display_, "image/png", False));
    EXPECT_TRUE(refused.arrived);
    EXPECT_EQ(refused.property, None);
    EXPECT_TRUE(x11test::RecordedErrors().empty());
}

TEST_F(X11Clipboard, TextThatLatin1HoldsIsOfferedAsLatin1ForText) {
    StartOwner([](Display* d, Window w) { OurOwner(d, w, "\xA3 2.50"); });
    const Answer asText = Request(XInternAtom(display_, "TEXT", False));
    EXPECT_EQ(asText.type, XA_STRING);
    EXPECT_EQ(asText.data, "\xA3 2.50");
}

TEST_F(X11Clipboard, AnotherOwnersTextArrivesInWindows1252) {
    StartOwner([](Display* d, Window w) { OurOwner(d, w, "\x80\xA3 \x93quoted\x94"); });
    EXPECT_EQ(x11clipboard::Get(display_, window_, nullptr, 0), 11);
    EXPECT_EQ(Get(display_, window_), "\x80\xA3 \x93quoted\x94");
    // Again, with no length query first.
    EXPECT_EQ(Get(display_, window_), "\x80\xA3 \x93quoted\x94");
}

TEST_F(X11Clipboard, AnOwnerWithoutUtf8IsAskedForLatin1) {
    StartOwner([](Display* d, Window w) {
        HandOwner(d, w, [](Display* d, const XSelectionRequestEvent& request, XSelectionEvent* reply) {
            if (request.target != XA_STRING) return;
            const unsigned char latin1[] = {0xA3, ' ', 0x85, 'x'};  // 0x85: a C1 control
            XChangeProperty(d, request.requestor, request.property, XA_STRING, 8, PropModeReplace,
                            latin1, 4);
            reply->property = request.property;
        });
    });
    EXPECT_EQ(Get(display_, window_), "\xA3 x");
}

TEST_F(X11Clipboard, TextSentInPartsOrOfAnotherTypeCountsAsNone) {
    // The owner's answer to UTF8_STRING: the incremental protocol's start,
    // or data of a type that is no text.
    struct Case {
        const char* type;
        int format;
    };
    for (const Case c : {Case{"INCR", 32}, Case{"image/png", 8}}) {
        StartOwner([c](Display* d, Window w) {
            HandOwner(d, w, [c](Display* d, const XSelectionRequestEvent& request,
                                XSelectionEvent* reply) {
                const long data[1] = {1 << 20};
                XChangeProperty(d, request.requestor, request.property, XInternAtom(d, c.type, False),
                                c.format, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data), c.format == 32 ? 1 : 4);
                reply->property = request.property;
            });
        });
        EXPECT_EQ(Get(display_, window_), "(none)") << c.type;
        // The property is gone from our window.
        int count = 0;
        Atom* properties = XListProperties(display_, window_, &count);
        if (properties) XFree(properties);
        EXPECT_EQ(count, 0) << c.type;
        StopOwner();
    }
}

TEST_F(X11Clipboard, TextTooLongToTakeWholeCountsAsNone) {
    // Ten megabytes in one property: more than is taken, so nothing is.
    StartOwner([](Display* d, Window w) {
        HandOwner(d, w, [](Display* d, const XSelectionRequestEvent& request,
                           XSelectionEvent* reply) {
            const std::string text(10 << 20, 'x');
            XChangeProperty(d, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                            int(text.size()));
            reply->property = request.property;
        });
    });
    EXPECT_EQ(Get(display_, window_), "(none)");
    int count = 0;
    Atom* properties = XListProperties(display_, window_, &count);
    if (properties) XFree(properties);
    EXPECT_EQ(count, 0);
    StopOwner();
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersIsWaitedForBrieflyWithoutSpinning) {
    Display* silent = Open();
    ASSERT_NE(silent, nullptr);
    const Window other = MakeWindow(silent);
    XSetSelectionOwner(silent, clipboard_, other, CurrentTime);
    // An event for us that arrives while we wait must stay for the loop.
    XSelectInput(display_, window_, PropertyChangeMask);
    XSync(display_, False);
    XChangeProperty(silent, window_, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("x"), 1);
    XSync(silent, False);

    const auto start = Clock::now();
    const double cpuBefore = CpuSeconds();
    EXPECT_EQ(x11clipboard::Get(display_, window_, nullptr, 0), -1);
    const double cpu = CpuSeconds() - cpuBefore;
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::seconds(2));
    EXPECT_LT(cpu, 0.05) << "the wait spun";

    bool sawProperty = false;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NAME) sawProperty = true;
    }
    EXPECT_TRUE(sawProperty) << "the wait took an event that was not its own";
}

TEST_F(X11Clipboard, NoOwnerMeansNoText) {
    EXPECT_EQ(XGetSelectionOwner(display_, clipboard_), None);
    const auto start = Clock::now();
    EXPECT_EQ(x11clipboard::Get(display_, window_, nullptr, 0), -1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "waited for no one";
    // Nor once our owner window has gone.
    const Window owner = MakeWindow(display_);
    ASSERT_TRUE(x11clipboard::Set(display_, owner, "gone"));
    XDestroyWindow(display_, owner);
    XSync(display_, False);
    EXPECT_EQ(Get(display_, window_), "(none)");
}

TEST_F(X11Clipboard, ForgottenTextIsRefusedAtOnceThoughTheServerStillNamesUs) {
    ASSERT_TRUE(x11clipboard::Set(display_, window_, "old"));
    x11clipboard::Forget();
    // The request comes to ourselves; it is answered (refused) while we wait.
    const auto start = Clock::now();
    EXPECT_EQ(Get(display_, window_), "(none)");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "waited for ourselves";
}

TEST_F(X11Clipboard, TakingTheClipboardElsewhereEndsOursButAnOlderClearDoesNot) {
    Display* other = Open();
    ASSERT_NE(other, nullptr);
    const Window otherWindow = MakeWindow(other);
    XSync(other, False);

    // Another client takes it, and we copy again before we see the clear.
    ASSERT_TRUE(x11clipboard::Set(display_, window_, "first"));
    XSetSelectionOwner(other, clipboard_, otherWindow, CurrentTime);
    XSync(other, False);
    ASSERT_TRUE(x11clipboard::Set(display_, window_, "second"));
    XEvent clear;
    ASSERT_TRUE(XCheckTypedWindowEvent(display_, window_, SelectionClear, &clear));
    EXPECT_TRUE(x11clipboard::HandleEvent(display_, clear));
    EXPECT_EQ(Get(display_, window_), "second");

    // Now it goes for good: the clear is handled, and the new owner (which
    // answers nothing) has no text for us.
    XSetSelectionOwner(other, clipboard_, otherWindow, CurrentTime);
    XSync(other, False);
    XSync(display_, False);
    ASSERT_TRUE(XCheckTypedWindowEvent(display_, window_, SelectionClear, &clear));
    EXPECT_TRUE(x11clipboard::HandleEvent(display_, clear));
    EXPECT_EQ(Get(display_, window_), "(none)");
}

TEST_F(X11Clipboard, ARequestorThatHasGoneCostsOneRecordedError) {
    ASSERT_TRUE(x11clipboard::Set(display_, window_, "text"));
    const Window gone = MakeWindow(display_);
    XDestroyWindow(display_, gone);
    XSync(display_, False);
    XEvent request = {};
    request.xselectionrequest.type = SelectionRequest;
    request.xselectionrequest.display = display_;
    request.xselectionrequest.owner = window_;
    request.xselectionrequest.requestor = gone;
    request.xselectionrequest.selection = clipboard_;
    request.xselectionrequest.target = utf8_;
    request.xselectionrequest.property = XInternAtom(display_, "TEST_ANSWER", False);
    EXPECT_TRUE(x11clipboard::HandleEvent(display_, request));
    XSync(display_, False);
    EXPECT_FALSE(x11test::RecordedErrors().empty());
    for (int code : x11test::RecordedErrors()) EXPECT_EQ(code, BadWindow);
    // The clipboard is still ours and still answers.
    EXPECT_EQ(Get(display_, window_), "text");
}

TEST_F(X11Clipboard, EventsThatAreNotTheClipboardsAreLeftToTheLoop) {
    XEvent event = {};
    event.type = KeyPress;
    EXPECT_FALSE(x11clipboard::HandleEvent(display_, event));
    event.type = SelectionNotify;
    EXPECT_FALSE(x11clipboard::HandleEvent(display_, event));
}

}  // namespace
