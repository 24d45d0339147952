// What both X11 backends (the saver's own windows, and hack mode in the
// XScreenSaver daemon's window) need of the connection: protocol errors
// that are noted rather than fatal, signals that wake the event wait, the
// pixel format of a TrueColor visual, and frames that reach the server
// through shared memory without a round trip.
#pragma once

// The backend table before Xlib: its names clash with Xlib's macros (None)
// when they come after them.
#include "platform/backend/backend.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace x11link {

// ---- errors --------------------------------------------------------------

// Installs the protocol-error handler: each error is recorded for
// TakeError, and when report is set the first of each code is also told on
// stderr.  Xlib's own handler would end the process on any of them, and
// most come from a race nobody can avoid (a request about a window that has
// just gone).
void NoteErrors(bool report);
// The code of the last protocol error since the previous call; 0 for none.
int TakeError();

// ---- signals -------------------------------------------------------------

// SIGTERM, SIGINT, SIGHUP and SIGQUIT only write a byte to a pipe whose read
// end is returned (-1 when no pipe can be had).  A signal the program was
// started with ignored (nohup) stays ignored unless all is set; one it was
// started with blocked is unblocked, and one already pending then comes.
int WatchSignals(bool all);
// True when a signal came since the previous call (reads the pipe empty).
bool SignalCame();

// ---- sending -------------------------------------------------------------

// Hands the requests Xlib holds to the server and returns at once; nothing
// is sent when none are waiting.  XFlush does the same and then reads the
// socket for events, which on a tick that only drew finds nothing: a failed
// read per frame.  Here the socket is read by the caller when poll says it
// has something, and now and then by ReadDue.
void Send(Display* display);
// Writing, the connection also takes in whatever the server sent meanwhile
// (a write waits for the socket to be writable or readable, and reads what
// it can), so an event may sit in its queue with the socket quiet.  True
// when a send came after the last read of events and that read is at least
// a second old: the caller then reads the events (XEventsQueued with
// QueuedAfterReading, which also moves those) and calls EventsRead.
bool ReadDue();
void EventsRead();

// ---- pixels --------------------------------------------------------------

// True when an image of this visual holds 0x00RRGGBB in 32-bit words of
// the host's byte order, so that our pixels go to the server as they are.
bool HostOrderRgb(Display* display, Visual* visual, int depth);

// The one conversion between a TrueColor pixel and 0x00RRGGBB, by the
// format's channel masks: each channel is scaled to eight bits and back
// with rounding (so 0 and the channel's top stay 0 and 255).  Every reader of the server's pixels goes through
// these, so that the desktop picture is the same whichever backend read it.
uint32_t PixelToRgb(unsigned long pixel, unsigned long redMask, unsigned long greenMask,
                    unsigned long blueMask);
unsigned long RgbToPixel(uint32_t rgb, unsigned long redMask, unsigned long greenMask,
                         unsigned long blueMask);
inline uint32_t PixelToRgb(unsigned long pixel, const Visual* visual) {
    return PixelToRgb(pixel, visual->red_mask, visual->green_mask, visual->blue_mask);
}
inline unsigned long RgbToPixel(uint32_t rgb, const Visual* visual) {
    return RgbToPixel(rgb, visual->red_mask, visual->green_mask, visual->blue_mask);
}

// An image read from the server (XGetImage, ZPixmap) as our pixels: its
// pixel (x, y) goes to out[y * stride + x] as 0x00RRGGBB.  The masks are
// the format the image was read in (a window's or the root's visual); 32-bit
// words already in our order are copied, anything else goes pixel by pixel.
void ImageToRgb(const XImage* image, unsigned long redMask, unsigned long greenMask,
                unsigned long blueMask, uint32_t* out, int stride);
inline void ImageToRgb(const XImage* image, const Visual* visual, uint32_t* out, int stride) {
    ImageToRgb(image, visual->red_mask, visual->green_mask, visual->blue_mask, out, stride);
}

// Sends part of a frame down the socket (any TrueColor visual): Xlib has
// taken the bytes when the call returns, so nothing waits for the server.
void PutThroughSocket(Display* display, Drawable target, GC gc, Visual* visual, int depth,
                      bool hostRgb, const uint32_t* pixels, int stride, platform::Box rect);

// ---- a frame in shared memory --------------------------------------------

// A picture of what is on a window, kept in memory the server reads too.
// A change is copied in and then put on the window with no wait for the
// server: the frame always holds the newest picture of every pixel, so a
// put that the server carries out late shows pixels that are newer, never
// older, and every changed pixel is put again by a later request anyway.
class SharedFrame {
public:
    // False, with nothing made, on a remote display, a server without the
    // extension or a visual whose pixels are not 0x00RRGGBB.
    bool Create(Display* display, Visual* visual, int depth, int width, int height);
    void Destroy(Display* display);
    // Destroy, the lent memory unmapped as well: for a caller whose
    // borrower has let go of it (the layer closes its windows before it
    // closes the backend), so that a frame made afresh replaces the old
    // one rather than adds to it.
    void GiveBack(Display* display);
    // After the display went away: only our side is let go.
    void Abandon();
    bool Ready() const { return image_ != nullptr; }
    // The frame's pixels, for a caller to draw into directly (rows of
    // Width() pixels); null when rows have gaps.  Once lent, the memory
    // stays mapped for the rest of the process, whatever happens to the
    // frame, since the borrower may still hold it.  *zeroed (when given)
    // tells whether the memory still holds the zeros of a fresh segment,
    // nothing read or copied into it and never lent before.
    uint32_t* Lend(bool* zeroed = nullptr);
    bool Lent() const { return lent_; }
    // True when pixels is the frame's own memory.
    bool Holds(const uint32_t* pixels) const {
        return image_ && pixels == reinterpret_cast<const uint32_t*>(image_->data);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Copies rect (clipped to the frame) of pixels in, unless pixels is the
    // frame's own memory, and puts it on target.
    void Put(Display* display, Drawable target, GC gc, const uint32_t* pixels, int stride,
             platform::Box rect);
    // Puts rect of what the frame holds on target again (an Expose).
    void Show(Display* display, Drawable target, GC gc, platform::Box rect);
    // Reads the frame's size of source from (x, y) into the frame and then
    // into pixels (0x00RRGGBB); false when the server refuses.  This one
    // waits for the server: it is a reply.
    bool Read(Display* display, Drawable source, int x, int y, uint32_t* pixels, int stride);

private:
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_ = {};
    int width_ = 0, height_ = 0;
    bool lent_ = false;
    bool zeroed_ = false;  // the segment's own zeros, nothing written yet
};

// ---- time ----------------------------------------------------------------

uint64_t MonotonicMs();
// For the start-up measurement (bench/): when KELVORA_REPORT_FIRST_FRAME is
// set, the wall clock of the first call is told on stderr.
void ReportFirstFrame();

}  // namespace x11link
