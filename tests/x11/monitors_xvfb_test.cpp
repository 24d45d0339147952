// The covering windows on a real X server: a private Xvfb screen of
// 1280 x 480 on which RandR lays out two monitors side by side (the primary
// 640 x 480 at the left), the way tests/e2e/test_monitors.sh runs the whole
// program.  What the screen shows is read back from the root window.
// gtest and the backend's names before Xlib's macros (None, Bool).
#include <gtest/gtest.h>

#include "platform/backend/x11/x11_monitors.h"
#include "tests/x11/private_xvfb.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 480, kHalf = 640;
constexpr uint32_t kBall = 0xFF00FF, kGreen = 0x00FF00;

// ---- a private X server --------------------------------------------------

// A private Xvfb of kWidth x kHeight on which kelvora-x11 lays out the
// monitors (as the end-to-end tests do), with a connection to it.
class PrivateServer {
public:
    explicit PrivateServer(const std::vector<std::string>& monitors) {
        const std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        if (!server_.Start(&why_, screen.c_str())) return;
        if (!monitors.empty()) {
            std::vector<std::string> args = {KELVORA_BINARY_DIR "/kelvora-x11", "set-monitors"};
            args.insert(args.end(), monitors.begin(), monitors.end());
            if (x11test::RunProgram(args, server_.name()) != 0) {
                why_ = "kelvora-x11 cannot lay out the monitors";
                return;
            }
        }
        display_ = XOpenDisplay(server_.name());
    }
    ~PrivateServer() {
        if (display_) XCloseDisplay(display_);
    }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    Display* display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    x11test::PrivateXvfb server_;
    std::string why_;
    Display* display_ = nullptr;
};

// ---- the screen ------------------------------------------------------------

// The desktop picture: red grows rightwards, blue downwards, green marks
// alternate 16-pixel squares, so that a shift or a flip shows.
uint32_t Pattern(int x, int y) {
    return uint32_t(x * 255 / (kWidth - 1)) << 16 | ((x / 16 + y / 16) % 2 ? 0x8000u : 0u) |
           uint32_t(y * 255 / (kHeight - 1));
}

void PutOnRoot(Display* display, const std::vector<uint32_t>& pixels, int width, int height) {
    const int screen = DefaultScreen(display);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 unsigned(DefaultDepth(display, screen)), ZPixmap, 0,
                                 (char*)pixels.data(), unsigned(width), unsigned(height), 32,
                                 width * 4);
    GC gc = XCreateGC(display, DefaultRootWindow(display), 0, nullptr);
    XPutImage(display, DefaultRootWindow(display), gc, image, 0, 0, 0, 0, unsigned(width),
              unsigned(height));
    XFreeGC(display, gc);
    image->data = nullptr;
    XDestroyImage(image);
    XSync(display, False);
}

uint32_t ScreenPixel(Display* display, int x, int y) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xDEADBEEF;
    const uint32_t p = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

std::string Hex(uint32_t rgb) {
    char text[16];
    snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

struct Child {
    Window window = 0;
    XWindowAttributes attributes{};
};

// The root's mapped children, bottom first.
std::vector<Child> Children(Display* display) {
    std::vector<Child> list;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return list;
    for (unsigned i = 0; i < count; ++i) {
        Child c;
        c.window = children[i];
        if (XGetWindowAttributes(display, c.window, &c.attributes) &&
            c.attributes.map_state == IsViewable)
            list.push_back(c);
    }
    if (children) XFree(children);
    return list;
}

// Hands the module an Expose of window; whether it took it as its own.
bool Exposed(Display* display, Window window, int x, int y, int w, int h) {
    XExposeEvent event = {};
    event.type = Expose;
    event.display = display;
    event.window = window;
    event.x = x;
    event.y = y;
    event.width = w;
    event.height = h;
    return x11monitors::HandleExpose(display, event);
}

// ---- two monitors ------------------------------------------------------------

class TwoMonitors : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new PrivateServer({"640x480+0+0", "640x480+640+0"});
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        display_ = server_->display();
        if (!display_) GTEST_SKIP() << server_->why();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) desktop_[size_t(y) * kWidth + x] = Pattern(x, y);
        PutOnRoot(display_, desktop_, kWidth, kHeight);
    }
    void TearDown() override {
        if (!display_) return;
        x11monitors::Uncover(display_);
        x11monitors::SetCopies(false);
        XSync(display_, False);
        EXPECT_TRUE(Children(display_).empty()) << "a covering window outlived Uncover";
    }

    // Lists the monitors and covers the other one, as the backend does
    // when the saver first shows; the desktop noted is the primary's part.
    // What the screen shows under the other monitor between the reading of
    // its desktop and the covering, when given, stands for a compositor's
    // or a changing screen's pixels: the cover must not keep them.
    Window CoverWithDesktop(uint32_t meanwhile = 0) {
        const platform::Box primary = x11monitors::Primary(display_);
        EXPECT_EQ(primary.left, 0);
        EXPECT_EQ(primary.top, 0);
        EXPECT_EQ(primary.Width(), kHalf);
        EXPECT_EQ(primary.Height(), kHeight);
        x11monitors::NoteDesktop(display_, desktop_.data(), kHalf, kHeight, kWidth);
        if (meanwhile) {
            GC gc = XCreateGC(display_, DefaultRootWindow(display_), 0, nullptr);
            XSetForeground(display_, gc, meanwhile);
            XFillRectangle(display_, DefaultRootWindow(display_), gc, kHalf, 0, kHalf, kHeight);
            XFreeGC(display_, gc);
        }
        x11monitors::Cover(display_, 0);
        XSync(display_, False);
        const std::vector<Child> children = Children(display_);
        if (children.size() != 1) {
            ADD_FAILURE() << children.size() << " windows shown, not one";
            return 0;
        }
        const XWindowAttributes& a = children[0].attributes;
        EXPECT_EQ(a.x, kHalf);
        EXPECT_EQ(a.y, 0);
        EXPECT_EQ(a.width, kHalf);
        EXPECT_EQ(a.height, kHeight);
        EXPECT_TRUE(a.override_redirect);
        return children[0].window;
    }

    // The events the backend would hand on: the covers' Exposes.
    void HandleEvents() {
        XSync(display_, False);
        XEvent event;
        while (XPending(display_)) {
            XNextEvent(display_, &event);
            if (event.type == Expose) x11monitors::HandleExpose(display_, event.xexpose);
        }
        XSync(display_, False);
    }

    void ExpectScreen(int x, int y, uint32_t rgb, const char* what) {
        EXPECT_EQ(Hex(ScreenPixel(display_, x, y)), Hex(rgb)) << what << " at " << x << "," << y;
    }

    static PrivateServer* server_;
    Display* display_ = nullptr;
    std::vector<uint32_t> desktop_ = std::vector<uint32_t>(size_t(kWidth) * kHeight);
};

