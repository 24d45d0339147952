// The standard controls' seam for the rest of the window layer: their
// registration, the clipboard they cut and paste through, the pictures of
// icons, and the drawing helpers the controls share (colours asked of the
// parent, 3-D edges, the focus rectangle, greyed text).  Only platform/user
// includes it; the application sees the controls through platform.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace user::detail {

// Registers "BUTTON", "STATIC", "EDIT", "COMBOBOX" and the drop-down
// list's pop-up class as system classes: the application cannot
// unregister them, and they last as long as the layer.  Called once by
// the layer's start, after the desktop window exists.
void RegisterControlClasses();
// The class name of the drop-down list's pop-up window.
inline constexpr const char* kComboListClass = "#ComboLBox";

// --- clipboard ------------------------------------------------------------
// The desktop's clipboard text (Windows-1252).  Kept in this process until
// the backend offers the display's clipboard.  Nothing when there is no
// text to be had: none was copied, another program's cannot be delivered
// (too long, of another kind, no answer), or it was taken from us.
void SetClipboardText(const std::string& text);
std::optional<std::string> GetClipboardText();

// --- icons ----------------------------------------------------------------
// The 32 x 32 picture of an icon, rows top down, 0xAARRGGBB with alpha 0
// (transparent) or 255; false for a handle that names no picture (the
// module's icon when the module has none).  For native window icons.
bool IconPixels(HICON icon, uint32_t pixels[32 * 32]);

// --- the display's resolution -----------------------------------------------
// What the layer draws is laid out for a 96-dpi screen and follows the
// display's resolution, as the dialogs' text does.  Pictures (icons, check
// and radio boxes, arrows, marks) grow by the whole factor at or below
// dpi / 96, pixel for pixel, so that they stay crisp; lengths (edges,
// frames, bars, gaps) by dpi / 96 rounded to whole pixels, a length that
// is not zero never under one pixel.
int PictureScale();
int Scaled(int pixelsAt96);

// --- drawing helpers ----------------------------------------------------------
// Fills [left, right) x [top, bottom) with one colour, inside clip when
// given (device context coordinates).
void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour,
               const RECT* clip = nullptr);
inline void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    FillSolid(dc, r.left, r.top, r.right, r.bottom, colour);
}
// A frame `width` pixels wide inside r: topLeft on the top and left sides,
// bottomRight on the bottom and right ones.
void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, int width = 1);
// The dotted rectangle that marks the focus: every other pixel of its
// outline, in the text colour.
void FocusRect(HDC dc, const RECT& r);
// DrawText in the greyed-text colour, for disabled controls.
int DrawGrayText(HDC dc, const char* text, int count, RECT* rect, UINT format);

// The background a control paints on, as its parent answers WM_CTLCOLOR
// (the control's device context and MAKELONG(its handle word, type)).  A
// parent that answers 0 leaves the system colours for that type: the
// button face, or the window colour for edit fields and lists.  The text
// and background colours of the device context are set either way.
class ControlColours {
public:
    ControlColours(HWND control, HDC dc, int type);
    ~ControlColours();
    ControlColours(const ControlColours&) = delete;
    ControlColours& operator=(const ControlColours&) = delete;
    HBRUSH Brush() const { return brush_; }
    void Fill(const RECT& r) const { FillRect(dc_, &r, brush_); }

private:
    HDC dc_;
    HBRUSH brush_ = nullptr;
    bool owned_ = false;
};

// Selects the control's font (its WM_SETFONT font, or the system font) for
// the life of the object.
class FontScope {
public:
    FontScope(HDC dc, HFONT font);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// The system font (the captions' and menus' bold face, a cell of 16 pixels
// at 96 dpi) at the display's resolution: the stock font at 96 dpi, a font
// of its own, deleted with the object, at any other.
class SystemFont {
public:
    SystemFont();
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;
    HGDIOBJ Get() const { return own_ ? static_cast<HGDIOBJ>(own_) : GetStockObject(SYSTEM_FONT); }

private:
    HFONT own_ = nullptr;
};

// The word that names a control in WM_COMMAND and WM_CTLCOLOR.
inline WORD HandleWord(HWND window) { return WORD(reinterpret_cast<uintptr_t>(window)); }
// The controls' default processing: DefWindowProc, except that the system
// keys (Alt+F4, Alt+Space, Alt+letter) are the parent's, so that they close
// or work the window the control is in, never the control itself.
LRESULT DefControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// Tells the parent of a change: WM_COMMAND with the control's id and
// MAKELONG(its handle word, code).
void Notify(HWND control, WORD code);

}  // namespace user::detail

#include <memory>
#include <unordered_map>

namespace user::detail {

// Each control kind keeps its records by window, made at WM_NCCREATE and
// dropped at WM_NCDESTROY; the layer's start clears them all, so that no
// record outlives the windows of an earlier run.
template <typename T>
class ControlRecords {
public:
    T* Get(HWND w) {
        auto it = map_.find(w);
        return it == map_.end() ? nullptr : it->second.get();
    }
    T* Make(HWND w) {
        auto& slot = map_[w];
        slot = std::make_unique<T>();
        return slot.get();
    }
    void Drop(HWND w) { map_.erase(w); }
    void Clear() { map_.clear(); }

private:
    std::unordered_map<HWND, std::unique_ptr<T>> map_;
};

// The window procedures of the control classes, each in its own file, and
// the reset of each file's records.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
void ResetButtons();
void ResetStatics();
void ResetEdits();
void ResetCombos();
void ResetComboLists();

}  // namespace user::detail
