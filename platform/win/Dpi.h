#pragma once
// Display scale. Windows are designed at 96 pixels per inch and made, and made again
// on a move to a monitor of another scale, at the screen's: every designed figure is
// multiplied by dpi / 96, rounded as MulDiv does.

#include <windows.h>

namespace plat {

inline constexpr UINT kDesignDpi = 96;

inline int Scale(int designed, UINT dpi) { return MulDiv(designed, static_cast<int>(dpi), kDesignDpi); }

// The scale of the monitor a window is on (Windows 10 1607 and later), else the system's.
UINT DpiOf(HWND hwnd);
// The system's scale: what a window gets before it is placed on a monitor.
UINT SystemDpi();

// AdjustWindowRectEx at `dpi` (the frame and menu bar of that scale where the system
// can tell them).
void AdjustWindowRectForDpi(RECT& r, DWORD style, bool menu, DWORD exStyle, UINT dpi);

// A system metric at `dpi` (Windows 10 1607 and later), else the system's scaled.
int SystemMetricAt(int index, UINT dpi);

// The program's icon (resource 1) for the small (title bar, 16 at 96 pixels per inch)
// or the large (Alt+Tab, 32) place at `dpi`, drawn at that size from the icon file's
// nearest image; the caller owns it.
HICON ProgramIconAt(bool small, UINT dpi);

}  // namespace plat
