/*
 * Starts a program with its arguments quoted into one command line and, unless told otherwise, its
 * three standard streams on pipes. Two threads collect output and errors into shared state under a
 * lock while a third feeds the input, so neither side stalls on a full pipe. Waiting or
 * destruction first sees the process ended, then joins the threads, since their reads finish only
 * once the child's pipe ends are gone. Ctrl+C goes out through a separate helper process.
 */
#include "tests/ConsoleProcess.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "tests/TestFolder.h"
#include "tests/TestProcess.h"

namespace test {

std::wstring QuoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // So are those before the closing quote.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

namespace {

struct Pipe {
    HANDLE ours = nullptr;
    HANDLE theirs = nullptr;  // inheritable
};

// `forReading`: we read, the child writes.
Pipe MakePipe(bool forReading) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) throw std::runtime_error("CreatePipe: " + std::to_string(GetLastError()));
    Pipe pipe{forReading ? read : write, forReading ? write : read};
    // CreatePipe made both ends inheritable. If the child also inherited our end of its input, it
    // would hold a writer itself and never see the input end.
    SetHandleInformation(pipe.ours, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

void CloseQuietly(HANDLE& h) {
    if (h) CloseHandle(h);
    h = nullptr;
}

}  // namespace

struct ConsoleChild::State {
    PROCESS_INFORMATION pi{};
    HANDLE outRead = nullptr, errRead = nullptr, inWrite = nullptr;
    std::thread outReader, errReader, inWriter;
    mutable std::mutex lock;
    std::string out, err;

    // Runs on a reader thread until the pipe's last writer closes, when ReadFile fails. The lock
    // covers the append and not the blocking read, so OutSoFar never waits for the child to write.
    void Drain(HANDLE h, std::string& into) {
        char buf[4096];
        DWORD got = 0;
        while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) {
            std::lock_guard<std::mutex> hold(lock);
            into.append(buf, got);
        }
    }
    // Can be called twice, by Wait and then by the destructor: joined threads are skipped and
    // closed handles are null. The handles are closed after the joins because the threads use
    // them.
    void Join() {
        for (std::thread* t : {&outReader, &errReader, &inWriter})
            if (t->joinable()) t->join();
        CloseQuietly(outRead);
        CloseQuietly(errRead);
        CloseQuietly(inWrite);
    }
};

ConsoleChild::ConsoleChild(const std::wstring& exe, const std::vector<std::wstring>& args, const ConsoleStart& how)
    : state_(std::make_unique<State>()) {
    std::wstring command = QuoteArgument(exe);
    for (const std::wstring& a : args) command += L" " + QuoteArgument(a);

    Pipe in{}, out{}, err{};
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (how.pipes) {
        in = MakePipe(false);
        out = MakePipe(true);
        err = MakePipe(true);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in.theirs;
        si.hStdOutput = out.theirs;
        si.hStdError = err.theirs;
    }
    const DWORD flags = how.ownConsole ? CREATE_NO_WINDOW : 0;
    // As StartProcess does: Wine has refused a start now and then on a busy machine.
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        std::wstring line = command;  // CreateProcessW may write into it
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, how.pipes, flags, nullptr,
                           how.dir.empty() ? nullptr : how.dir.c_str(), &si, &state_->pi))
            break;
        const std::string said = "cannot start " + Narrow(exe) + ": error " + std::to_string(GetLastError());
        if (attempt == kTries) {
            // The destructor does not run when a constructor throws, so the pipe ends, not yet
            // handed to the state, are closed here.
            for (HANDLE h : {in.ours, in.theirs, out.ours, out.theirs, err.ours, err.theirs})
                if (h) CloseHandle(h);
            throw std::runtime_error(said);
        }
        std::fprintf(stderr, "%s; starting it again\n", said.c_str());
    }
    CloseHandle(state_->pi.hThread);
    state_->pi.hThread = nullptr;
    if (!how.pipes) return;
    // Only the child holds its ends now: its end of output is the pipe's end for us.
    CloseHandle(in.theirs);
    CloseHandle(out.theirs);
    CloseHandle(err.theirs);
    state_->outRead = out.ours;
    state_->errRead = err.ours;
    state_->inWrite = in.ours;
    // The threads keep this plain pointer, so the state must outlive them; the destructor joins
    // them before it is freed.
    State* s = state_.get();
    s->outReader = std::thread([s] { s->Drain(s->outRead, s->out); });
    s->errReader = std::thread([s] { s->Drain(s->errRead, s->err); });
    // The input is copied because `how` may be a temporary that is gone before the thread
    // finishes. A failed write, as when the child stops reading, just ends the loop.
    s->inWriter = std::thread([s, input = how.input] {
        std::size_t done = 0;
        DWORD put = 0;
        while (done < input.size() &&
               WriteFile(s->inWrite, input.data() + done, static_cast<DWORD>(input.size() - done), &put, nullptr))
            done += put;
        std::lock_guard<std::mutex> hold(s->lock);
        CloseQuietly(s->inWrite);
    });
}

