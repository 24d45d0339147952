// The connection code both X11 backends share.  See x11_link.h.
#include "platform/backend/x11/x11_link.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <thread>

#include "platform/common/report_once.h"

// Last: for _XSend, which extension libraries use to send what Xlib
// buffers.  The header defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace x11link {
namespace {

// madvise's advice to bring a range's pages in ready for writing (Linux
// 5.14), named here for older headers.
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

// Cores with nothing to run just now: the processors on line less the
// tasks the kernel counts as runnable (this one among them), from
// /proc/loadavg; 0 when it cannot be read.
size_t IdleCores() {
    FILE* file = fopen("/proc/loadavg", "re");
    if (!file) return 0;
    double averages[3];
    long running = 0, tasks = 0;
    const bool got = fscanf(file, "%lf %lf %lf %ld/%ld", &averages[0], &averages[1],
                            &averages[2], &running, &tasks) == 5;
    fclose(file);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return got && cores > running ? size_t(cores - running) : 0;
}

// Brings the pages of [data, data + bytes) in ready for writing, in parts
// side by side on cores that are idle: a page's first use is mostly the
// kernel clearing it (at 4K on an idle machine four parts took the
// desktop's first read from about 130 to 110 ms; on a busy one the helpers
// waited for a core and made it slower, so there it is one call).  Older
// kernels refuse the advice; the faults then do it.
void Populate(char* data, size_t bytes) {
    constexpr size_t kMostParts = 4;
    const size_t parts = std::clamp<size_t>(IdleCores(), 1, kMostParts);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t part = (bytes / parts + page - 1) / page * page;
    std::thread helpers[kMostParts - 1];
    for (size_t i = 1; i < parts && part * i < bytes; ++i) {
        char* from = data + part * i;
        const size_t length = std::min(part, bytes - part * i);
        try {
            helpers[i - 1] = std::thread([from, length] { madvise(from, length, kPopulateWrite); });
        } catch (const std::system_error&) {
            madvise(from, length, kPopulateWrite);  // no thread to be had
        }
    }
    madvise(data, std::min(part, bytes), kPopulateWrite);
    for (std::thread& helper : helpers)
        if (helper.joinable()) helper.join();
}

int g_lastError = 0;
bool g_report = false;

int OnProtocolError(Display* display, XErrorEvent* error) {
    g_lastError = error->error_code;
    if (g_report && platform::FirstTime("x11:error:" + std::to_string(error->error_code))) {
        char text[128] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        fprintf(stderr, "kelvora: X request %u failed: %s (ignored)\n",
                unsigned(error->request_code), text);
    }
    return 0;
}

int g_wake[2] = {-1, -1};

// A send since the last read of events, and when that read was.
bool g_sentSinceRead = false;
uint64_t g_lastRead = 0;
constexpr uint64_t kReadEveryMs = 1000;

void OnSignal(int) {
    int saved = errno;
    char byte = 1;
    ssize_t ignored = write(g_wake[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

unsigned long long ChannelMax(unsigned long mask) {
    const int bits = std::popcount(mask);
    return bits >= 64 ? ~0ull : (1ull << bits) - 1;
}

unsigned Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    const unsigned long long max = ChannelMax(mask);
    const unsigned long long value = (pixel & mask) >> std::countr_zero(mask);
    if (max > 0xFFFFFFull) return unsigned(value >> (std::popcount(mask) - 8));
    return unsigned((value * 255 + max / 2) / max);
}

unsigned long Place(unsigned value, unsigned long mask) {
    if (!mask) return 0;
    const unsigned long long max = ChannelMax(mask);
    if (max > 0xFFFFFFull) return (static_cast<unsigned long>(value) << (std::countr_zero(mask) +
                                                                        std::popcount(mask) - 8)) & mask;
    return (unsigned long)((value * max + 127) / 255 << std::countr_zero(mask)) & mask;
}

}  // namespace

void NoteErrors(bool report) {
    g_report = report;
    XSetErrorHandler(OnProtocolError);
}

int TakeError() {
    int code = g_lastError;
    g_lastError = 0;
    return code;
}

int WatchSignals(bool all) {
    if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigset_t watched;
    sigemptyset(&watched);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        struct sigaction old = {};
        if (!all && sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
        sigaddset(&watched, sig);
    }
    // A program started with them blocked (the hack started again at a new
    // size holds them over its start) takes them from here, those already
    // sent included.
    sigprocmask(SIG_UNBLOCK, &watched, nullptr);
    return g_wake[0];
}

bool SignalCame() {
    char bytes[16];
    bool any = false;
    while (g_wake[0] >= 0 && read(g_wake[0], bytes, sizeof bytes) > 0) any = true;
    return any;
}

void Send(Display* display) {
    // Xlib's buffer, and _XSend, are its own, kept for extension libraries
    // (Xlibint.h); the display's lock is held around it as Xlib's own
    // callers hold it.
    LockDisplay(display);
    const bool waiting = display->bufptr != display->buffer;
    if (waiting) _XSend(display, nullptr, 0);
    UnlockDisplay(display);
    if (waiting) g_sentSinceRead = true;
}

bool ReadDue() { return g_sentSinceRead && MonotonicMs() - g_lastRead >= kReadEveryMs; }

void EventsRead() {
    g_sentSinceRead = false;
    g_lastRead = MonotonicMs();
}

bool HostOrderRgb(Display* display, Visual* visual, int depth) {
    XImage* probe = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, 1, 1, 32, 0);
    if (!probe) return false;
    const uint16_t one = 1;
    int host = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
    bool direct = probe->bits_per_pixel == 32 && probe->byte_order == host &&
                  visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
                  visual->blue_mask == 0xFF;
    XDestroyImage(probe);
    return direct;
}

uint32_t PixelToRgb(unsigned long pixel, unsigned long redMask, unsigned long greenMask,
                    unsigned long blueMask) {
    return Channel(pixel, redMask) << 16 | Channel(pixel, greenMask) << 8 | Channel(pixel, blueMask);
}

unsigned long RgbToPixel(uint32_t rgb, unsigned long redMask, unsigned long greenMask,
                         unsigned long blueMask) {
    return Place(rgb >> 16 & 0xFF, redMask) | Place(rgb >> 8 & 0xFF, greenMask) |
           Place(rgb & 0xFF, blueMask);
}

void ImageToRgb(const XImage* image, unsigned long redMask, unsigned long greenMask,
                unsigned long blueMask, uint32_t* out, int stride) {
    const uint16_t one = 1;
    const int host = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == host &&
                        redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
    // XGetPixel is a macro over a function pointer the image keeps; it wants
    // a non-const image although it only reads.
    XImage* in = const_cast<XImage*>(image);
    for (int y = 0; y < image->height; ++y) {
        uint32_t* row = out + ptrdiff_t(y) * stride;
        if (direct) {
            const auto* words =
                reinterpret_cast<const uint32_t*>(image->data + ptrdiff_t(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) row[x] = words[x] & 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < image->width; ++x)
            row[x] = PixelToRgb(XGetPixel(in, x, y), redMask, greenMask, blueMask);
    }
}

void PutThroughSocket(Display* display, Drawable target, GC gc, Visual* visual, int depth,
                      bool hostRgb, const uint32_t* pixels, int stride, platform::Box r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (hostRgb) {
        // The frame is the window's format already: the image only points
        // at it.
        XImage* image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0,
                                     (char*)(pixels + ptrdiff_t(r.top) * stride + r.left),
                                     unsigned(w), unsigned(h), 32, stride * 4);
        if (!image) return;
        XPutImage(display, target, gc, image, 0, 0, r.left, r.top, unsigned(w), unsigned(h));
        image->data = nullptr;
        XDestroyImage(image);
        return;
    }
    XImage* image =
        XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(malloc(size_t(image->bytes_per_line) * size_t(h)));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            XPutPixel(image, x, y, RgbToPixel(pixels[ptrdiff_t(r.top + y) * stride + r.left + x], visual));
    XPutImage(display, target, gc, image, 0, 0, r.left, r.top, unsigned(w), unsigned(h));
    XDestroyImage(image);
}

bool SharedFrame::Create(Display* display, Visual* visual, int depth, int width, int height) {
    if (image_) return true;
    if (width <= 0 || height <= 0 || !HostOrderRgb(display, visual, depth) ||
        !XShmQueryExtension(display))
        return false;
    XImage* image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment_,
                                    unsigned(width), unsigned(height));
    if (!image) return false;
    segment_.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(image->height), IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image);
        segment_ = {};
        return false;
    }
    segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    TakeError();
    bool attached = image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment_);
    // The one round trip of a frame's life: the server must have the
    // segment before it is marked for removal.
    XSync(display, False);
    // Marked for removal at once: it goes when both sides have let go, even
    // if this process is killed.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || TakeError()) {
        if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
        image->data = nullptr;
        XDestroyImage(image);
        segment_ = {};
        return false;
    }
    image_ = image;
    width_ = width;
    height_ = height;
    // A new segment's pages read as zeros until written.
    zeroed_ = true;
    return true;
}

