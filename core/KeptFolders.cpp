#include "core/KeptFolders.h"

#include <cwchar>

#include "core/TempNames.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/RecycleBin.h"

namespace vrnl {

namespace {

std::wstring Stamp(const SYSTEMTIME& t) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u-%02u-%02u %02u.%02u.%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return stamp;
}

}  // namespace

std::wstring KeptFolderName(const SYSTEMTIME& t) { return kKeptFolderPrefix + Stamp(t); }

std::wstring WorkFolderName(const SYSTEMTIME& t) { return kWorkFolderPrefix + Stamp(t); }

std::wstring KeptMessage(const std::wstring& folder) {
    return L"Прежние тексты изменённых файлов сохранены в папке\n" + folder +
           L"\nВ Корзину её поместить не удалось (на этом диске Корзины может не быть).";
}

namespace {

std::wstring DirKey(const std::wstring& dir) { return plat::CaseKey(plat::FullDirectory(dir)); }

// A name the run's own files take in its folder: its temporary files and its record.
bool IsRunsOwnName(const std::wstring& name) {
    return IsTempName(name) || plat::CaseKey(name) == plat::CaseKey(kRunRecordName);
}

}  // namespace

std::wstring KeptNames::For(const std::wstring& file) {
    auto& taken = taken_[DirKey(plat::ExtractFilePath(file))];
    const std::wstring name = plat::ExtractFileName(file);
    const std::size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    const std::wstring ext = name.substr(stem.size());
    std::wstring place = name;
    // The run's temporary files and its record are in the same folder: their names are
    // not given.
    for (int n = 2; IsRunsOwnName(place) || !taken.insert(plat::CaseKey(place)).second; ++n)
        place = stem + L" (" + std::to_wstring(n) + L")" + ext;
    return place;
}

KeptFolders::KeptFolders(const SYSTEMTIME& started, bool keep)
    : keep_(keep), name_(keep ? KeptFolderName(started) : WorkFolderName(started)), started_(Stamp(started)) {}

void KeptFolders::Expect(const std::wstring& file, const std::wstring& keptName) {
    const std::wstring name = plat::ExtractFileName(file);
    if (keptName.empty() || keptName == name) return;
    const std::lock_guard lock(mutex_);
    folders_[DirKey(plat::ExtractFilePath(file))].renamed.push_back({keptName, name});
}

KeptFolders::Folder& KeptFolders::Make(const std::wstring& dir) {
    Folder& folder = folders_[DirKey(dir)];
    if (!folder.path.empty()) return folder;
    const std::wstring files = plat::FullDirectory(dir);
    const std::wstring base = plat::Join(files, name_);
    for (int n = 1;; ++n) {
        std::wstring candidate = n == 1 ? base : base + L" (" + std::to_wstring(n) + L")";
        if (plat::MakeFolder(candidate)) {
            // The record before anything else, so that whatever the run leaves in the
            // folder is known to be the run's.
            try {
                folder.record =
                    std::make_unique<RunRecord>(candidate, RunRecordEntries{started_, keep_, folder.renamed, {}});
            } catch (...) {
                plat::RemoveFolder(candidate);
                throw;
            }
            folder.path = std::move(candidate);
            return folder;
        }
        const DWORD code = plat::LastErrorOr(ERROR_CANNOT_MAKE);
        // Named for the folder it was to be made in: that is the one the user can mend.
        if (code != ERROR_ALREADY_EXISTS || n == 1000) throw plat::EInOutError(static_cast<int>(code), candidate);
    }
}

namespace {

// The run's temporary files that a failure left in its folder: every name of that kind
// there is the run's.
void RemoveTemps(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    const plat::UniqueFind find = plat::FindFirst(folder, L"vrnl*.tmp", fd);
    if (!find) return;
    do
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTempName(fd.cFileName))
            plat::DeleteFileQuiet(plat::Join(folder, fd.cFileName));
    while (FindNextFileW(find.get(), &fd));
}

}  // namespace

std::wstring KeptFolders::PlaceIn(const std::wstring& dir, const std::wstring& keptName) {
    const std::lock_guard lock(mutex_);
    return plat::Join(Make(dir).path, keptName);
}

plat::TempFile::NameSource KeptFolders::TempNamesIn(const std::wstring& dir) {
    return [this, dir] {
        const std::lock_guard lock(mutex_);
        Folder& folder = Make(dir);
        // The count is the folder's, so that no two files of the run try the same one.
        return plat::Join(folder.path, TempNameFor(folder.temps++));
    };
}

OldTextPlace KeptFolders::OldTextOf(const std::wstring& target, const std::wstring& keptName) {
    const std::wstring dir = plat::ExtractFilePath(target), file = plat::ExtractFileName(target);
    OldTextPlace old;
    if (keep_) {
        old.name = [this, dir, keptName] { return PlaceIn(dir, keptName); };
        old.spares = TempNamesIn(dir);
    } else {
        old.name = TempNamesIn(dir);
        old.giveUp = true;
    }
    old.beforeAttributes = [this, dir, file](const std::wstring& second, std::uint32_t attributes) {
        const std::lock_guard lock(mutex_);
        Make(dir).record->NoteAttributes({plat::ExtractFileName(second), file, attributes});
    };
    return old;
}

std::vector<std::wstring> KeptFolders::PutAway(HWND owner) {
    std::vector<std::wstring> stay;
    const std::lock_guard lock(mutex_);
    for (auto& [key, folder] : folders_) {
        if (folder.path.empty()) continue;
        RemoveTemps(folder.path);
        // Nothing of the run is half done now.
        if (folder.record) folder.record->Remove();
        folder.record.reset();
        // Made for the run's temporary files, and nothing replaced after all (a stop, an
        // error at the first file), or a run that keeps nothing: there is nothing to
        // keep. Only an empty folder goes so.
        if (plat::RemoveFolder(folder.path)) continue;
        if (keep_ && plat::SendToRecycleBin(folder.path, owner)) continue;
        stay.push_back(folder.path);
    }
    folders_.clear();
    return stay;
}

}  // namespace vrnl
