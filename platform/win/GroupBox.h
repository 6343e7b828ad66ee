#pragma once
// A frame with a caption. As a container, its controls are placed relative to it;
// they are children of the host window all the same.

#include <string>

#include "platform/win/Control.h"

namespace plat {

class GroupBox : public Control, public Container {
public:
    GroupBox(Container& parent, const std::wstring& caption, int left, int top, int width, int height);
    bool IsFrame() const override { return true; }
    ControlHost& Host() override { return host_; }
    POINT Origin() const override { return origin_; }

private:
    POINT origin_;
};

}  // namespace plat
