#pragma once
// What a run replaces, it keeps: the old text of every file it rewrites in place, and of
// every sibling it writes over, goes to a folder of the run beside the file, under the
// file's own name. At the end of the run the folder goes to the Recycle Bin, from where
// it comes back beside the files. The run's temporary files are made in that folder too,
// and so is the record of the run (RunRecord), before anything else: a run cut halfway
// is finished from there by the next one. A run that keeps nothing has a folder of the
// same kind for the same things while it goes, and removes it at its end.

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Composed.h"
#include "core/RunRecord.h"
#include "platform/io/TempFile.h"

namespace vrnl {

// "Varnel — исходные файлы 2026-12-17 10.42.05": the folder of a run started then.
std::wstring KeptFolderName(const SYSTEMTIME& started);
// "Varnel — рабочая папка 2026-12-17 10.42.05": the same for a run that keeps nothing.
std::wstring WorkFolderName(const SYSTEMTIME& started);
// The beginnings of those names, by which a folder of a run is known (with its record).
inline constexpr wchar_t kKeptFolderPrefix[] = L"Varnel \u2014 исходные файлы ";
inline constexpr wchar_t kWorkFolderPrefix[] = L"Varnel \u2014 рабочая папка ";

// The names the old texts of a run get in the folder of their own files' folder: each
// file its own name, and where two would share one (a folder of a case-sensitive system
// holds "A.txt" and "a.txt") or one is a name the run's own files take there (its
// temporary files, its record), "a (2).txt".
class KeptNames {
public:
    // The name for the old text of `file` (a full path), given once per file.
    std::wstring For(const std::wstring& file);

private:
    std::map<std::wstring, std::set<std::wstring>> taken_;  // folder key -> names in capitals
};

// The folders of one run, made when first needed: one beside each folder whose files
// the run writes.
class KeptFolders {
public:
    // For a run started at `started` (local time) that keeps the old texts, or not.
    explicit KeptFolders(const SYSTEMTIME& started, bool keep = true);

    // The old text of `file` (a full path) will be kept as `keptName`: where the two
    // names differ, the record of the folder says so, so that a file whose name a cut
    // left empty gets its text back. Told before the folder is made.
    void Expect(const std::wstring& file, const std::wstring& keptName);
    // Where the old text named `keptName` of a file in `dir` goes: its name in the folder,
    // which is made at the first call, its record written ("(2)", "(3)", ... added to the
    // folder's name when that is taken: by a second run in the same second, say). Raises
    // EInOutError when it cannot be made.
    std::wstring PlaceIn(const std::wstring& dir, const std::wstring& keptName);
    // Names for the run's temporary files in the folder of `dir` (made if need be),
    // "vrnl.tmp", "vrnl1.tmp", ...: never the place of an old text (KeptNames gives none
    // of these).
    plat::TempFile::NameSource TempNamesIn(const std::wstring& dir);
    // Where the old text of the file `target` goes as it is replaced: its kept name
    // `keptName` in the folder, or, for a run that keeps nothing, a passing name there.
    // What the file's record needs is told to it on the way.
    OldTextPlace OldTextOf(const std::wstring& target, const std::wstring& keptName);

    // Once no thread uses them: each folder's record goes, and the folder goes to its
    // drive's Recycle Bin (the system's warnings owned by `owner`), or, where it holds
    // nothing (or the run kept nothing), goes away. The folders that stay where they
    // are (no Recycle Bin).
    std::vector<std::wstring> PutAway(HWND owner);

private:
    struct Folder {
        std::wstring path;  // "" until made
        int temps = 0;      // temporary names given
        std::unique_ptr<RunRecord> record;
        std::vector<RunRecordEntries::Renamed> renamed;  // told before it was made
    };
    // The folder of `dir`, made if need be; the lock held.
    Folder& Make(const std::wstring& dir);

    const bool keep_;
    std::wstring name_;
    std::wstring started_;
    mutable std::mutex mutex_;                // a run composes several files at once
    std::map<std::wstring, Folder> folders_;  // by the CaseKey of the files' folder
};

// What a box says of folders that stayed.
std::wstring KeptMessage(const std::wstring& folder);

}  // namespace vrnl
