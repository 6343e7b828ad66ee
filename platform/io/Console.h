#pragma once
// The standard streams of a console program, as one must use them on Windows: text for
// people reaches a console through WriteConsoleW (so that Russian reads right whatever
// the console's code page) and a file or a pipe as UTF-8; data goes through as bytes.

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

enum class StdStream { Input, Output, Error };

// The process's handle for the stream (GetStdHandle): null or INVALID_HANDLE_VALUE when
// it has none, as a program started without a console and without redirection has.
HANDLE StdHandle(StdStream stream);
// Whether `h` is a console (its input or a screen buffer): only then do the console's
// calls work on it.
bool IsConsole(HANDLE h);

// Text for people. "\n" ends a line: on a console it is the console's new line; in a
// file or a pipe it becomes CR LF (one already there stays one), as Windows programs
// write their text files. No byte order mark is written: what a pipe carries is read
// as it comes, and a file of ours may be appended to.
class ConsoleWriter {
public:
    explicit ConsoleWriter(HANDLE h);
    explicit ConsoleWriter(StdStream stream) : ConsoleWriter(StdHandle(stream)) {}

    bool IsConsole() const { return console_; }
    // False when not all of it could be written: the stream is missing, or its reader
    // has gone (a pipe into a program that has ended). Raises nothing: what is said to
    // people must never stop the work itself.
    bool Write(std::wstring_view text) const;

private:
    HANDLE h_;
    bool console_;
};

// One line that shows how far the work is, updated in place on a console ("\r", the
// text, spaces over what is left of the old text) and cleared at the end. Where the
// stream is not a console (a file, a pipe, nothing), it writes nothing at all: a log
// must not fill with the in-between states. For one thread; other text written to the
// same console goes after a Clear(), and the next Show() puts the line back.
class ProgressLine {
public:
    explicit ProgressLine(HANDLE h);
    explicit ProgressLine(StdStream stream = StdStream::Error) : ProgressLine(StdHandle(stream)) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { Clear(); }

    bool Active() const { return active_; }
    // The text is cut to the console's width less one column: a line that filled the
    // width would wrap, and "\r" would then return to the second row only.
    void Show(std::wstring_view text);
    void Clear();

private:
    HANDLE h_;
    bool active_;
    std::wstring shown_;
};

// While it lives, Ctrl+C and Ctrl+Break set `stop` (and wake whoever waits on it with
// stop.wait(false)) instead of ending the process, so that the work can stop at a point
// of its choosing and leave every file whole. Every press does the same; other events
// (the console closed, the session ending) keep the system's handling. One at a time.
//
// Under Wine this is tested by a second process that attaches to the program's console
// and generates CTRL_C_EVENT for process group 0, ignoring it itself; the program must
// be in that process's group (started without CREATE_NEW_PROCESS_GROUP, which also turns
// Ctrl+C off for the new group, as on Windows) and have a console of its own
// (CREATE_NO_WINDOW gives one without a window). Wine 8 refuses CTRL_BREAK_EVENT (not
// implemented there), and Wine 10 ends the program on it without calling the handler,
// so Ctrl+Break is not tested.
class StopOnCtrlC {
public:
    explicit StopOnCtrlC(std::atomic<bool>& stop);
    StopOnCtrlC(const StopOnCtrlC&) = delete;
    StopOnCtrlC& operator=(const StopOnCtrlC&) = delete;
    ~StopOnCtrlC();
};

}  // namespace plat
