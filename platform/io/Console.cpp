#include "platform/io/Console.h"

#include <mutex>
#include <stdexcept>

#include "platform/io/Encoding.h"
#include "platform/io/IoError.h"

namespace plat {

HANDLE StdHandle(StdStream stream) {
    switch (stream) {
        case StdStream::Input: return GetStdHandle(STD_INPUT_HANDLE);
        case StdStream::Output: return GetStdHandle(STD_OUTPUT_HANDLE);
        case StdStream::Error: return GetStdHandle(STD_ERROR_HANDLE);
    }
    return nullptr;
}

namespace {

bool Missing(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }

// WriteConsoleW takes a limited buffer (older systems refuse more than about 64 KiB
// at once): pieces of this many units, never splitting a surrogate pair.
constexpr std::size_t kConsolePiece = 8192;

bool WriteConsoleAll(HANDLE h, std::wstring_view text) {
    while (!text.empty()) {
        std::size_t n = text.size() < kConsolePiece ? text.size() : kConsolePiece;
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        DWORD put = 0;
        if (!WriteConsoleW(h, text.data(), static_cast<DWORD>(n), &put, nullptr) || put == 0) return false;
        text.remove_prefix(put);
    }
    return true;
}

bool WriteFileAll(HANDLE h, std::string_view bytes) {
    constexpr std::size_t kPiece = 1 << 20;
    while (!bytes.empty()) {
        const DWORD n = static_cast<DWORD>(bytes.size() < kPiece ? bytes.size() : kPiece);
        DWORD put = 0;
        if (!WriteFile(h, bytes.data(), n, &put, nullptr) || put == 0) return false;
        bytes.remove_prefix(put);
    }
    return true;
}

// Columns of the console's screen buffer, where its lines wrap; 80 when it cannot say.
std::size_t ConsoleWidth(HANDLE h) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(h, &info) && info.dwSize.X > 0) return static_cast<std::size_t>(info.dwSize.X);
    return 80;
}

}  // namespace

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return !Missing(h) && GetConsoleMode(h, &mode) != 0;
}

ConsoleWriter::ConsoleWriter(HANDLE h) : h_(h), console_(plat::IsConsole(h)) {}

bool ConsoleWriter::Write(std::wstring_view text) const {
    if (Missing(h_)) return false;
    if (console_) return WriteConsoleAll(h_, text);
    std::wstring lines;
    lines.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) lines += L'\r';
        lines += text[i];
    }
    try {
        return WriteFileAll(h_, ToUtf8(lines));
    } catch (const std::exception&) {
        return false;  // the conversion itself was refused
    }
}

ProgressLine::ProgressLine(HANDLE h) : h_(h), active_(IsConsole(h)) {}

void ProgressLine::Show(std::wstring_view text) {
    if (!active_) return;
    const std::size_t room = ConsoleWidth(h_) - 1;
    if (text.size() > room) {
        std::size_t n = room;
        if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        text = text.substr(0, n);
    }
    if (text == shown_) return;
    std::wstring line = L"\r";
    line += text;
    if (shown_.size() > text.size()) line.append(shown_.size() - text.size(), L' ');
    if (WriteConsoleAll(h_, line)) shown_.assign(text);
}

void ProgressLine::Clear() {
    if (!active_ || shown_.empty()) return;
    std::wstring blank = L"\r";
    blank.append(shown_.size(), L' ');
    blank += L'\r';
    WriteConsoleAll(h_, blank);
    shown_.clear();
}

namespace {

// The flag of the living StopOnCtrlC. The handler runs on a thread the system makes
// for it, so the flag is set under the lock that its owner takes to go.
std::mutex stopLock;
std::atomic<bool>* stopFlag = nullptr;

BOOL CALLBACK OnConsoleCtrl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    std::lock_guard<std::mutex> hold(stopLock);
    if (!stopFlag) return FALSE;
    stopFlag->store(true);
    stopFlag->notify_all();
    return TRUE;  // handled: the process goes on, and the work stops by itself
}

}  // namespace

StopOnCtrlC::StopOnCtrlC(std::atomic<bool>& stop) {
    {
        std::lock_guard<std::mutex> hold(stopLock);
        if (stopFlag) throw std::logic_error("StopOnCtrlC: one at a time");
        stopFlag = &stop;
    }
    SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
}

StopOnCtrlC::~StopOnCtrlC() {
    SetConsoleCtrlHandler(OnConsoleCtrl, FALSE);
    std::lock_guard<std::mutex> hold(stopLock);
    stopFlag = nullptr;
}

}  // namespace plat
