#include "platform/win/RadioButton.h"

#include <algorithm>

namespace plat {

RadioButton::RadioButton(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                         bool checked)
    // No tab stop of its own: only the checked button of the group has one (SetChecked).
    : CheckableButton(parent, caption, BS_AUTORADIOBUTTON, left, top, width, height), group_(parent) {
    group_.radios.push_back(this);
    if (checked)
        Check();
    else if (group_.radios.size() == 1)
        SetTabStop(true);  // until one of the group is checked
}

RadioButton::~RadioButton() { std::erase(group_.radios, this); }

void RadioButton::SetTabStop(bool on) {
    const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
    SetWindowLongPtrW(hwnd_, GWL_STYLE, on ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP));
}

// This one checked and the tab stop of the group, the others unchecked.
void RadioButton::Check() {
    for (RadioButton* other : group_.radios) {
        if (other == this) continue;
        other->SetMark(false);
        other->checked_ = false;
        other->SetTabStop(false);
    }
    SetMark(true);
    checked_ = true;
    SetTabStop(true);
}

void RadioButton::SetChecked(bool checked) {
    if (checked_ == checked && Checked() == checked) return;
    if (!checked) {
        SetMark(false);
        checked_ = false;
        return;
    }
    Check();
    if (OnClick) OnClick();
}

// A click, Space, or an arrow key of the dialog manager, which moves the focus to the
// next button of the group and clicks it. The button has checked itself already.
void RadioButton::OnCommand(int code) {
    if (code != BN_CLICKED) return;
    const bool was = checked_;
    Check();
    if (!was && OnClick) OnClick();
}

}  // namespace plat
