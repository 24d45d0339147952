// The non-client area of top-level windows: the frame (a one-pixel border,
// or a modal dialog frame, a light-grey face with a raised 3-D edge), the
// caption bar with its text in the active or inactive colours, and the
// system-menu box at its left.  Their sizes are GetSystemMetrics'; they are
// painted into the window's own pixels, so that wherever the window is
// composed its frame comes with it.  Children have no non-client area:
// controls draw their own borders.
#include <algorithm>
#include <cstring>

#include "platform/user/controls/controls.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// The frame's colours are the system colours.
static COLORREF ActiveCaptionColour() { return GetSysColor(COLOR_ACTIVECAPTION); }
static COLORREF ActiveCaptionTextColour() { return GetSysColor(COLOR_CAPTIONTEXT); }
static COLORREF InactiveCaptionColour() { return GetSysColor(COLOR_INACTIVECAPTION); }
static COLORREF InactiveCaptionTextColour() { return GetSysColor(COLOR_INACTIVECAPTIONTEXT); }
static COLORREF FaceColour() { return GetSysColor(COLOR_BTNFACE); }
static COLORREF HighlightColour() { return GetSysColor(COLOR_BTNHIGHLIGHT); }
static COLORREF ShadowColour() { return GetSysColor(COLOR_BTNSHADOW); }
static COLORREF FrameColour() { return GetSysColor(COLOR_WINDOWFRAME); }

static bool ModalFrame(DWORD style, DWORD exStyle) {
    return (exStyle & WS_EX_DLGMODALFRAME) ||
           ((style & DS_MODALFRAME) && (style & (WS_CAPTION | WS_DLGFRAME)));
}

// A dialog frame: a modal frame, or WS_DLGFRAME without the border bit
// (WS_CAPTION is both bits).
static bool DialogFrame(DWORD style, DWORD exStyle) {
    return ModalFrame(style, exStyle) || (style & WS_CAPTION) == WS_DLGFRAME;
}

