// The X11 backend's table against a private Xvfb: what a present puts on
// the screen, what the shared frame draws again by itself, the windows'
// properties and the events the layer is given.
// The backend table before Xlib, whose macros (None) clash with its names.
#include "platform/backend/x11/x11_backend.h"

#include "private_xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using x11test::XvfbTest;

class X11BackendTest : public XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        if (IsSkipped()) return;
        setenv("DISPLAY", server_.name(), 1);
        b_ = x11::X11Backend();
        char error[200] = "";
        ASSERT_TRUE(b_->open(&width_, &height_, error, sizeof error)) << error;
    }
    void TearDown() override {
        if (b_) b_->close();
        XvfbTest::TearDown();
    }

    // Takes every event that comes within ms.
    std::vector<backend::Event> Pump(int ms = 150) {
        std::vector<backend::Event> events;
        const uint64_t until = b_->now_ms() + uint64_t(ms);
        backend::Event e;
        while (b_->wait_event(until, &e)) events.push_back(e);
        return events;
    }

    uint32_t Pixel(int x, int y) {
        XSync(display_, False);
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes,
                                  ZPixmap);
        if (!image) return 0xDEADBEEF;
        uint32_t p = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    // The pixel once it shows want, or what it shows after a generous
    // while: the backend's requests travel on a connection of their own.
    uint32_t PixelOnceItIs(int x, int y, uint32_t want) {
        uint32_t p = Pixel(x, y);
        for (int i = 0; i < 500 && p != want; ++i) {
            Pump(10);
            p = Pixel(x, y);
        }
        return p;
    }

    // A window of another client over (40, 40)-(80, 80), past any manager.
    Window MapCover() {
        Window cover = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 40, 40, 40, 40,
                                           0, 0, 0x123456);
        XSetWindowAttributes above = {};
        above.override_redirect = True;
        XChangeWindowAttributes(display_, cover, CWOverrideRedirect, &above);
        XMapRaised(display_, cover);
        XSync(display_, False);
        return cover;
    }

    // The cover gone again: the backend draws the uncovered part by itself,
    // without asking the layer.
    void Uncover(Window cover) {
        XDestroyWindow(display_, cover);
        XSync(display_, False);
        for (const backend::Event& e : Pump())
            EXPECT_NE(e.kind, backend::EventKind::Exposed) << "the layer was asked to draw again";
    }

    // The top-level window of ours whose WM_NAME is name.
    Window Named(const char* name) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* title = nullptr;
            if (XFetchName(display_, children[i], &title) && title && strcmp(title, name) == 0)
                found = children[i];
            if (title) XFree(title);
        }
        if (children) XFree(children);
        return found;
    }

    const backend::Backend* b_ = nullptr;
    int width_ = 0, height_ = 0;
};

