#pragma once
// A progress bar from 0 to Range() (the common controls' own).

#include "platform/win/Control.h"

namespace plat {

class ProgressBar : public Control {
public:
    ProgressBar(Container& parent, int left, int top, int width, int height);
    static constexpr int Range() { return 1000; }
    void SetPosition(int position);
    int Position() const;
};

}  // namespace plat