static int FrameWidth(DWORD style, DWORD exStyle) {
    if (DialogFrame(style, exStyle)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

static bool CaptionStyle(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

Box ClientAreaFor(DWORD style, DWORD exStyle, bool child, int width, int height) {
    if (child) return SizeBox(width, height);
    int f = FrameWidth(style, exStyle);
    int top = f + (CaptionStyle(style) ? GetSystemMetrics(SM_CYCAPTION) : 0);
    Box c = {f, top, width - f, height - f};
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    c.left = std::min(c.left, width);
    c.top = std::min(c.top, height);
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

bool HasCaption(const Window* w) { return !(w->style & WS_CHILD) && CaptionStyle(w->style); }

bool HasSystemMenuBox(const Window* w) { return HasCaption(w) && (w->style & WS_SYSMENU); }

static bool HasFrame(const Window* w) {
    return !(w->style & WS_CHILD) && !w->desktop && FrameWidth(w->style, w->exStyle) > 0;
}

// The caption bar (without its bottom line, one edge thick) and the
// system-menu box, in window coordinates.
static Box CaptionBar(const Window* w) {
    int f = FrameWidth(w->style, w->exStyle);
    return Box{f, f, w->rect.Width() - f, f + GetSystemMetrics(SM_CYCAPTION) - Scaled(1)};
}
static Box SystemMenuBox(const Window* w) {
    Box bar = CaptionBar(w);
    return Box{bar.left, bar.top, std::min(bar.right, bar.left + GetSystemMetrics(SM_CXSIZE)),
               bar.bottom};
}

static void Fill(HDC dc, const Box& b, COLORREF colour) {
    if (b.Empty()) return;
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r = RectOf(b);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// One ring of an edge, `width` pixels thick: top and left in one colour,
// bottom and right in another.
static void Ring(HDC dc, const Box& b, COLORREF topLeft, COLORREF bottomRight, int width = 1) {
    if (b.Empty()) return;
    Fill(dc, Box{b.left, b.top, b.right, b.top + width}, topLeft);
    Fill(dc, Box{b.left, b.top, b.left + width, b.bottom}, topLeft);
    Fill(dc, Box{b.left, b.bottom - width, b.right, b.bottom}, bottomRight);
    Fill(dc, Box{b.right - width, b.top, b.right, b.bottom}, bottomRight);
}

static Box Inset(const Box& b, int by) { return Box{b.left + by, b.top + by, b.right - by, b.bottom - by}; }

static void PaintCaption(Window* w, HDC dc) {
    Box bar = CaptionBar(w);
    bool active = w->captionActive;
    const int edge = Scaled(1);
    Fill(dc, bar, active ? ActiveCaptionColour() : InactiveCaptionColour());
    // The caption's bottom line belongs to it.
    Fill(dc, Box{bar.left, bar.bottom, bar.right, bar.bottom + edge}, FrameColour());
    Box textArea = bar;
    if (HasSystemMenuBox(w)) {
        Box box = SystemMenuBox(w);
        Fill(dc, box, FaceColour());
        Fill(dc, Box{box.right - edge, box.top, box.right, box.bottom}, FrameColour());
        // The box's mark: a raised bar across its middle, a picture that
        // grows pixel for pixel.
        const int k = PictureScale();
        int inside = box.Width() - edge;
        int barWidth = std::max(3, (inside / k) * 2 / 3) * k;
        int left = box.left + (inside - barWidth) / 2;
        int top = box.top + box.Height() / 2 - 2 * k;
        Fill(dc, Box{left + k, top + k, left + barWidth + k, top + 4 * k}, ShadowColour());
        Fill(dc, Box{left, top, left + barWidth, top + 3 * k}, HighlightColour());
        Ring(dc, Box{left, top, left + barWidth, top + 3 * k}, HighlightColour(), FrameColour(), k);
        textArea.left = box.right;
    }
    if (w->text.empty() || textArea.Empty()) return;
    SystemFont font;
    HDC textDc = MakeFrameDC(w, &textArea);
    if (!textDc) return;
    SelectObject(textDc, font.Get());
    SetBkMode(textDc, TRANSPARENT);
    SetTextColor(textDc, active ? ActiveCaptionTextColour() : InactiveCaptionTextColour());
    int n = int(w->text.size());
    DWORD extent = GetTextExtent(textDc, w->text.c_str(), n);
    int x = textArea.left + std::max(0, (textArea.Width() - int(LOWORD(extent))) / 2);
    int y = textArea.top + (textArea.Height() - int(HIWORD(extent))) / 2;
    TextOut(textDc, x, y, w->text.c_str(), n);
    ReleaseDC(w->self, textDc);
}

void PaintFrame(Window* w) {
    if (!HasFrame(w) || !w->backing || !w->presentsFrame) return;
    HDC dc = MakeFrameDC(w);
    if (!dc) return;
    Box whole = SizeBox(w->rect.Width(), w->rect.Height());
    if (DialogFrame(w->style, w->exStyle)) {
        // Two rings one edge thick each, the face colour for the rest.
        int f = FrameWidth(w->style, w->exStyle);
        int edge = Scaled(1);
        Ring(dc, whole, FaceColour(), FrameColour(), edge);
        Ring(dc, Inset(whole, edge), HighlightColour(), ShadowColour(), edge);
        for (int i = 2 * edge; i < f; ++i) Ring(dc, Inset(whole, i), FaceColour(), FaceColour());
    } else {
        int f = FrameWidth(w->style, w->exStyle);
        for (int i = 0; i < f; ++i) Ring(dc, Inset(whole, i), FrameColour(), FrameColour());
    }
    if (HasCaption(w)) PaintCaption(w, dc);
    ReleaseDC(w->self, dc);
}

void RedrawFrame(Window* w) {
    if (HasFrame(w) && (w->style & WS_VISIBLE)) SendMessage(w->self, WM_NCPAINT, 1, 0);
}

LRESULT HitTest(Window* w, int screenX, int screenY) {
    Box r = ScreenRectOf(w);
    if (!r.Contains(screenX, screenY)) return HTNOWHERE;
    int x = screenX - r.left, y = screenY - r.top;
    if (w->client.Contains(x, y)) return HTCLIENT;
    if (HasCaption(w)) {
        if (HasSystemMenuBox(w) && SystemMenuBox(w).Contains(x, y)) return HTSYSMENU;
        Box bar = CaptionBar(w);
        bar.bottom += Scaled(1);
        if (bar.Contains(x, y)) return HTCAPTION;
    }
    return HTBORDER;
}

int DisplayDpi() {
    const State& s = Layer();
    int dpi = (s.backend && s.backend->display_dpi) ? s.backend->display_dpi() : 0;
    return dpi > 0 ? dpi : 96;
}

}  // namespace user::detail