TEST_F(X11BackendTest, PresentsShowTheFrameAndAnUncoveredPartComesBackFromTheSharedFrame) {
    ASSERT_EQ(width_, 320);
    ASSERT_EQ(height_, 200);
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::FullScreen;
    spec.title = "saver";
    backend::SurfaceId id = b_->create_surface(&spec);
    ASSERT_NE(id, 0);
    // The pointer's real place comes first, before any movement.
    std::vector<backend::Event> events = Pump();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, backend::EventKind::MouseMove);

    std::vector<uint32_t> frame(size_t(width_) * height_, 0xFF0000);
    platform::Box whole = {0, 0, width_, height_};
    b_->present(id, frame.data(), width_, &whole, 1);
    Pump();
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(300, 190), 0xFF0000u);

    // Only the named part goes out: a pixel changed outside it stays unseen.
    for (int y = 50; y < 60; ++y)
        for (int x = 50; x < 60; ++x) frame[size_t(y) * width_ + x] = 0x0000FF;
    frame[0] = 0x00FF00;
    platform::Box part = {50, 50, 60, 60};
    b_->present(id, frame.data(), width_, &part, 1);
    Pump();
    EXPECT_EQ(Pixel(55, 55), 0x0000FFu);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);

    // Another window over it and gone again.
    Window cover = MapCover();
    EXPECT_EQ(Pixel(55, 55), 0x123456u);
    Uncover(cover);
    EXPECT_EQ(Pixel(55, 55), 0x0000FFu);
    EXPECT_EQ(Pixel(45, 45), 0xFF0000u);
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, ABlackPresentOfFreshLentMemoryShowsBlackAndTheFrameDrawsItAgainLater) {
    // A white desktop, for the black to show against.
    XSetWindowBackground(display_, DefaultRootWindow(display_), 0xFFFFFF);
    XClearWindow(display_, DefaultRootWindow(display_));
    ASSERT_EQ(Pixel(5, 5), 0xFFFFFFu);
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::FullScreen;
    backend::SurfaceId id = b_->create_surface(&spec);
    ASSERT_NE(id, 0);
    bool zeroed = false;
    uint32_t* lent = b_->surface_memory(id, width_, height_, &zeroed);
    ASSERT_NE(lent, nullptr);
    ASSERT_TRUE(zeroed);
    platform::Box whole = {0, 0, width_, height_};
    b_->present(id, nullptr, 0, &whole, 1);
    EXPECT_EQ(PixelOnceItIs(width_ - 1, height_ - 1, 0u), 0u);
    EXPECT_EQ(Pixel(5, 5), 0u);

    // Drawn on afterwards as usual; what another window uncovers comes
    // back from the frame, black and drawn parts alike.
    for (int y = 50; y < 60; ++y)
        for (int x = 50; x < 60; ++x) lent[size_t(y) * width_ + x] = 0xFF0000;
    platform::Box part = {50, 50, 60, 60};
    b_->present(id, lent, width_, &part, 1);
    EXPECT_EQ(PixelOnceItIs(55, 55, 0xFF0000u), 0xFF0000u);
    Window cover = MapCover();
    ASSERT_EQ(Pixel(45, 45), 0x123456u);
    Uncover(cover);
    EXPECT_EQ(PixelOnceItIs(45, 45, 0u), 0u);
    EXPECT_EQ(Pixel(55, 55), 0xFF0000u);
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, LentMemoryIsPresentedAsItIsAndAPictureComposedElsewhereLeavesItAlone) {
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::FullScreen;
    backend::SurfaceId id = b_->create_surface(&spec);
    ASSERT_NE(id, 0);
    ASSERT_NE(b_->surface_memory, nullptr);
    EXPECT_EQ(b_->surface_memory(id, width_ - 1, height_, nullptr), nullptr) << "only the surface's size";
    bool zeroed = false;
    uint32_t* lent = b_->surface_memory(id, width_, height_, &zeroed);
    ASSERT_NE(lent, nullptr);
    // Fresh memory, and said to be: the layer then leaves it uncleared.
    EXPECT_TRUE(zeroed);
    EXPECT_TRUE(std::all_of(lent, lent + size_t(width_) * height_, [](uint32_t p) { return p == 0; }));
    EXPECT_EQ(b_->surface_memory(id, width_, height_, &zeroed), lent);
    EXPECT_FALSE(zeroed) << "lent before: its borrower may have drawn in it";
    std::fill(lent, lent + size_t(width_) * height_, 0x00FF00u);
    platform::Box whole = {0, 0, width_, height_};
    b_->present(id, lent, width_, &whole, 1);
    Pump();
    EXPECT_EQ(Pixel(10, 10), 0x00FF00u);

    // A dialog over the saver: the composed picture is shown, and the
    // saver's own pixels stay as the saver drew them.
    std::vector<uint32_t> composed(size_t(width_) * height_, 0x00FF00);
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 40; ++x) composed[size_t(y) * width_ + x] = 0xC0C0C0;
    platform::Box dialog = {20, 20, 40, 40};
    b_->present(id, composed.data(), width_, &dialog, 1);
    Pump();
    EXPECT_EQ(Pixel(30, 30), 0xC0C0C0u);
    EXPECT_EQ(lent[30 * width_ + 30], 0x00FF00u);
    // The dialog gone: the saver's pixels again.
    b_->present(id, lent, width_, &dialog, 1);
    Pump();
    EXPECT_EQ(Pixel(30, 30), 0x00FF00u);
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, AWindowSurfaceIsTitledTransientForItsOwnerAndItsCloseButtonIsARequest) {
    backend::SurfaceSpec owner;
    owner.kind = backend::SurfaceKind::Window;
    owner.x = 10;
    owner.y = 10;
    owner.width = 100;
    owner.height = 80;
    owner.title = "Owner";
    backend::SurfaceId ownerId = b_->create_surface(&owner);
    backend::SurfaceSpec dialog = owner;
    dialog.title = "Caf\xE9 \x80";  // Windows-1252: e acute, the euro sign
    dialog.transientFor = ownerId;
    dialog.modal = true;
    backend::SurfaceId dialogId = b_->create_surface(&dialog);
    ASSERT_NE(ownerId, 0);
    ASSERT_NE(dialogId, 0);
    std::vector<uint32_t> pixels(100 * 80, 0x808080);
    platform::Box whole = {0, 0, 100, 80};
    b_->present(ownerId, pixels.data(), 100, &whole, 1);
    b_->present(dialogId, pixels.data(), 100, &whole, 1);
    Pump();

    Window ownerWindow = Named("Owner");
    Window dialogWindow = Named("Caf\xE9 ?");  // WM_NAME is Latin-1
    ASSERT_NE(ownerWindow, 0u);
    ASSERT_NE(dialogWindow, 0u);
    Window transient = 0;
    XGetTransientForHint(display_, dialogWindow, &transient);
    EXPECT_EQ(transient, ownerWindow);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display_, dialogWindow, XInternAtom(display_, "_NET_WM_NAME", False),
                                 0, 100, False, AnyPropertyType, &type, &format, &items, &after,
                                 &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), "Caf\xC3\xA9 \xE2\x82\xAC");
    XFree(data);
    EXPECT_EQ(Pixel(20, 20), 0x808080u);

    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = dialogWindow;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    XSendEvent(display_, dialogWindow, False, NoEventMask, &close);
    XSync(display_, False);
    bool requested = false;
    for (const backend::Event& e : Pump())
        if (e.kind == backend::EventKind::CloseRequest) {
            EXPECT_EQ(e.surface, dialogId);
            requested = true;
        }
    EXPECT_TRUE(requested);
    b_->destroy_surface(dialogId);
    b_->destroy_surface(ownerId);
    Pump();
    EXPECT_EQ(Named("Owner"), 0u);
}

