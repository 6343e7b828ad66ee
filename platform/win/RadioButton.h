#pragma once
// A radio button. The radio buttons of one container are one group: checking one
// unchecks the others, the arrow keys move and choose within the group, and the
// checked one is the group's tab stop, so that Tab enters the group there.

#include <string>

#include "platform/win/CheckableButton.h"

namespace plat {

class RadioButton : public CheckableButton {
public:
    RadioButton(Container& parent, const std::wstring& caption, int left, int top, int width, int height,
                bool checked = false);
    ~RadioButton() override;
    // Checking unchecks the other radio buttons of the container and raises OnClick.
    void SetChecked(bool checked);
    void OnCommand(int code) override;

private:
    void Check();
    void SetTabStop(bool on);

    Container& group_;
    bool checked_ = false;
};

}  // namespace plat
