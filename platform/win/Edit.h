#pragma once
// A one-line edit box that takes at most `maxLength` characters.

#include <functional>
#include <string>

#include "platform/win/Control.h"

namespace plat {

class Edit : public Control {
public:
    Edit(Container& parent, const std::wstring& text, int left, int top, int width, int height, int maxLength);

    // Characters the box takes neither typed nor pasted: it keeps its text and shows
    // a balloon tip with `tipTitle` and `tipText`, as Windows' own name boxes do. A
    // paste that holds one of them is refused whole.
    void RefuseCharacters(std::function<bool(wchar_t)> refused, std::wstring tipTitle, std::wstring tipText);
    // The tip, for a text that came in some other way (an input method's, say).
    void ShowRefusal();

private:
    static LRESULT CALLBACK FilterProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    // Whether what the clipboard holds may be pasted; shows the tip when not.
    bool PasteAllowed();

    std::function<bool(wchar_t)> refused_;
    std::wstring tipTitle_, tipText_;
};

}  // namespace plat