uint32_t* SharedFrame::Lend(bool* zeroed) {
    if (!image_ || image_->bytes_per_line != width_ * 4) return nullptr;
    if (zeroed) *zeroed = zeroed_;
    zeroed_ = false;  // the borrower writes it from now on
    lent_ = true;
    return reinterpret_cast<uint32_t*>(image_->data);
}

void SharedFrame::Destroy(Display* display) {
    if (!image_) return;
    XShmDetach(display, &segment_);
    Abandon();
}

void SharedFrame::GiveBack(Display* display) {
    lent_ = false;
    Destroy(display);
}

void SharedFrame::Abandon() {
    if (!image_) return;
    if (!lent_) shmdt(segment_.shmaddr);
    lent_ = false;
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    segment_ = {};
    width_ = height_ = 0;
    zeroed_ = false;
}

void SharedFrame::Put(Display* display, Drawable target, GC gc, const uint32_t* pixels,
                      int stride, platform::Box r) {
    r = platform::Intersect(r, platform::SizeBox(width_, height_));
    if (!image_ || r.Empty()) return;
    if (!Holds(pixels)) {
        zeroed_ = false;
        const size_t bytes = size_t(r.right - r.left) * 4;
        for (int y = r.top; y < r.bottom; ++y)
            memcpy(image_->data + ptrdiff_t(y) * image_->bytes_per_line + ptrdiff_t(r.left) * 4,
                   pixels + ptrdiff_t(y) * stride + r.left, bytes);
    }
    Show(display, target, gc, r);
}

