#include "platform/io/IoError.h"

#include <windows.h>

namespace plat {

namespace {
// For what(): never raises, since an exception is being made.
std::string Utf8Quietly(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}
// The same the other way, for what() of an exception not of ours.
std::wstring FromUtf8Quietly(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<std::size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}
}  // namespace

Exception::Exception(std::wstring message) : message_(std::move(message)), utf8_(Utf8Quietly(message_)) {}

std::wstring IoErrorMessage(int code) {
    switch (code) {
        case 2: return L"File not found";
        case 3: return L"Invalid filename";
        case 4: return L"Too many open files";
        case 5: return L"File access denied";
        case 100: return L"Read beyond end of file";
        case 101: return L"Disk full";
        case 106: return L"Invalid numeric input";
        default: return L"I/O error " + std::to_wstring(code);
    }
}

EInOutError::EInOutError(int code) : Exception(IoErrorMessage(code)), ErrorCode(code) {}

unsigned long LastErrorOr(unsigned long fallback) {
    const DWORD code = GetLastError();
    return code != 0 ? code : fallback;
}

void RaiseLastIoError(int fallback) { throw EInOutError(static_cast<int>(LastErrorOr(static_cast<DWORD>(fallback)))); }

std::wstring FailureText(const std::wstring& message) {
    if (!message.empty() && message.back() > L'.') return message + L".";
    return message;
}

std::wstring ExceptionMessage(const std::exception& e) {
    if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->Message();
    return FromUtf8Quietly(e.what());
}

std::wstring FailureText(const std::exception& e) {
    std::wstring text = FailureText(ExceptionMessage(e));
    if (auto* ours = dynamic_cast<const Exception*>(&e); ours && !ours->Details().empty())
        text += L"\n" + ours->Details();
    return text;
}

}  // namespace plat
