#include "core/KeptOriginals.h"

#include <cwchar>

#include "core/TempNames.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace vrnl {

std::wstring KeptFolderName(const SYSTEMTIME& t) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u-%02u-%02u %02u.%02u.%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return std::wstring(L"Varnel \u2014 исходные файлы ") + stamp;
}

KeptOriginals::KeptOriginals(std::wstring dir, const SYSTEMTIME& started)
    : dir_(std::move(dir)), name_(KeptFolderName(started)) {}

std::wstring KeptOriginals::Folder() {
    const std::lock_guard lock(mutex_);
    if (!folder_.empty()) return folder_;
    const std::wstring base = plat::Join(plat::FullDirectory(dir_.empty() ? L"." : dir_), name_);
    for (int n = 1;; ++n) {
        std::wstring candidate = n == 1 ? base : base + L" (" + std::to_wstring(n) + L")";
        if (CreateDirectoryW(plat::LongSafe(candidate).c_str(), nullptr)) {
            folder_ = std::move(candidate);
            return folder_;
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
    const std::wstring full = plat::JoinExact(folder, name);
    return plat::LongSafe(full);
}

}  // namespace

std::wstring KeptOriginals::PlaceFor(const std::wstring& file) {
    const std::wstring folder = Folder();
    const std::wstring name = plat::ExtractFileName(file);
    // "a.txt" given already (a folder of a case-sensitive system holds "A.txt" and
    // "a.txt", or a temporary file has the name): "a (2).txt".
    const std::size_t dot = name.find_last_of(L'.');
    const std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    const std::wstring ext = name.substr(stem.size());
    const std::lock_guard lock(mutex_);
    std::wstring place = name;
    for (int n = 2; !taken_.insert(plat::CaseKey(place)).second; ++n)
        place = stem + L" (" + std::to_wstring(n) + L")" + ext;
    return InFolder(folder, place);
}

std::wstring KeptOriginals::TempName() {
    const std::wstring folder = Folder();
    const std::lock_guard lock(mutex_);
    std::wstring name;
    do name = TempNameFor(temps_++);
    while (!taken_.insert(plat::CaseKey(name)).second);
    return InFolder(folder, name);
}

}  // namespace vrnl
