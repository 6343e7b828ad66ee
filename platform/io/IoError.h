#pragma once
// The run time's exceptions: one base with a wide message, and the I/O exception
// that carries the operating system's error code.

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
    int ErrorCode;
};

// "File not found" for 2, ..., "I/O error 32" for anything without a text of its own.
std::wstring IoErrorMessage(int code);

// The text a failure is shown with (the error box, a console): the message, with a full
// stop added when the message is not empty and its last character comes after "." in
// character order.
std::wstring FailureText(const std::wstring& message);
// The message of any exception as a wide text.
std::wstring ExceptionMessage(const std::exception& e);
// All that is shown of `e`: the message with its full stop, then its details.
std::wstring FailureText(const std::exception& e);

// GetLastError(), or `fallback` where a call failed without setting a code.
unsigned long LastErrorOr(unsigned long fallback);

// Raises EInOutError with LastErrorOr(fallback).
[[noreturn]] void RaiseLastIoError(int fallback = 0);

}  // namespace plat