// The full-screen surface shown in one colour; the events of its start
// taken.
backend::SurfaceId ShowFullScreen(const backend::Backend* b, std::vector<uint32_t>& frame,
                                  int width, int height) {
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::FullScreen;
    spec.title = "saver";
    backend::SurfaceId id = b->create_surface(&spec);
    frame.assign(size_t(width) * height, 0xFF0000);
    platform::Box whole = {0, 0, width, height};
    if (id) b->present(id, frame.data(), width, &whole, 1);
    return id;
}

Window FocusedWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Another client's window, mapped: override-redirect (out of any window
// manager's hands) or not.
Window MapOtherWindow(Display* display, bool overrideRedirect, unsigned long pixel) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 60, 50, 0,
                                        0, pixel);
    XSetWindowAttributes attributes;
    attributes.override_redirect = overrideRedirect;
    XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    XSync(display, False);
    return window;
}

TEST_F(X11BackendTest, TheFullScreenSurfaceRisesOverAWindowThatCoversItAndTakesBackTheFocus) {
    std::vector<uint32_t> frame;
    backend::SurfaceId id = ShowFullScreen(b_, frame, width_, height_);
    ASSERT_NE(id, 0);
    bool gained = false;
    for (const backend::Event& e : Pump()) gained |= e.kind == backend::EventKind::FocusGained;
    EXPECT_TRUE(gained);
    Window saver = FocusedWindow(display_);
    ASSERT_NE(saver, Window(PointerRoot));
    ASSERT_NE(saver, Window(0));

    // Without a window manager every window is as much out of its hands
    // as an override-redirect one.
    for (bool overrideRedirect : {true, false}) {
        Window other = MapOtherWindow(display_, overrideRedirect, 0x123456);
        XSetInputFocus(display_, other, RevertToParent, CurrentTime);
        XSync(display_, False);
        EXPECT_EQ(Pixel(60, 60), 0x123456u);
        // The layer is not told of a theft undone at once.
        for (const backend::Event& e : Pump())
            EXPECT_NE(e.kind, backend::EventKind::FocusLost) << "override-redirect " << overrideRedirect;
        EXPECT_EQ(Pixel(60, 60), 0xFF0000u) << "override-redirect " << overrideRedirect;
        EXPECT_EQ(FocusedWindow(display_), saver) << "override-redirect " << overrideRedirect;
        XDestroyWindow(display_, other);
        XSync(display_, False);
    }
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, TheFullScreenSurfaceYieldsToAProgramThatHoldsTheKeyboard) {
    std::vector<uint32_t> frame;
    backend::SurfaceId id = ShowFullScreen(b_, frame, width_, height_);
    ASSERT_NE(id, 0);
    Pump();
    // A screen locker: the input first, then its window over everything,
    // and the focus.
    Window root = DefaultRootWindow(display_);
    ASSERT_EQ(XGrabKeyboard(display_, root, False, GrabModeAsync, GrabModeAsync, CurrentTime),
              GrabSuccess);
    Window locker = MapOtherWindow(display_, true, 0x0000FF);
    XSetInputFocus(display_, locker, RevertToParent, CurrentTime);
    XSync(display_, False);
    bool lost = false;
    for (const backend::Event& e : Pump(400)) lost |= e.kind == backend::EventKind::FocusLost;
    EXPECT_TRUE(lost) << "the layer is told the focus has gone";
    EXPECT_EQ(Pixel(60, 60), 0x0000FFu) << "the saver rose over the locker";
    EXPECT_EQ(FocusedWindow(display_), locker);
    XUngrabKeyboard(display_, CurrentTime);
    XDestroyWindow(display_, locker);
    XSync(display_, False);
    Pump();
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, TheInputIsHeldOnlyOnceNoOtherClientHoldsTheKeyboard) {
    // Another client holds the keyboard: every try is refused, the layer is
    // told so, and the user once, after the thirtieth; once it lets go, the
    // next try holds the keyboard and the pointer both.
    ASSERT_EQ(XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(display_, False);
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::FullScreen;
    spec.title = "held";
    backend::SurfaceId id = b_->create_surface(&spec);
    ASSERT_NE(id, 0);
    std::vector<uint32_t> frame(size_t(width_) * height_, 0);
    platform::Box whole = {0, 0, width_, height_};
    b_->present(id, frame.data(), width_, &whole, 1);
    // A grab is only tried once the backend has seen its window mapped.
    for (int waited = 0;; waited += 20) {
        Pump(20);
        XWindowAttributes attributes;
        Window window = Named("held");
        if (window && XGetWindowAttributes(display_, window, &attributes) &&
            attributes.map_state == IsViewable)
            break;
        ASSERT_LT(waited, 10000) << "the window never showed";
    }
    Pump();
    ASSERT_NE(b_->input_held, nullptr);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 40; ++i) {
        b_->grab_input(id, true);
        EXPECT_FALSE(b_->input_held(id)) << "try " << i;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "kelvora: cannot hold the keyboard and the pointer: another program holds them\n");
    // Neither is kept alone: the pointer is free for others (once the
    // server has read the backend's letting go, which comes on another
    // connection than ours).
    int pointer = AlreadyGrabbed;
    for (int waited = 0; waited < 5000 && pointer != GrabSuccess; waited += 10) {
        pointer = XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                               GrabModeAsync, 0, 0, CurrentTime);
        if (pointer != GrabSuccess) Pump(10);
    }
    EXPECT_EQ(pointer, GrabSuccess);
    XUngrabPointer(display_, CurrentTime);
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);

    b_->grab_input(id, true);
    EXPECT_TRUE(b_->input_held(id));
    EXPECT_EQ(XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              AlreadyGrabbed);
    EXPECT_EQ(XGrabPointer(display_, DefaultRootWindow(display_), False, 0, GrabModeAsync,
                           GrabModeAsync, 0, 0, CurrentTime),
              AlreadyGrabbed);
    b_->grab_input(id, false);
    EXPECT_FALSE(b_->input_held(id));
}

