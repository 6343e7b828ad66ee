/*
 * Starts further processes for the tests and, in those processes, plays the part asked for on the
 * command line. HeldFile and RunHelper launch this same executable through StartProcess with a
 * leading flag, and RunAsHelper in the new process recognises that flag and acts on it. The two
 * sides must therefore agree on the order and number of arguments. A held file is reported back
 * through a named event, a helper's result through its exit code.
 */
#include "tests/TestProcess.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "tests/TestFolder.h"

namespace test {

// On success the caller owns both handles in the result and must close them. With an empty
// `application`, the program is taken from the start of `command`.
PROCESS_INFORMATION StartProcess(const std::wstring& application, std::wstring command, const wchar_t* dir,
                                 const std::string& what) {
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring line = command;  // CreateProcessW may write into it
        if (CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr, nullptr, FALSE,
                           0, nullptr, dir, &si, &pi))
            return pi;
        const DWORD error = GetLastError();
        const std::string said = "cannot start " + what + ": error " + std::to_string(error);
        // Attempts 1 and 2 fall through to the message and another round; the third throws.
        if (attempt == kTries) throw std::runtime_error(said + " (" + std::to_string(kTries) + " tries)");
        std::fprintf(stderr, "%s; starting it again\n", said.c_str());
    }
}

HeldFile::HeldFile(const std::wstring& path, unsigned long access, unsigned long share) {
    static std::atomic<int> serial{0};
    // Process id and serial make the name unique, so one holder's signal cannot be taken for
    // another's. The child gets the name because handles are not inherited.
    const std::wstring event =
        L"vrnl-held-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Six arguments with the program's name, as RunAsHelper expects. The masks travel as decimal:
    // GENERIC_READ, 0x80000000, becomes 2147483648.
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --hold-file \"" + path + L"\" " + std::to_wstring(access) +
                       L" " + std::to_wstring(share) + L" " + event;
    PROCESS_INFORMATION pi{};
    try {
        pi = StartProcess({}, cmd, nullptr, "the helper process");
    } catch (...) {
        CloseHandle(ready);
        throw;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    // Waiting on the process too ends the wait at once if the helper exits because its open
    // failed. Only the event, at index 0, means the file is held.
    HANDLE waits[] = {ready, pi.hProcess};
    DWORD which = WaitForMultipleObjects(2, waits, FALSE, 20000);
    CloseHandle(ready);
    if (which != WAIT_OBJECT_0) throw std::runtime_error("the helper process could not open " + Narrow(path));
}

void HeldFile::Release() {
    if (!process_) return;
    TerminateProcess(process_, 0);
    // TerminateProcess only starts the ending; the file is let go once the process is really gone.
    WaitForSingleObject(process_, 20000);
    CloseHandle(process_);
    // Makes a second call harmless, such as the destructor's after an explicit Release.
    process_ = nullptr;
}

namespace {
std::vector<std::pair<std::wstring, HelperFn>>& Helpers() {
    // Created on first use, so a HelperRegistration with static lifetime can add to it whatever
    // the order of static initialisation.
    static std::vector<std::pair<std::wstring, HelperFn>> helpers;
    return helpers;
}
}  // namespace

HelperRegistration::HelperRegistration(const wchar_t* name, HelperFn run) { Helpers().emplace_back(name, run); }

unsigned long RunHelper(const std::wstring& name, const std::vector<std::wstring>& args) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" --helper " + name;
    // Quotes are added but nothing is escaped, so an argument must not contain a quote or end in a
    // backslash; `name` goes in bare and must have no spaces.
    for (const auto& a : args) cmd += L" \"" + a + L"\"";
    const PROCESS_INFORMATION pi = StartProcess({}, cmd, nullptr, "the helper " + Narrow(name));
    CloseHandle(pi.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0;
    // After two minutes the helper is ended, and the handle is still closed before the throw
    // below.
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
            // The arguments after the name go to the helper. ExitProcess does not return, so gtest
            // never starts here.
            ExitProcess(static_cast<UINT>(run(std::vector<std::wstring>(argv + 3, argv + argc))));
        }
        // No helper has this name; RunHelper's caller sees 255.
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
    // Any other command line is an ordinary test run and goes back to main.
    if (argc != 6 || std::wstring(argv[1]) != L"--hold-file") return false;
    HANDLE f = CreateFileW(argv[2], static_cast<DWORD>(std::stoul(argv[3])), static_cast<DWORD>(std::stoul(argv[4])),
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) ExitProcess(1);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[5]);
    // Signalled only after the open succeeded, which is what HeldFile's constructor waits for.
    SetEvent(ready);
    // The file stays open, its handle never closed, until Release terminates this process.
    Sleep(INFINITE);
    return true;
}

}  // namespace test
