/*
 * Keeps the check mark in the button window itself, reading and setting it by messages.
 */
#include "platform/win/CheckableButton.h"

namespace plat {

CheckableButton::CheckableButton(Container& parent, const std::wstring& caption, DWORD style, int left, int top,
                                 int width, int height)
    : Control(parent, L"BUTTON", caption, style, 0, left, top, width, height) {}

bool CheckableButton::Checked() const { return SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// BM_SETCHECK sends no BN_CLICKED, so a mark set here does not run OnClick.
void CheckableButton::SetMark(bool checked) {
    SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace plat
