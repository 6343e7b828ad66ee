#pragma once
// A line of text that the program sets; a path too long for it is shortened in the
// middle, as Windows' own progress windows show one.

#include <string>

#include "platform/win/Control.h"

namespace plat {

class Label : public Control {
public:
    Label(Container& parent, const std::wstring& text, int left, int top, int width, int height);
};

}  // namespace plat
