#pragma once
// The Recycle Bin as Wine keeps it, seen from a test: the XDG trash of the session
// ($XDG_DATA_HOME/Trash, set by scripts/wine-run), with a folder "files" of what was
// recycled and a folder "info" that tells, for each, where it was deleted from.

#include <string>
#include <vector>

namespace test {

// The trash folder, as a Windows path ("" when XDG_DATA_HOME is not set).
std::wstring TrashFolder();

struct Trashed {
    std::wstring name;      // in the trash's "files"
    std::wstring fromPath;  // where it was deleted from, as a Windows path inside the folder asked about
};
// What the trash holds whose original place was inside `dir` (a full Windows path).
// Wine names that place as a Unix path, which this turns back into one inside `dir`.
std::vector<Trashed> TrashedFrom(const std::wstring& dir);

// The folder of a run's old texts in `dir` (a full path with its backslash), with its
// backslash; "" when there is none.
std::wstring KeptFolderIn(const std::wstring& dir);

// Takes the trash away for the life of this object (a drive without a Recycle Bin, as
// Wine sees it), and puts it back.
class NoRecycleBin {
public:
    NoRecycleBin();
    ~NoRecycleBin();
    NoRecycleBin(const NoRecycleBin&) = delete;
    NoRecycleBin& operator=(const NoRecycleBin&) = delete;

private:
    std::wstring home_;  // the folder the trash is in
};

}  // namespace test
