#include "platform/win/Application.h"

#include <commctrl.h>
#include <objbase.h>

#include "platform/win/Control.h"

namespace plat {

TApplication Application;

void TApplication::Initialize() {
    // The common controls' classes (the progress bar and the report list among them),
    // and COM for the taskbar button's progress.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    static const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (void)com;
    Form::RegisterClass();
}

void TApplication::Run() {
    if (mainForm_) mainForm_->Show();
    MSG msg;
    // Until WM_QUIT, which Terminate posts: taking it off the queue here keeps it from
    // ending some later modal loop instead.
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        if (PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    DestroyForms();
    terminated_ = true;
}

bool TApplication::PreTranslate(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    Form* form = root ? Form::FromHandle(root) : nullptr;
    if (!form) return false;
    if (form->TakeEnter(msg)) return true;
    if (msg.message == WM_KEYDOWN)
        if (Control* c = form->ChildOf(msg.hwnd); c && c->OnKeyDown(msg)) return true;
    return IsDialogMessageW(root, &msg) != 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::DestroyForms() {
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) it->reset();
    forms_.clear();
    mainForm_ = nullptr;
    // The main form's end asked the loop to stop: that request is spent here.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    terminated_ = false;
}

}  // namespace plat
