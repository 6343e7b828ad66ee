#include "platform/win/Application.h"

#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/win/Form.h"
#include "platform/io/IoError.h"

namespace plat {

TApplication Application;

std::wstring ErrorBoxText(const std::wstring& message) {
    if (!message.empty() && message.back() > L'.') return message + L".";
    return message;
}

std::wstring ExceptionMessage(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->Message();
    return FromUtf8(e.what());
}

void TApplication::Initialize() {
    Form::RegisterClass();
    if (!font_) {
        // RUSSIAN_CHARSET makes the font mapper choose a face with Cyrillic glyphs on
        // any locale; the face itself has them only on a Russian one.
        font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    }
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
    terminated_ = true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            break;
        }
        if (PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool TApplication::PreTranslate(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (!root || !Form::FromHandle(root)) return false;
    return IsDialogMessageW(root, &msg) != 0;
}

void TApplication::Terminate() {
    terminated_ = true;
    PostQuitMessage(0);
}

std::wstring TApplication::ExeName() const { return ExecutablePath(); }

void TApplication::ShowException(const std::exception& e) {
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, ErrorBoxText(ExceptionMessage(e)).c_str(), Title.c_str(), MB_OK | MB_ICONERROR);
}

void TApplication::HandleException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        ShowException(ex);
    } catch (...) {
        ShowException(Exception(L"Unknown error"));
    }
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
