/*
 * Makes a static text in which an ampersand shows as typed, because SS_NOPREFIX is set.
 */
#include "platform/win/Label.h"

namespace plat {

Label::Label(Container& parent, const std::wstring& text, int left, int top, int width, int height)
    : Control(parent, L"STATIC", text, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0, left, top, width, height) {}

}  // namespace plat
