#pragma once
// The console program from its command line to its exit code: it reads the line, finds
// the files and the options, and hands them to the run; help, version and refusals on
// the way.

#include <string>
#include <vector>

namespace vrnl::console {

// `argv` without the program's name. Writes to the standard streams; returns the exit code.
int ConsoleMain(const std::vector<std::wstring>& argv);

}  // namespace vrnl::console
