#pragma once
// Console programs in processes of their own for the tests: their standard streams
// through pipes, and Ctrl+C delivered to them as a console delivers it.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

// One argument as CommandLineToArgvW and the C run-time read it back: quoted where it
// holds a space, a tab or a quote or is empty, backslashes doubled before a quote.
std::wstring QuoteArgument(const std::wstring& arg);

struct ConsoleStart {
    // A console of its own, without a window (CREATE_NO_WINDOW), besides the pipes:
    // what Ctrl+C needs, and what a program sees when started from a console.
    bool ownConsole = false;
    // Its standard streams through pipes; without, they are those of its console.
    bool pipes = true;
    std::string input;  // standard input's bytes, the pipe closed after them
    std::wstring dir;   // its current directory ("": this one's)
};

struct ConsoleResult {
    unsigned long exitCode = 0;
    std::string out;  // standard output's bytes
    std::string err;  // standard error's bytes
};

// A program started with `args` (quoted here). Threads of ours read its output as it
// comes, so that no pipe fills and holds it. It is ended, if it still runs, when this
// goes.
class ConsoleChild {
public:
    ConsoleChild(const std::wstring& exe, const std::vector<std::wstring>& args, const ConsoleStart& how = {});
    ~ConsoleChild();
    ConsoleChild(const ConsoleChild&) = delete;
    ConsoleChild& operator=(const ConsoleChild&) = delete;

    unsigned long Pid() const;
    // Whether it has ended, waiting `ms` for it at most: a passing moment for a "not yet".
    bool Ended(unsigned long ms) const;
    // What it has written to standard output so far.
    std::string OutSoFar() const;
    // Waits for its end and for all of its output; a program that does not end within
    // `timeoutMs` is ended and std::runtime_error raised.
    ConsoleResult Wait(unsigned long timeoutMs);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Starts, waits (a minute at most) and returns what it did.
ConsoleResult RunConsoleProgram(const std::wstring& exe, const std::vector<std::wstring>& args,
                                const ConsoleStart& how = {});

// Ctrl+C to the console of process `pid`, as a key press there gives it: a helper process
// of this test program attaches to that console, ignores the event itself and
// generates CTRL_C_EVENT for process group 0. Under Wine that group is the sender's, so
// the program must be in the test program's group (started without
// CREATE_NEW_PROCESS_GROUP, which would also turn Ctrl+C off for it, as on Windows);
// on Windows it is every process of the console. Returns the helper's exit code: 0
// when the event was generated. One event may come before the program listens, so a
// test sends again until it sees the effect.
unsigned long SendCtrlC(unsigned long pid);

// The program named by environment variable `variable` (a build path, as CMake gives it).
std::wstring ProgramFromEnvironment(const wchar_t* variable);

}  // namespace test
