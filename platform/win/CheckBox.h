#pragma once
// A check box that checks and unchecks itself when clicked.

#include <string>

#include "platform/win/CheckableButton.h"

namespace plat {

class CheckBox : public CheckableButton {
public:
    CheckBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
             bool checked = false);
    void SetChecked(bool checked) { SetMark(checked); }
    void OnCommand(int code) override;
};

}  // namespace plat
