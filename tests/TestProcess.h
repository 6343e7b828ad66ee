#pragma once
// Other processes for the tests: one that holds a file open, and this test program
// started again as a helper.

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// Another process that holds a file open until this object goes: the way an editor,
// an indexer or a virus scanner holds one. `access` and `share` as for CreateFileW.
class HeldFile {
public:
    HeldFile(const std::wstring& path, unsigned long access, unsigned long share);
    ~HeldFile() { Release(); }
    // Ends the holding process; the file is free when this returns.
    void Release();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

private:
    void* process_ = nullptr;
};

// A helper that a test program can be started as, in a process of its own: what a
// test measures of a whole process (its peak working set) starts there from nothing.
// The function's result is the process's exit code.
using HelperFn = int (*)(const std::vector<std::wstring>& args);
struct HelperRegistration {
    HelperRegistration(const wchar_t* name, HelperFn run);
};
// Starts this test program again as helper `name` with `args`; waits and returns its
// exit code.
unsigned long RunHelper(const std::wstring& name, const std::vector<std::wstring>& args);

// CreateProcessW for the tests, with the program's own folder `dir` (none: this one's).
// Wine has refused a start now and then on a busy machine (once in some thousands, the
// program never ran); a refusal is said on stderr and the start made again, twice at
// most. The last refusal throws, naming `what` and the error.
PROCESS_INFORMATION StartProcess(const std::wstring& application, std::wstring command,
                                 const wchar_t* dir, const std::string& what);

// Called first by the test program's main: true when this process was started as a
// helper (it then never returns).
bool RunAsHelper(int argc, wchar_t** argv);

}  // namespace test
