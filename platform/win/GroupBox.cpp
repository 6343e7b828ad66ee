/*
 * Makes a captioned frame whose origin adds its parent's: left 10 inside origin 20 gives 30.
 */
#include "platform/win/GroupBox.h"

namespace plat {

GroupBox::GroupBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height)
    : Control(parent, L"BUTTON", caption, BS_GROUPBOX, 0, left, top, width, height),
      origin_{parent.Origin().x + left, parent.Origin().y + top} {}

}  // namespace plat
