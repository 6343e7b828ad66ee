/*
 * Builds a menu bar and routes command ids to handlers. Ids count up from kFirstMenuId across all
 * top items, in the order of the AddItem calls, so the third item gets 102 and handlers_[2].
 */
#include "platform/win/MainMenu.h"

namespace plat {

namespace {
constexpr UINT kFirstMenuId = 100;
}

MainMenu::MainMenu() : menu_(CreateMenu()) {}

HMENU MainMenu::Give() {
    // Ownership leaves once; a later call returns the same handle from taken_.
    if (menu_) taken_ = menu_.release();
    return taken_;
}

int MainMenu::AddTop(const std::wstring& caption) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(Handle(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    tops_.push_back(popup);
    return static_cast<int>(tops_.size()) - 1;
}

UINT MainMenu::AddItem(int top, const std::wstring& caption, std::function<void()> onClick) {
    const UINT id = kFirstMenuId + static_cast<UINT>(handlers_.size());
    AppendMenuW(tops_.at(static_cast<std::size_t>(top)), MF_STRING, id, caption.c_str());
    handlers_.push_back(std::move(onClick));
    return id;
}

bool MainMenu::Dispatch(UINT id) {
    if (id < kFirstMenuId || id - kFirstMenuId >= handlers_.size()) return false;
    // An item with an empty handler still counts as ours.
    if (auto& h = handlers_[id - kFirstMenuId]) h();
    return true;
}

}  // namespace plat
