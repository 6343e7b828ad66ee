#pragma once
// A list box of texts that its control reads and fills whole: the base of the
// directory list and the file list, which share the refill and the restore.

#include <string>
#include <vector>

#include "platform/win/Control.h"

namespace plat {

class ListBox : public Control {
public:
    int Count() const;
    // The text of entry `index`; "" outside the list.
    std::wstring ItemText(int index) const;
    int TopIndex() const;

protected:
    ListBox(Container& parent, DWORD style, int left, int top, int width, int height);

    // Replaces every entry with `texts`, with drawing off until EndRefill: no flicker.
    void Refill(const std::vector<std::wstring>& texts);
    // Puts back the caret, the Shift anchor and the top line (each where it is >= 0),
    // then draws again. Selecting moves the caret and the anchor, so this comes after.
    void EndRefill(int caret = -1, int anchor = -1, int top = -1);
    void OnRescale(unsigned dpi) override;
};

}  // namespace plat
