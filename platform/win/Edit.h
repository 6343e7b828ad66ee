#pragma once
// A one-line edit box that takes at most `maxLength` characters.

#include <string>

#include "platform/win/Control.h"

namespace plat {

class Edit : public Control {
public:
    Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength);
};

}  // namespace plat
