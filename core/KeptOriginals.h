#pragma once
// What a run replaces, it keeps: the old text of every file it rewrites in place, and
// of every sibling it writes over, goes to a folder of the run beside the files, under
// the file's own name, as the safe replace's backup. At the end of the run the folder
// goes to the Recycle Bin, from where it comes back beside the files.

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_set>

namespace vrnl {

// "Varnel — исходные файлы 2026-12-17 10.42.05": the folder of a run started then.
std::wstring KeptFolderName(const SYSTEMTIME& started);

class KeptOriginals {
public:
    // For a run over files in `dir` (a full path, or "" for the current directory)
    // started at `started` (local time). Nothing is made yet.
    KeptOriginals(std::wstring dir, const SYSTEMTIME& started);

    // The folder, made at the first call ("(2)", "(3)", ... added to its name when it is
    // taken: by a second run in the same second, say). Raises EInOutError when it
    // cannot be made.
    std::wstring Folder();
    // Where the old text of `file` goes: its name in the folder (made if need be). Two
    // files whose names differ only in case never share a place, nor a place and one of
    // the run's temporary files.
    std::wstring PlaceFor(const std::wstring& file);
    // A new name for one of the run's temporary files in the folder (made if need be),
    // "vrnl.tmp", "vrnl1.tmp", ...: never a place of an old text, never given twice.
    std::wstring TempName();
    // The folder holds the only copy of a text (a replace that failed halfway): it stays
    // where it is, so that the error's names still name it.
    void MustStay() { stays_ = true; }

    // Whether the folder has been made, its full path ("" until then), and whether it
    // must stay: for the end of the run, once no other thread uses it.
    bool Made() const { return !folder_.empty(); }
    const std::wstring& MadeFolder() const { return folder_; }
    bool Stays() const { return stays_; }

private:
    std::mutex mutex_;  // a run composes several files at once
    std::wstring dir_;
    std::wstring name_;
    std::wstring folder_;
    std::unordered_set<std::wstring> taken_;  // the names given, in capitals
    int temps_ = 0;                           // temporary names given
    std::atomic<bool> stays_{false};
};

}  // namespace vrnl