PrivateServer* TwoMonitors::server_ = nullptr;

TEST_F(TwoMonitors, BlackCoverLiesOverTheSecondMonitorAndLeavesThePrimaryAlone) {
    // Black at once, before any event is handled.
    const Window cover = CoverWithDesktop(kGreen);
    ASSERT_NE(cover, 0u);
    for (auto [x, y] : {std::pair{640, 0}, {1279, 479}, {960, 200}})
        ExpectScreen(x, y, 0x000000, "the second monitor");
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {100, 300}})
        ExpectScreen(x, y, Pattern(x, y), "the primary monitor's desktop");

    // The pointer over the cover stands at the same place on the saver's
    // monitor (the saver's screen ends at its edges: a point further right
    // would be lost).
    int x = 5, y = 7;
    EXPECT_TRUE(x11monitors::ToPrimary(cover, &x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    x = 5;
    y = 7;
    EXPECT_FALSE(x11monitors::ToPrimary(DefaultRootWindow(display_), &x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    // The pointer found on the root over the cover stands at the same place.
    x = 645;
    y = 7;
    EXPECT_TRUE(x11monitors::RootToPrimary(&x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    x = 600;
    EXPECT_FALSE(x11monitors::RootToPrimary(&x, &y)) << "a point of the primary";
    EXPECT_EQ(x, 600);

    // A frame changes nothing on a black cover.
    std::vector<uint32_t> frame(size_t(kHalf) * kHeight, kBall);
    const platform::Box all = {0, 0, kHalf, kHeight};
    x11monitors::Present(display_, frame.data(), kHalf, &all, 1);
    XSync(display_, False);
    ExpectScreen(700, 100, 0x000000, "a black cover after a frame");
}

TEST_F(TwoMonitors, CopyShowsItsOwnDesktopAndOnlyTheFramesChangesOverIt) {
    x11monitors::SetCopies(true);
    const Window cover = CoverWithDesktop(kGreen);
    ASSERT_NE(cover, 0u);
    HandleEvents();
    for (auto [x, y] : {std::pair{640, 0}, {1279, 479}, {700, 33}})
        ExpectScreen(x, y, Pattern(x, y), "the copy's own desktop");

    // A ball at (10..20, 30..40) of the frame; a pixel of the cover beside
    // it, outside the changed rectangle, is spoiled to show that only the
    // rectangle is sent.
    std::vector<uint32_t> frame(size_t(kHalf) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kHalf; ++x) frame[size_t(y) * kHalf + x] = Pattern(x, y);
    for (int y = 30; y < 40; ++y)
        for (int x = 10; x < 20; ++x) frame[size_t(y) * kHalf + x] = kBall;
    GC gc = XCreateGC(display_, cover, 0, nullptr);
    XSetForeground(display_, gc, kGreen);
    XDrawPoint(display_, cover, gc, 25, 35);
    HandleEvents();

    const platform::Box ball = {10, 30, 20, 40};
    const unsigned long answered = LastKnownRequestProcessed(display_);
    x11monitors::Present(display_, frame.data(), kHalf, &ball, 1);
    EXPECT_EQ(LastKnownRequestProcessed(display_), answered)
        << "a frame's copies waited for the server";
    XSync(display_, False);
    for (auto [x, y] : {std::pair{650, 30}, {659, 39}})
        ExpectScreen(x, y, kBall, "the copy's ball");
    for (auto [x, y] : {std::pair{649, 30}, {660, 39}, {655, 40}})
        ExpectScreen(x, y, Pattern(x, y), "the copy's own desktop beside the ball");
    ExpectScreen(665, 35, kGreen, "a pixel outside the changed rectangle");

    // The ball goes: the copy's own desktop is back under it.
    for (int y = 30; y < 40; ++y)
        for (int x = 10; x < 20; ++x) frame[size_t(y) * kHalf + x] = Pattern(x, y);
    x11monitors::Present(display_, frame.data(), kHalf, &ball, 1);
    XSync(display_, False);
    ExpectScreen(655, 35, Pattern(655, 35), "the copy's desktop where the ball was");

    // An Expose draws the cover again from what it shows.
    EXPECT_TRUE(Exposed(display_, cover, 20, 30, 10, 10));
    XSync(display_, False);
    ExpectScreen(665, 35, Pattern(665, 35), "the spoiled pixel after an Expose");
    EXPECT_FALSE(Exposed(display_, DefaultRootWindow(display_), 20, 30, 10, 10))
        << "an Expose of a window that covers nothing";
    XFreeGC(display_, gc);
}

TEST_F(TwoMonitors, BlackCoverIsDrawnAgainOnExpose) {
    const Window cover = CoverWithDesktop();
    ASSERT_NE(cover, 0u);
    GC gc = XCreateGC(display_, cover, 0, nullptr);
    XSetForeground(display_, gc, kGreen);
    XFillRectangle(display_, cover, gc, 0, 0, 40, 40);
    XFreeGC(display_, gc);
    EXPECT_TRUE(Exposed(display_, cover, 0, 0, 20, 40));
    XSync(display_, False);
    ExpectScreen(645, 5, 0x000000, "the exposed part");
    ExpectScreen(665, 5, kGreen, "beside the exposed part");
}

TEST_F(TwoMonitors, CoversGoWithUncoverAndComeBackWithCover) {
    ASSERT_NE(CoverWithDesktop(), 0u);
    x11monitors::Uncover(display_);
    XSync(display_, False);
    EXPECT_TRUE(Children(display_).empty());
    int x = 1, y = 1;
    x11monitors::Cover(display_, 0);
    XSync(display_, False);
    const std::vector<Child> children = Children(display_);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_TRUE(x11monitors::ToPrimary(children[0].window, &x, &y));
    EXPECT_EQ(x, 1);
}

// ---- the primary on the right --------------------------------------------------

TEST(PrimaryOnTheRight, CopyAtTheLeftShowsTheFrameAtTheSamePlace) {
    PrivateServer server({"640x480+640+0", "640x480+0+0"});
    Display* display = server.display();
    if (!display) GTEST_SKIP() << server.why();
    x11monitors::SetCopies(true);
    const platform::Box primary = x11monitors::Primary(display);
    EXPECT_EQ(primary.left, kHalf);
    EXPECT_EQ(primary.Width(), kHalf);
    std::vector<uint32_t> frame(size_t(kHalf) * kHeight, 0x203040);
    x11monitors::NoteDesktop(display, frame.data(), kHalf, kHeight, kHalf);
    x11monitors::Cover(display, 0);
    XSync(display, False);
    const std::vector<Child> children = Children(display);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].attributes.x, 0);
    int x = 600, y = 400;
    EXPECT_TRUE(x11monitors::ToPrimary(children[0].window, &x, &y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 400);

    for (int y = 30; y < 40; ++y)
        for (int x = 10; x < 20; ++x) frame[size_t(y) * kHalf + x] = kBall;
    const platform::Box ball = {10, 30, 20, 40};
    x11monitors::Present(display, frame.data(), kHalf, &ball, 1);
    XSync(display, False);
    EXPECT_EQ(Hex(ScreenPixel(display, 15, 35)), Hex(kBall));
    x11monitors::Uncover(display);
    x11monitors::SetCopies(false);
    XSync(display, False);
    EXPECT_TRUE(Children(display).empty());
}

// ---- one monitor -----------------------------------------------------------------

TEST(OneMonitor, PrimaryIsTheWholeScreenAndNothingIsCovered) {
    PrivateServer server({});
    Display* display = server.display();
    if (!display) GTEST_SKIP() << server.why();
    x11monitors::SetCopies(true);
    const platform::Box primary = x11monitors::Primary(display);
    EXPECT_EQ(primary.left, 0);
    EXPECT_EQ(primary.top, 0);
    EXPECT_EQ(primary.Width(), kWidth);
    EXPECT_EQ(primary.Height(), kHeight);
    std::vector<uint32_t> desktop(size_t(kWidth) * kHeight, 0x123456);
    x11monitors::NoteDesktop(display, desktop.data(), kWidth, kHeight, kWidth);
    x11monitors::Cover(display, 0);
    const platform::Box all = {0, 0, kWidth, kHeight};
    x11monitors::Present(display, desktop.data(), kWidth, &all, 1);
    XSync(display, False);
    EXPECT_TRUE(Children(display).empty());
    x11monitors::Uncover(display);
    x11monitors::SetCopies(false);
}

}  // namespace
