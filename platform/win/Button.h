/*
 * Declares a push button whose OnClick runs on a user's click or when code calls Click.
 */
#pragma once
// A push button.

#include <functional>
#include <string>

#include "platform/win/Control.h"

namespace plat {

class Button : public Control {
public:
    Button(Container& parent, const std::wstring& caption, int left, int top, int width, int height);
    void Click();
    std::function<void()> OnClick;
    void OnCommand(int code) override;
};

}  // namespace plat