TEST_F(X11BackendTest, APartOfTheScreenIsReadWithTheWindowsOnItAndBlackBeyondItsEdge) {
    Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, 0x224466);
    XClearWindow(display_, root);
    backend::SurfaceSpec spec;
    spec.kind = backend::SurfaceKind::Window;
    spec.x = 250;
    spec.y = 20;
    spec.width = 40;
    spec.height = 30;
    spec.title = "ours";
    backend::SurfaceId id = b_->create_surface(&spec);
    ASSERT_NE(id, 0);
    std::vector<uint32_t> pixels(40 * 30, 0xC0C0C0);
    platform::Box whole = {0, 0, 40, 30};
    b_->present(id, pixels.data(), 40, &whole, 1);
    Pump();
    ASSERT_EQ(Pixel(260, 30), 0xC0C0C0u);

    // From the desktop across our window and past the screen's right edge.
    const int x = 240, y = 10, w = 100, h = 50;
    std::vector<uint32_t> part(size_t(w) * h, 0xDEAD);
    ASSERT_NE(b_->read_screen, nullptr);
    ASSERT_TRUE(b_->read_screen(x, y, part.data(), w, h, w));
    auto at = [&](int sx, int sy) { return part[size_t(sy - y) * w + size_t(sx - x)]; };
    EXPECT_EQ(at(245, 15), 0x224466u);
    EXPECT_EQ(at(250, 20), 0xC0C0C0u);
    EXPECT_EQ(at(289, 49), 0xC0C0C0u);
    EXPECT_EQ(at(290, 50), 0x224466u);
    EXPECT_EQ(at(319, 59), 0x224466u);
    EXPECT_EQ(at(320, 10), 0u);
    EXPECT_EQ(at(339, 59), 0u);
    // Wholly off the screen: black, and no complaint from the server.
    std::vector<uint32_t> off(16, 0xDEAD);
    ASSERT_TRUE(b_->read_screen(-10, -10, off.data(), 4, 4, 4));
    EXPECT_EQ(off, std::vector<uint32_t>(16, 0u));
    b_->destroy_surface(id);
}

TEST_F(X11BackendTest, ASignalToEndBecomesTerminate) {
    raise(SIGTERM);
    bool terminated = false;
    for (const backend::Event& e : Pump())
        terminated |= e.kind == backend::EventKind::Terminate;
    EXPECT_TRUE(terminated);
}

}  // namespace
