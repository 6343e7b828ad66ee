#pragma once
// Files dropped on a window (WM_DROPFILES), as the shell hands them over.

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace plat {

// The full names the drop carries, in its order; the drop is finished (its memory given
// back) whatever is done with them.
std::vector<std::wstring> TakeDroppedFiles(HDROP drop);

}  // namespace plat