void SharedFrame::Show(Display* display, Drawable target, GC gc, platform::Box r) {
    r = platform::Intersect(r, platform::SizeBox(width_, height_));
    if (!image_ || r.Empty()) return;
    XShmPutImage(display, target, gc, image_, r.left, r.top, r.left, r.top,
                 unsigned(r.right - r.left), unsigned(r.bottom - r.top), False);
}

bool SharedFrame::Read(Display* display, Drawable source, int x, int y, uint32_t* pixels,
                       int stride) {
    if (!image_) return false;
    TakeError();
    // Every page is about to be written by the server and read here: those
    // not yet in are brought in first (little more than a look when all
    // are), rather than at a fault each on the server's side and then
    // another on ours as the copy below reaches them (at 4K the copy took
    // four times as long as without them).
    Populate(image_->data, size_t(image_->bytes_per_line) * size_t(image_->height));
    zeroed_ = false;
    bool got = XShmGetImage(display, source, image_, x, y, AllPlanes);
    if (!got || TakeError()) return false;
    for (int row = 0; row < height_; ++row) {
        const auto* in =
            reinterpret_cast<const uint32_t*>(image_->data + ptrdiff_t(row) * image_->bytes_per_line);
        uint32_t* out = pixels + ptrdiff_t(row) * stride;
        for (int col = 0; col < width_; ++col) out[col] = in[col] & 0xFFFFFF;
    }
    return true;
}

uint64_t MonotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

void ReportFirstFrame() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    if (!getenv("KELVORA_REPORT_FIRST_FRAME")) return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    fprintf(stderr, "kelvora: first frame at %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
}

}  // namespace x11link
