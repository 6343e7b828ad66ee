#pragma once
// The files and folders named to the program, on its command line or dropped on its
// window: what of them the window opens, and what it says of the rest.

#include <string>
#include <vector>

namespace vrnl {

// What files and folders named to the program (on its command line, or dropped on its
// window) open: the folder of the first file, or the first folder where only folders
// are named, with the named files of that folder; and what cannot be opened with it.
struct NamedFiles {
    std::wstring folder;                  // a full path; "" when nothing can be opened
    std::vector<std::wstring> files;      // bare names, in that folder
    std::vector<std::wstring> missing;    // names of nothing that exists
    std::vector<std::wstring> elsewhere;  // files and folders in another folder
};
NamedFiles SortNamed(const std::vector<std::wstring>& names);
// What the box says of what was left out ("" when nothing was).
std::wstring LeftOutText(const NamedFiles& named);

}  // namespace vrnl
