/*
 * Holds the shared form font and box title, and reports exceptions in an error box.
 * HandleException turns what was caught into a std::exception and finds the top-level owner;
 * ShowException then shows the box and counts it as open meanwhile. Fonts and title are shared by
 * the process, the count is per thread.
 */
#include "platform/win/Ui.h"

#include <map>

#include "platform/io/IoError.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiObject.h"

namespace plat {

const wchar_t* UiFontFace(unsigned dpi, unsigned ansiCodePage) {
    return dpi == kDesignDpi && ansiCodePage == 1251 ? L"MS Sans Serif" : L"Microsoft Sans Serif";
}

HFONT UiFont(unsigned dpi) {
    static std::map<unsigned, UniqueFont> fonts;
    // A new scale gets an empty entry here, filled below; if making the font fails, it stays empty
    // and the next call tries again.
    UniqueFont& font = fonts[dpi];
    // RUSSIAN_CHARSET makes the font mapper choose a face with Cyrillic glyphs on any
    // locale.
    if (!font)
        font.reset(CreateFontW(Scale(-11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               UiFontFace(dpi, GetACP())));
    return font.get();
}

std::wstring& UiTitle() {
    static std::wstring title;
    return title;
}

namespace {
thread_local int g_openBoxes = 0;
}

int OpenBoxes() { return g_openBoxes; }
OpenBox::OpenBox() { ++g_openBoxes; }
OpenBox::~OpenBox() { --g_openBoxes; }

void ShowException(const std::exception& e, HWND owner) {
    // Counted by scope, so the count drops again even if building the text throws.
    const OpenBox open;
    MessageBoxW(owner, FailureText(e).c_str(), UiTitle().c_str(), MB_OK | MB_ICONERROR);
}

void HandleException(std::exception_ptr e, HWND window) {
    // The top-level window: a box owned by a child would leave its form enabled.
    const HWND owner = window ? GetAncestor(window, GA_ROOT) : nullptr;
    try {
        // Rethrown to recover its type; `e` must not be null.
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        ShowException(ex, owner);
    } catch (...) {
        ShowException(Exception(L"Unknown error"), owner);
    }
}

}  // namespace plat
