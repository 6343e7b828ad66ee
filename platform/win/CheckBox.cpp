/*
 * Builds an auto check box in its first state and forwards clicks.
 */
#include "platform/win/CheckBox.h"

namespace plat {

CheckBox::CheckBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                   bool checked)
    : CheckableButton(parent, caption, BS_AUTOCHECKBOX | WS_TABSTOP, left, top, width, height) {
    SetChecked(checked);
}

// The box has toggled before BN_CLICKED arrives, so OnClick sees the new state in Checked.
void CheckBox::OnCommand(int code) {
    if (code == BN_CLICKED && OnClick) OnClick();
}

}  // namespace plat
