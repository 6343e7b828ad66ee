#include "platform/win/Edit.h"

namespace plat {

Edit::Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength)
    : Control(parent, L"EDIT", text, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, left, top, width, height) {
    SendMessageW(hwnd_, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength), 0);
}

}  // namespace plat
