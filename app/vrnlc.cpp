// vrnlc: Varnel's console face. Doubles the lines of text files, each under a "#"
// comment copy of itself, as the window does, for scripts and the command line.

#include <string>
#include <vector>

#include "console/Program.h"

// The arguments as the C run-time splits them (no wildcards expanded there: the
// program expands its patterns itself, over wide names).
int wmain(int argc, wchar_t** argv) {
    return vrnl::console::ConsoleMain(std::vector<std::wstring>(argv + 1, argv + argc));
}
