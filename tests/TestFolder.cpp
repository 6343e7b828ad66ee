#include "tests/TestFolder.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/io/Encoding.h"

namespace test {

void FolderTest::SetUp() {
    static std::atomic<int> serial{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"vrnl-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++serial) + L"\\";
    RemoveTree(dir_);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << GetLastError();
    wchar_t cur[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cur);
    previous_ = cur;
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
}

void FolderTest::TearDown() {
    SetCurrentDirectoryW(previous_.c_str());
    RemoveTree(dir_);
}

void WriteBytes(const std::wstring& name, const std::string& bytes) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + Narrow(name));
    DWORD put = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
    if (!ok || put != bytes.size()) throw std::runtime_error("cannot write " + Narrow(name));
}

std::string ReadBytes(const std::wstring& name) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + Narrow(name));
    std::string out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool Exists(const std::wstring& name) { return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> ListFiles(const std::wstring& dir) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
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
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path + L"\\");
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(dir.c_str());
}

std::string Narrow(const std::wstring& s) { return plat::ToUtf8(s); }

}  // namespace test

namespace test {

HeldFile::HeldFile(const std::wstring& path, unsigned long access, unsigned long share) {
    static std::atomic<int> serial{0};
    const std::wstring event =
        L"vrnl-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --hold-file \"" + path + L"\" " + std::to_wstring(access) +
                       L" " + std::to_wstring(share) + L" " + event;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(ready);
        throw std::runtime_error("cannot start the helper process");
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    HANDLE waits[] = {ready, pi.hProcess};
    DWORD which = WaitForMultipleObjects(2, waits, FALSE, 20000);
    CloseHandle(ready);
    if (which != WAIT_OBJECT_0) throw std::runtime_error("the helper process could not open " + Narrow(path));
}

HeldFile::~HeldFile() {
    TerminateProcess(process_, 0);
    WaitForSingleObject(process_, 20000);
    CloseHandle(process_);
}

namespace {
std::vector<std::pair<std::wstring, HelperFn>>& Helpers() {
    static std::vector<std::pair<std::wstring, HelperFn>> helpers;
    return helpers;
}
}  // namespace

HelperRegistration::HelperRegistration(const wchar_t* name, HelperFn run) { Helpers().emplace_back(name, run); }

unsigned long RunHelper(const std::wstring& name, const std::vector<std::wstring>& args) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --helper " + name;
    for (const auto& a : args) cmd += L" \"" + a + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw std::runtime_error("cannot start the helper " + Narrow(name));
    CloseHandle(pi.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(pi.hProcess, 1);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    if (!ended) throw std::runtime_error("the helper " + Narrow(name) + " did not end");
    return code;
}

bool RunAsHelper(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--helper") {
        for (const auto& [name, run] : Helpers()) {
            if (name != argv[2]) continue;
            ExitProcess(static_cast<UINT>(run(std::vector<std::wstring>(argv + 3, argv + argc))));
        }
        ExitProcess(255);
    }
    if (argc == 2 && std::wstring(argv[1]) == L"--keep-desktop") {
        // While one program of the session has a window, Wine keeps the desktop (and
        // its explorer process) running, and the tests do not start it each time.
        CreateWindowExW(0, L"STATIC", L"vrnl desktop keeper", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        ExitProcess(0);
    }
    if (argc != 6 || std::wstring(argv[1]) != L"--hold-file") return false;
    HANDLE f = CreateFileW(argv[2], static_cast<DWORD>(std::stoul(argv[3])), static_cast<DWORD>(std::stoul(argv[4])),
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) ExitProcess(1);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[5]);
    SetEvent(ready);
    Sleep(INFINITE);
    return true;
}

}  // namespace test
