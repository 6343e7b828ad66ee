#pragma once
// What check boxes and radio buttons share: a check mark and a click handler.

#include <functional>
#include <string>

#include "platform/win/Control.h"

namespace plat {

class CheckableButton : public Control {
public:
    bool Checked() const;
    std::function<void()> OnClick;

protected:
    CheckableButton(Container& parent, const std::wstring& caption, DWORD style, int left, int top, int width,
                    int height);
    void SetMark(bool checked);
};

}  // namespace plat
