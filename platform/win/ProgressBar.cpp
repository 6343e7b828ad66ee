/*
 * Drives the common controls' progress bar, which itself holds the position. The constructor sets
 * the range, so half done is position 500 of 1000.
 */
#include "platform/win/ProgressBar.h"

#include <commctrl.h>

namespace plat {

ProgressBar::ProgressBar(Container& parent, int left, int top, int width, int height)
    : Control(parent, PROGRESS_CLASSW, L"", 0, 0, left, top, width, height) {
    SendMessageW(hwnd_, PBM_SETRANGE32, 0, Range());
}

void ProgressBar::SetPosition(int position) { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0); }

int ProgressBar::Position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }

}  // namespace plat
