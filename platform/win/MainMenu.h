#pragma once
// A form's menu bar: top items, each with a drop-down of commands.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/GdiObject.h"

namespace plat {

class MainMenu {
public:
    MainMenu();

    HMENU Handle() const { return menu_ ? menu_.get() : taken_; }
    // A top item; returns its index for AddItem.
    int AddTop(const std::wstring& caption);
    // An item under top item `top`; returns its command id.
    UINT AddItem(int top, const std::wstring& caption, std::function<void()> onClick);
    // Runs the handler of command `id`; false when the id is not one of ours.
    bool Dispatch(UINT id);
    // A window takes the menu, and destroys it with itself.
    HMENU Give();

private:
    UniqueMenu menu_;  // until a window takes it
    HMENU taken_ = nullptr;
    std::vector<HMENU> tops_;  // owned by menu_
    std::vector<std::function<void()>> handlers_;
};

}  // namespace plat
