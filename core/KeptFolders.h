#pragma once
// What a run replaces, it keeps: the old text of every file it rewrites in place, and of
// every sibling it writes over, goes to a folder of the run beside the file, under the
// file's own name, as the safe replace's backup. At the end of the run the folder goes
// to the Recycle Bin, from where it comes back beside the files.

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/io/TempFile.h"

namespace vrnl {

// "Varnel — исходные файлы 2026-12-17 10.42.05": the folder of a run started then.
std::wstring KeptFolderName(const SYSTEMTIME& started);

// The names the old texts of a run get in the folder of their own files' folder: each
// file its own name, and where two would share one (a folder of a case-sensitive system
// holds "A.txt" and "a.txt") or one is a name the run's temporary files take there,
// "a (2).txt".
class KeptNames {
public:
    // The name for the old text of `file` (a full path), given once per file.
    std::wstring For(const std::wstring& file);

private:
    std::map<std::wstring, std::set<std::wstring>> taken_;  // folder key -> names in capitals
};

// The folders of one run, made when first needed: one beside each folder whose files
// the run keeps.
class KeptFolders {
public:
    // For a run started at `started` (local time).
    explicit KeptFolders(const SYSTEMTIME& started);

    // Where the old text named `keptName` of a file in `dir` goes: its name in the folder,
    // which is made at the first call ("(2)", "(3)", ... added to the folder's name when
    // that is taken: by a second run in the same second, say). Raises EInOutError when
    // it cannot be made.
    std::wstring PlaceIn(const std::wstring& dir, const std::wstring& keptName);
    // Names for the run's temporary files in the folder of `dir` (made if need be),
    // "vrnl.tmp", "vrnl1.tmp", ...: never the place of an old text (KeptNames gives none
    // of these).
    plat::TempFile::NameSource TempNamesIn(const std::wstring& dir);
    // The folder of `dir` holds the only copy of a text (a replace that failed halfway):
    // it stays where it is, so that the error's names still name it.
    void MustStay(const std::wstring& dir);

    // Once no thread uses them: each folder made goes to its drive's Recycle Bin (the
    // system's warnings owned by `owner`), or, where it holds nothing, goes away. The
    // folders that stay where they are (no Recycle Bin, or they must stay).
    std::vector<std::wstring> PutAway(HWND owner);
    // The folders made so far.
    std::vector<std::wstring> Made() const;

private:
    struct Folder {
        std::wstring path;  // "" until made
        bool stays = false;
        int temps = 0;  // temporary names given
    };
    // The folder of `dir`, made if need be; the lock held.
    Folder& Make(const std::wstring& dir);

    std::wstring name_;
    mutable std::mutex mutex_;                // a run composes several files at once
    std::map<std::wstring, Folder> folders_;  // by the CaseKey of the files' folder
};

// What a box says of folders that stayed.
std::wstring KeptMessage(const std::wstring& folder);

}  // namespace vrnl
