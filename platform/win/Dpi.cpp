/*
 * Finds display scales, and sizes and icons at a given scale, with newer system functions where
 * Windows has them and older ones elsewhere. Function-local statics keep the looked-up pointers,
 * and a null pointer means the function is missing. DpiOf and SystemMetricAt fall back on
 * SystemDpi, and ProgramIconAt gets its size from SystemMetricAt.
 */
#include "platform/win/Dpi.h"

namespace plat {

namespace {

// Functions of newer Windows than the oldest the program runs on, looked up once.
template <typename F>
F User32(const char* name) {
    // Nothing checks F against the real function, so its parameters and WINAPI must match exactly.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

UINT DpiOf(HWND hwnd) {
    static const auto getDpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (getDpiForWindow && hwnd) {
        const UINT dpi = getDpiForWindow(hwnd);
        // 0 is the answer for an invalid window.
        if (dpi != 0) return dpi;
    }
    return SystemDpi();
}

UINT SystemDpi() {
    static const auto getDpiForSystem = User32<UINT(WINAPI*)()>("GetDpiForSystem");
    if (getDpiForSystem) return getDpiForSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

void AdjustWindowRectForDpi(RECT& r, DWORD style, bool menu, DWORD exStyle, UINT dpi) {
    static const auto adjust = User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
    if (adjust && adjust(&r, style, menu, exStyle, dpi)) return;
    // This fallback ignores `dpi`.
    AdjustWindowRectEx(&r, style, menu, exStyle);
}

int SystemMetricAt(int index, UINT dpi) {
    static const auto forDpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    // GetSystemMetrics answers at the system's scale, so that is divided out: 20 at 120 becomes 24
    // at 144.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

HICON ProgramIconAt(bool small, UINT dpi) {
    const int size = SystemMetricAt(small ? SM_CXSMICON : SM_CXICON, dpi);
    const HINSTANCE self = GetModuleHandleW(nullptr);
    // Scaled down from a larger image where the file has none of that size (Vista and
    // later), which is sharper than LoadImage's scaling up.
    using ScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
    static const auto scaleDown = reinterpret_cast<ScaleDown>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
    HICON icon = nullptr;
    if (scaleDown && SUCCEEDED(scaleDown(self, MAKEINTRESOURCEW(1), size, size, &icon)) && icon) return icon;
    // Without LR_SHARED this icon too is the caller's to destroy; it is null if loading fails.
    icon = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    return icon;
}

}  // namespace plat
