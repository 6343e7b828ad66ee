#include "core/KeptFolders.h"

#include <cwchar>

#include "core/TempNames.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/RecycleBin.h"

namespace vrnl {

std::wstring KeptFolderName(const SYSTEMTIME& t) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u-%02u-%02u %02u.%02u.%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return std::wstring(L"Varnel \u2014 исходные файлы ") + stamp;
}

std::wstring KeptMessage(const std::wstring& folder) {
    return L"Прежние тексты изменённых файлов сохранены в папке\n" + plat::Plain(folder) +
           L"\nВ Корзину её поместить не удалось (на этом диске Корзины может не быть).";
}

namespace {

std::wstring DirKey(const std::wstring& dir) { return plat::CaseKey(plat::FullDirectory(dir.empty() ? L"." : dir)); }

// "VRNL.TMP", "VRNL1.TMP", ...: a name the run's temporary files take in the folder.
bool IsTempName(const std::wstring& upper) {
    if (!upper.starts_with(L"VRNL") || !upper.ends_with(L".TMP")) return false;
    const std::wstring number = upper.substr(4, upper.size() - 8);
    return number.find_first_not_of(L"0123456789") == std::wstring::npos && (number.empty() || number[0] != L'0');
}

}  // namespace

std::wstring KeptNames::For(const std::wstring& file) {
    auto& taken = taken_[DirKey(plat::ExtractFilePath(file))];
    const std::wstring name = plat::ExtractFileName(file);
    const std::size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    const std::wstring ext = name.substr(stem.size());
    std::wstring place = name;
    // The run's temporary files are made in the same folder: their names are not given.
    for (int n = 2; IsTempName(plat::CaseKey(place)) || !taken.insert(plat::CaseKey(place)).second; ++n)
        place = stem + L" (" + std::to_wstring(n) + L")" + ext;
    return place;
}

KeptFolders::KeptFolders(const SYSTEMTIME& started) : name_(KeptFolderName(started)) {}

KeptFolders::Folder& KeptFolders::Make(const std::wstring& dir) {
    Folder& folder = folders_[DirKey(dir)];
    if (!folder.path.empty()) return folder;
    const std::wstring base = plat::Join(plat::FullDirectory(dir.empty() ? L"." : dir), name_);
    for (int n = 1;; ++n) {
        std::wstring candidate = n == 1 ? base : base + L" (" + std::to_wstring(n) + L")";
        if (CreateDirectoryW(plat::LongSafe(candidate).c_str(), nullptr)) {
            folder.path = std::move(candidate);
            return folder;
        }
        const DWORD code = plat::LastErrorOr(ERROR_CANNOT_MAKE);
        if (code != ERROR_ALREADY_EXISTS || n == 1000) {
            plat::EInOutError e(static_cast<int>(code));
            e.AddDetail(candidate);
            throw e;
        }
    }
}

namespace {

// A name in the folder, in full. The folder adds its length to every name: a long one is
// named so that no call refuses it.
std::wstring InFolder(const std::wstring& folder, const std::wstring& name) {
    return plat::LongSafe(plat::JoinExact(folder, name));
}

}  // namespace

std::wstring KeptFolders::PlaceIn(const std::wstring& dir, const std::wstring& keptName) {
    const std::lock_guard lock(mutex_);
    return InFolder(Make(dir).path, keptName);
}

plat::TempFile::NameSource KeptFolders::TempNamesIn(const std::wstring& dir) {
    return [this, dir] {
        const std::lock_guard lock(mutex_);
        Folder& folder = Make(dir);
        // The count is the folder's, so that no two files of the run try the same one.
        return InFolder(folder.path, TempNameFor(folder.temps++));
    };
}

void KeptFolders::MustStay(const std::wstring& dir) {
    const std::lock_guard lock(mutex_);
    folders_[DirKey(dir)].stays = true;
}

std::vector<std::wstring> KeptFolders::Made() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::wstring> made;
    for (const auto& [key, folder] : folders_)
        if (!folder.path.empty()) made.push_back(folder.path);
    return made;
}

std::vector<std::wstring> KeptFolders::PutAway(HWND owner) {
    std::vector<std::wstring> stay;
    const std::lock_guard lock(mutex_);
    for (auto& [key, folder] : folders_) {
        if (folder.path.empty()) continue;
        // Made for the run's temporary files, and nothing replaced after all (a stop, an
        // error at the first file): there is nothing to keep. Only an empty folder goes so.
        if (RemoveDirectoryW(plat::LongSafe(folder.path).c_str())) continue;
        if (!folder.stays && plat::SendToRecycleBin(folder.path, owner)) continue;
        stay.push_back(folder.path);
    }
    folders_.clear();
    return stay;
}

}  // namespace vrnl