ConsoleChild::~ConsoleChild() {
    if (state_->pi.hProcess) {
        if (WaitForSingleObject(state_->pi.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(state_->pi.hProcess, 255);
            WaitForSingleObject(state_->pi.hProcess, 30000);
        }
        CloseHandle(state_->pi.hProcess);
    }
    state_->Join();
}

unsigned long ConsoleChild::Pid() const { return state_->pi.dwProcessId; }

bool ConsoleChild::Ended(unsigned long ms) const {
    return WaitForSingleObject(state_->pi.hProcess, ms) == WAIT_OBJECT_0;
}

std::string ConsoleChild::OutSoFar() const {
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->out;
}

// The output is read without the lock because Join has already ended the threads that append to
// it.
ConsoleResult ConsoleChild::Wait(unsigned long timeoutMs) {
    if (WaitForSingleObject(state_->pi.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(state_->pi.hProcess, 255);
        WaitForSingleObject(state_->pi.hProcess, 30000);
        state_->Join();
        throw std::runtime_error("the program did not end within " + std::to_string(timeoutMs) +
                                 " ms; its output so far: " + Printable(state_->out) +
                                 ", errors: " + Printable(state_->err));
    }
    ConsoleResult result;
    GetExitCodeProcess(state_->pi.hProcess, &result.exitCode);
    state_->Join();
    result.out = state_->out;
    result.err = state_->err;
    return result;
}

ConsoleResult RunConsoleProgram(const std::wstring& exe, const std::vector<std::wstring>& args,
                                const ConsoleStart& how) {
    ConsoleChild child(exe, args, how);
    return child.Wait(60000);
}

namespace {

// The helper of SendCtrlC, in a process of its own: a process can be attached to one
// console only, and the event goes to every process of it (of its group, under Wine).
int CtrlCHelper(const std::vector<std::wstring>& args) {
    if (args.size() != 1) return 2;
    const DWORD pid = static_cast<DWORD>(std::wcstoul(args[0].c_str(), nullptr, 10));
    // AttachConsole fails while the process still has a console.
    FreeConsole();
    if (!AttachConsole(pid)) return 3;
    SetConsoleCtrlHandler(nullptr, TRUE);  // this process ignores it
    return GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 4;
}
const HelperRegistration ctrlCHelper(L"ctrl-c", CtrlCHelper);

}  // namespace

unsigned long SendCtrlC(unsigned long pid) { return RunHelper(L"ctrl-c", {std::to_wstring(pid)}); }

std::wstring ProgramFromEnvironment(const wchar_t* variable) {
    // An environment variable holds at most 32767 characters, so this leaves room for the
    // terminator. A result of 0 means unset or empty.
    std::wstring path(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(variable, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size()) throw std::runtime_error(Narrow(variable) + " names no program");
    path.resize(n);
    return path;
}

}  // namespace test
