/*
 * Drives window tests on a single thread: it drains the message queue, posts keys, and reads and
 * answers modal boxes. A modal box blocks the test that opened it, so the watcher works from a
 * thread timer, whose messages the box's own loop dispatches. A tick goes through Tick to Check,
 * which lists the visible dialog boxes, records the first one and posts an answer. The watcher
 * must therefore exist before the box is opened, and its record is read after the opening call
 * returns.
 */
#include "tests/UiHelper.h"

#include <algorithm>

#include "platform/win/Application.h"

namespace test {

namespace {
// A timer callback gets no pointer of its own, so Tick finds the watcher here. Only one may live
// at a time: a second would replace it, and clear the pointer on its way out.
BoxWatcher* g_watcher = nullptr;
}

void UiTest::SetUp() {
    FolderTest::SetUp();
    plat::Application.Initialize();
    plat::Application.Title = L"Varnel 1.0";
}

void UiTest::TearDown() {
    plat::Application.DestroyForms();
    // Handles what the destroyed forms left in the queue before the folder goes and the next test
    // starts.
    Pump();
    FolderTest::TearDown();
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Put back for the loop it is meant for (a modal one the test is inside of).
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Going on would take the quit message just put back, again and again.
            break;
        }
        // A message used up here, such as a dialog key, must not be dispatched as well.
        if (plat::Application.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::wstring WindowText(HWND hwnd) {
    wchar_t buf[1024] = L"";
    GetWindowTextW(hwnd, buf, 1024);
    return buf;
}

std::vector<HWND> VisibleBoxes() {
    std::vector<HWND> boxes;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM lp) CALLBACK -> BOOL {
            wchar_t cls[16] = L"";
            GetClassNameW(hwnd, cls, 16);
            // "#32770" is the window class of the system's dialog boxes. A class name too long for
            // the buffer is cut, and cannot match.
            if (wcscmp(cls, L"#32770") == 0 && IsWindowVisible(hwnd))
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

void PressKey(HWND control, WPARAM key) {
    // Posted rather than sent, so that the keys pass through Pump and its PreTranslate. A sent
    // message would go straight to the control.
    PostMessageW(control, WM_KEYDOWN, key, 1);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
    Pump();
}

BoxWatcher::BoxWatcher(Answer answer) : answer_(answer) {
    g_watcher = this;
    // A timer without a window gets an id from the system, which KillTimer needs later.
    timer_ = SetTimer(nullptr, 0, 20, Tick);
}

BoxWatcher::~BoxWatcher() {
    KillTimer(nullptr, timer_);
    g_watcher = nullptr;
}

void CALLBACK BoxWatcher::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_watcher) g_watcher->Check();
}

void BoxWatcher::Check() {
    for (HWND box : VisibleBoxes()) {
        if (std::find(answered_.begin(), answered_.end(), box) != answered_.end()) continue;
        // Noted before anything else is done, so that a tick arriving while onFirst handles
        // messages does not answer this box twice.
        answered_.push_back(box);
        const bool first = boxes++ == 0;
        if (first) {
            seen.shown = true;
            seen.caption = WindowText(box);
            GetWindowRect(box, &seen.frame);
            seen.owner = GetWindow(box, GW_OWNER);
            seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
            // At this point the caption, frame and owner are filled in, but the buttons and texts
            // are not.
            if (onFirst) onFirst();
            LRESULT def = SendMessageW(box, DM_GETDEFID, 0, 0);
            if (HIWORD(def) == DC_HASDEFID) seen.defaultId = LOWORD(def);
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                wchar_t cls[16] = L"";
                GetClassNameW(c, cls, 16);
                const LONG style = GetWindowLongW(c, GWL_STYLE);
                if (_wcsicmp(cls, L"Button") == 0) {
                    seen.buttons.push_back(WindowText(c));
                    RECT r;
                    GetWindowRect(c, &r);
                    seen.buttonSizes.push_back({r.right - r.left, r.bottom - r.top});
                } else if (_wcsicmp(cls, L"Static") == 0) {
                    // The type of a static control is a number in the low bits of its style, not a
                    // flag, so it is masked and compared.
                    if ((style & SS_TYPEMASK) == SS_ICON) {
                        seen.hasIcon = seen.hasIcon || SendMessageW(c, STM_GETICON, 0, 0) != 0;
                    } else if (!WindowText(c).empty()) {
                        seen.texts.push_back(WindowText(c));
                        LOGFONTW lf{};
                        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)), sizeof lf, &lf);
                        seen.textFontHeight = lf.lfHeight;
                        seen.textFontFace = lf.lfFaceName;
                    }
                }
            }
        }
        HWND focus = GetFocus();
        // With the focus outside the box, the keys go to the box itself.
        if (!focus || !IsChild(box, focus)) focus = box;
        switch (first ? answer_ : Answer::Enter) {
            // A whole press: a box answers at the key's release.
            case Answer::Enter:
                PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
                PostMessageW(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
                break;
            case Answer::Escape:
                PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 1);
                PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                break;
            case Answer::CloseButton: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case Answer::ClickFirst:
            case Answer::ClickSecond: {
                const int which = answer_ == Answer::ClickFirst ? 1 : 2;
                HWND button = nullptr;
                int n = 0;
                for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    wchar_t cls[16] = L"";
                    GetClassNameW(c, cls, 16);
                    // The count goes up only for buttons, so other controls between them do not
                    // matter.
                    if (_wcsicmp(cls, L"Button") == 0 && ++n == which) button = c;
                }
                // Posted, so the tick returns before the box begins to close.
                if (button) PostMessageW(button, BM_CLICK, 0, 0);
                break;
            }
        }
    }
}

}  // namespace test
