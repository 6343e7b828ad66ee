/*
 * Gives each test a folder of its own to work in, moves raw bytes in and out of files there, and
 * polls for a condition until a deadline. SetUp creates the folder and makes it current, so tests
 * can use bare file names; TearDown goes back and deletes it. Folder names passed around here end
 * in a backslash, because ListFiles and RemoveTree append only "*" or an entry's name.
 * WaitForBytes builds on WaitFor and TryReadBytes, so a file that cannot be opened yet counts as
 * one more round, not an error.
 */
#include "tests/TestFolder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <stdexcept>

#include "platform/io/Encoding.h"

namespace test {

void FolderTest::SetUp() {
    static std::atomic<int> serial{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Wine gives a process id again once it is free: the moment makes the name one that
    // no earlier test had (the session's Recycle Bin remembers where things were).
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The process id separates test programs running at once, the serial separates tests within
    // one program.
    dir_ = std::wstring(temp) + L"vrnl-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++serial) + L"-" + std::to_wstring(now.QuadPart) + L"\\";
    RemoveTree(dir_);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << GetLastError();
    wchar_t cur[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cur);
    // Kept before the switch below, since TearDown needs it to leave the folder.
    previous_ = cur;
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
}

void FolderTest::TearDown() {
    // Leaving comes first: Windows does not remove a directory that is a process's current one.
    SetCurrentDirectoryW(previous_.c_str());
    RemoveTree(dir_);
}

void WriteBytes(const std::wstring& name, const std::string& bytes) {
    // Share mode 0 keeps other openers out until the bytes are written; CREATE_ALWAYS empties a
    // file that already exists.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + Narrow(name) + " (error " + std::to_string(GetLastError()) + ")");
    DWORD put = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
    // A short write counts as a failure too. The comparison uses the full size, so contents too
    // long for the DWORD above also end up here.
    if (!ok || put != bytes.size()) throw std::runtime_error("cannot write " + Narrow(name));
}

bool TryReadBytes(const std::wstring& name, std::string& bytes, unsigned long& error) {
    bytes.clear();
    // Sharing everything: a test that looks must not stand in the way of the program's
    // replace of the file it looks at.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    char buf[65536];
    // Zero bytes read with success is the end of the file, so an empty file gives an empty string
    // and true.
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    error = 0;
    return true;
}

std::string ReadBytes(const std::wstring& name) {
    std::string bytes;
    unsigned long error = 0;
    if (!TryReadBytes(name, bytes, error))
        throw std::runtime_error("cannot open " + Narrow(name) + " (error " + std::to_string(error) + ")");
    return bytes;
}

std::string Printable(const std::string& bytes) {
    constexpr std::size_t kShown = 200;
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        // Unsigned, so that bytes from 0x80 up are not negative and do not pass the `< 0x20` test;
        // UTF-8 text thus goes through unescaped.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    // The count is of the whole contents: 250 bytes give the first 200, the closing quote, then
    // "... (250 bytes)".
    if (bytes.size() > kShown) out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

// True for a folder as well as a file.
bool Exists(const std::wstring& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> ListFiles(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
    // A folder that cannot be searched gives an empty list, the same as one without files.
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // `continue` in a do-while still evaluates the condition, so the search moves on.
            // Without this skip the recursion would go into the folder itself and its parent.
            if (name == L"." || name == L"..") continue;
            // Through "\\?\" (the test folders are full paths): a name ending in a dot
            // can be removed no other way.
            std::wstring path = (dir.starts_with(L"\\\\") ? L"" : L"\\\\?\\") + dir + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The path now starts with two backslashes, so the deeper call does not add the
                // prefix a second time.
                RemoveTree(path + L"\\");
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(h, &fd));
        // The search handle is closed before the removal below, as an open one can keep the folder
        // from going away.
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

std::string Narrow(const std::wstring& s) { return plat::ToUtf8(s); }

::testing::AssertionResult WaitFor(const std::function<bool(std::string& seen)>& done, int timeoutMs,
                                   void (*pump)()) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    std::string seen;
    for (;;) {
        // What the last check saw, not an older one's.
        seen.clear();
        try {
            // The check comes before the deadline test, so it runs at least once even with a
            // timeout of 0, and a condition met during the last pause still succeeds.
            if (done(seen)) return ::testing::AssertionSuccess();
        } catch (const std::exception& e) {
            seen = std::string("the check raised: ") + e.what();
        }
        if (GetTickCount64() > deadline) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << "not reached within " << timeoutMs << " ms";
            if (!seen.empty()) failure << "; last seen: " << seen;
            return failure;
        }
        if (pump) {
            pump();
            // Waits up to 10 ms but wakes early when a message arrives, so the pump handles it
            // without delay.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        } else {
            Sleep(10);
        }
    }
}

::testing::AssertionResult WaitFor(const std::function<bool()>& done, int timeoutMs, void (*pump)()) {
    // The lambda takes a string, so this picks the other overload rather than calling itself.
    // `seen` stays empty unless the check raises.
    return WaitFor([&](std::string&) { return done(); }, timeoutMs, pump);
}

::testing::AssertionResult WaitForBytes(const std::wstring& name, const std::string& expected, int timeoutMs,
                                        void (*pump)()) {
    return WaitFor(
        [&](std::string& seen) {
            std::string bytes;
            unsigned long error = 0;
            if (!TryReadBytes(name, bytes, error)) {
                seen = "opening " + Narrow(name) + " failed with error " + std::to_string(error);
                return false;
            }
            // Set before the comparison, so a mismatch at the deadline has its text ready.
            seen = Narrow(name) + " holds " + Printable(bytes) + ", not " + Printable(expected);
            return bytes == expected;
        },
        timeoutMs, pump);
}

}  // namespace test
