#pragma once
// What every window of the program shares and what the windows layer needs of the
// application without knowing it: the form font, the title of the boxes, and the
// error box that reports an exception escaping an event handler.

#include <windows.h>

#include <exception>
#include <string>

namespace plat {

// The face of the form font: the designed raster "MS Sans Serif" where it serves exactly
// (96 pixels per inch on a system whose ANSI code page is 1251, Cyrillic), its
// TrueType twin "Microsoft Sans Serif" (the same design, Cyrillic on every Windows,
// any height) everywhere else: a raster face has a few sizes only, and outside
// Russian Windows no Cyrillic, and takes no part in font fallback.
const wchar_t* UiFontFace(unsigned dpi, unsigned ansiCodePage);

// The form font: UiFontFace at height -11 (8 points at 96 pixels per inch) scaled to
// `dpi`, with the Russian character set. Made on first use for each scale and owned
// here for the life of the process.
HFONT UiFont(unsigned dpi = 96);

// The caption of the error box and of the simple message box: the application title.
std::wstring& UiTitle();

// The error box: caption UiTitle(), error icon, one OK button, FailureText(e); owned by
// `owner`, the window that raised it, which is disabled while the box is shown.
void ShowException(const std::exception& e, HWND owner);

// How many of the program's boxes (the error box, the confirmation and the message box)
// are open on this thread now: each one keeps its owner disabled until it is answered.
int OpenBoxes();
// Counts a box as open while it lives.
class OpenBox {
public:
    OpenBox();
    ~OpenBox();
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

// Called at every window-procedure boundary for what escaped a handler of `window`'s:
// the error box shows it, owned by the window's form, and the program goes on.
void HandleException(std::exception_ptr e, HWND window);

}  // namespace plat
