/*
 * Wraps a standard push button; a BN_CLICKED notification and a direct Click both run OnClick, if
 * set.
 */
#include "platform/win/Button.h"

namespace plat {

Button::Button(Container& parent, const std::wstring& caption, int left, int top, int width, int height)
    : Control(parent, L"BUTTON", caption, BS_PUSHBUTTON | WS_TABSTOP, 0, left, top, width, height) {}

void Button::Click() {
    if (OnClick) OnClick();
}

void Button::OnCommand(int code) {
    if (code == BN_CLICKED) Click();
}

}  // namespace plat
