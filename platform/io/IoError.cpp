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

}  // namespace plat
