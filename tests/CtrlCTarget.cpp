// A console program for the tests of Ctrl+C: it says "ready" once it listens, waits
// for the stop that Ctrl+C gives, says "stopped" and ends with 0. With
// --without-handler it listens for nothing, and the system's handling of Ctrl+C ends it
// (the test's proof that its Ctrl+C is the real one).

#include <atomic>
#include <optional>
#include <string>

#include "platform/io/Console.h"

int wmain(int argc, wchar_t** argv) {
    const bool handled = !(argc == 2 && std::wstring(argv[1]) == L"--without-handler");
    std::atomic<bool> stop{false};
    std::optional<plat::StopOnCtrlC> handler;
    if (handled) handler.emplace(stop);
    const plat::ConsoleWriter out(plat::StdStream::Output);
    out.Write(L"ready\n");
    stop.wait(false);
    out.Write(L"stopped\n");
    return 0;
}
