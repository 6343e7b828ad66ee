#pragma once
// The run time's exceptions: one base with a wide message, and the I/O exception
// that carries the operating system's error code.

#include <cstdint>
#include <exception>
#include <string>

namespace plat {

class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    // Lines that say where the failure happened (the file, how far a run got), shown
    // below the message. Whoever knows that adds it on the way out.
    const std::wstring& Details() const noexcept { return details_; }
    void AddDetail(const std::wstring& line) { details_ += (details_.empty() ? L"" : L"\n") + line; }

private:
    std::wstring message_;
    std::string utf8_;
    std::wstring details_;
};

class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    // A failure of a call on `file` (a path, or a stream's name such as
    // "«стандартный вывод»"): the failure is shown with a line saying what the code
    // means for that file.
    EInOutError(int code, const std::wstring& file);
    int ErrorCode;

    // What the code means for the file the failing call was about, in Russian, with the
    // file's name: "Файл открыт другой программой: a.txt."; "" when nothing is known.
    const std::wstring& Cause() const noexcept { return cause_; }
    // Names the file the failure was about, unless one has been named already; its cause
    // is what `meaning` (by default the error code itself) means for it.
    void About(const std::wstring& file);
    void About(const std::wstring& file, int meaning);

private:
    std::wstring cause_;
    bool named_ = false;
};

// The line that says what failure `code` means for `file`, whose attributes are
// `attributes` (INVALID_FILE_ATTRIBUTES where it is not there or is no file on a disk);
// "" for a code that says nothing more than its message. A file is named by its own
// name, a folder by its full path.
std::wstring CauseLine(int code, const std::wstring& file, std::uint32_t attributes);

// "File not found" for 2, ..., "I/O error 32" for anything without a text of its own.
std::wstring IoErrorMessage(int code);

// The text a failure is shown with (the error box, a console): the message, with a full
// stop added when the message is not empty and its last character comes after "." in
// character order.
std::wstring FailureText(const std::wstring& message);
// The message of any exception as a wide text.
std::wstring ExceptionMessage(const std::exception& e);
// All that is shown of `e`: the message with its full stop, then the cause of an
// EInOutError, then its details, each on a line of its own.
std::wstring FailureText(const std::exception& e);

// GetLastError(), or `fallback` where a call failed without setting a code.
unsigned long LastErrorOr(unsigned long fallback);

// Raises EInOutError with LastErrorOr(fallback).
[[noreturn]] void RaiseLastIoError(int fallback = 0);
// The same for a call on `file`.
[[noreturn]] void RaiseLastIoErrorOn(const std::wstring& file, int fallback = 0);

}  // namespace plat
