/*
 * Turns failed system calls into exceptions and exceptions into text for the user. A raise helper
 * reads the thread's last error, the EInOutError constructor picks a short message for that code,
 * and About adds a cause line worked out from the file's name and present attributes. FailureText
 * later joins message, cause and details. The last error must be read before any other system
 * call, since About itself makes one that can overwrite it.
 */
#include "platform/io/IoError.h"

#include <windows.h>

#include "platform/io/LongPath.h"
#include "platform/io/Names.h"

namespace plat {

namespace {
// For what(): never raises, since an exception is being made.
std::string Utf8Quietly(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    // Empty text ends here too: the call refuses a length of 0 and returns 0.
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}
// The same the other way, for what() of an exception not of ours.
std::wstring FromUtf8Quietly(const char* text) {
    // With length -1 the count includes the terminating zero: "abc" gives 4, so the string is made
    // 3 long and an empty text gives 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return {};
    std::wstring out(static_cast<std::size_t>(n - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}
}  // namespace

// The UTF-8 copy is made from the member, as the parameter has been moved from by then; message_
// must therefore stay declared before utf8_.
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

// Delegating first means ErrorCode is already set when About reads it.
EInOutError::EInOutError(int code, const std::wstring& file) : EInOutError(code) { About(file); }

void EInOutError::About(const std::wstring& file) { About(file, ErrorCode); }

// The first file named wins, even if its code yields no cause line; an empty name leaves the place
// open for a later call. `meaning` chooses the cause only, ErrorCode stays.
void EInOutError::About(const std::wstring& file, int meaning) {
    if (named_ || file.empty()) return;
    named_ = true;
    // As the file is now, while the failure is fresh: read-only, a folder, not there.
    cause_ = CauseLine(meaning, file, GetFileAttributesW(SystemName(file).c_str()));
}

std::wstring CauseLine(int code, const std::wstring& file, std::uint32_t attributes) {
    // The invalid value has every bit set, so without this test a missing file would pass for a
    // read-only folder.
    const bool there = attributes != INVALID_FILE_ATTRIBUTES;
    const bool folder = there && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring plain = Plain(file);
    // A file by its own name (its full path is on a line of the failure's details), a
    // folder by its path; the folder a new name was to be made in, without its separator.
    const std::wstring name = folder ? plain : ExtractFileName(plain);
    std::wstring parent = ExtractFilePath(plain);
    // A drive root such as "C:\" is 3 long and keeps its separator.
    if (parent.size() > 3 && parent.back() == L'\\') parent.pop_back();
    switch (code) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return L"Файл открыт другой программой: " + name + L".";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return L"На диске нет места.";
        case ERROR_WRITE_PROTECT: return L"Диск защищён от записи.";
        case ERROR_ACCESS_DENIED:
            if (folder) return L"Запись в папку запрещена: " + name + L".";
            if (there && (attributes & FILE_ATTRIBUTE_READONLY)) return L"Файл только для чтения: " + name + L".";
            // Past this line the name does not exist, so the refusal concerns the folder it was to
            // be made in.
            if (there || parent.empty()) return L"Нет доступа к файлу: " + name + L".";
            return L"Запись в папку запрещена: " + parent + L".";
        case ERROR_FILE_NOT_FOUND: return L"Файл не найден: " + name + L".";
        case ERROR_PATH_NOT_FOUND: return L"Папка не найдена: " + (parent.empty() ? name : parent) + L".";
        case ERROR_NOT_READY: return L"Диск не готов: " + name + L".";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED: return L"Канал закрыт с другой стороны: " + name + L".";
        default: return {};
    }
}

unsigned long LastErrorOr(unsigned long fallback) {
    const DWORD code = GetLastError();
    return code != 0 ? code : fallback;
}

void RaiseLastIoError(int fallback) { throw EInOutError(static_cast<int>(LastErrorOr(static_cast<DWORD>(fallback)))); }

void RaiseLastIoErrorOn(const std::wstring& file, int fallback) {
    throw EInOutError(static_cast<int>(LastErrorOr(static_cast<DWORD>(fallback))), file);
}

// Letters and digits sort above ".", so "Disk full" becomes "Disk full."; a closing "." or "!"
// stays as it is.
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
    if (auto* io = dynamic_cast<const EInOutError*>(&e); io && !io->Cause().empty()) text += L"\n" + io->Cause();
    if (auto* ours = dynamic_cast<const Exception*>(&e); ours && !ours->Details().empty())
        text += L"\n" + ours->Details();
    return text;
}

}  // namespace plat
