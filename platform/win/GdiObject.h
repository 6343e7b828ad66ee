#pragma once
// Move-only owners for GDI objects and menus, and a guard that puts back what a
// device context had selected: in the shape of UniqueHandle, so no DeleteObject is
// ever ordered by hand.

#include <windows.h>

#include <utility>

#include "platform/io/UniqueHandle.h"

namespace plat {

template <typename T>
struct GdiObjectTraits {
    static T Invalid() { return nullptr; }
    static bool Close(T h) { return DeleteObject(h) != 0; }
};

// A brush, pen, region, font or bitmap that we made.
template <typename T>
using UniqueGdiObject = UniqueHandle<T, GdiObjectTraits<T>>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniquePen = UniqueGdiObject<HPEN>;
using UniqueRegion = UniqueGdiObject<HRGN>;
using UniqueFont = UniqueGdiObject<HFONT>;

struct MenuTraits {
    static HMENU Invalid() { return nullptr; }
    static bool Close(HMENU h) { return DestroyMenu(h) != 0; }
};
// A menu that no window has taken (a window destroys its own menu).
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;

struct IconTraits {
    static HICON Invalid() { return nullptr; }
    static bool Close(HICON h) { return DestroyIcon(h) != 0; }
};
using UniqueIcon = UniqueHandle<HICON, IconTraits>;

// The device context of a window's client area, released at the end of its scope.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() { ReleaseDC(hwnd_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
};

// Selects `object` into `dc` for the guard's lifetime; the object must outlive it.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(dc_, old_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace plat
