#include "platform/io/FindFiles.h"

#include <windows.h>

#include <algorithm>

#include "platform/io/FileMask.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/LongPath.h"
#include "platform/io/Names.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

namespace {

constexpr std::size_t kVerbatimPrefix = 4;  // "\\?\"

// Where the last component begins: after the last separator. A verbatim name has
// only "\" for one; a plain one also "/" and the ":" of a drive ("C:*.txt").
std::size_t LastComponentStart(const std::wstring& name) {
    const std::size_t from = IsVerbatimName(name) ? kVerbatimPrefix : 0;
    const std::size_t i = IsVerbatimName(name) ? name.find_last_of(L'\\') : name.find_last_of(L"\\/:");
    return i == std::wstring::npos || i < from ? from : i + 1;
}

bool HasWildcardChar(const std::wstring& s) { return s.find_first_of(L"*?") != std::wstring::npos; }

bool NameLess(const std::wstring& a, const std::wstring& b) {
    if (LessNoCase(a, b)) return true;
    if (LessNoCase(b, a)) return false;
    return a < b;  // names that differ in case alone (a case-sensitive folder): a fixed order all the same
}

struct Listing {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;  // those a walk goes into
};

Listing ListFolder(const std::wstring& dir) {
    Listing listing;
    WIN32_FIND_DATAW fd;
    UniqueFind find = FindFirst(dir, L"*", fd);
    if (!find) {
        DWORD code = LastErrorOr(ERROR_PATH_NOT_FOUND);
        // A root without entries lists nothing at all; a folder that is not there is 3.
        if (code == ERROR_FILE_NOT_FOUND && DirectoryExists(dir)) return listing;
        if (code == ERROR_FILE_NOT_FOUND) code = ERROR_PATH_NOT_FOUND;
        EInOutError error(static_cast<int>(code));
        error.AddDetail(dir);
        throw error;
    }
    do {
        const std::wstring name = fd.cFileName;
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            listing.files.push_back(name);
        } else if (name != L"." && name != L".." &&
                   !(fd.dwFileAttributes &
                     (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT))) {
            listing.folders.push_back(name);
        }
    } while (FindNextFileW(find.get(), &fd));
    // A listing cut short is not the folder's files.
    if (GetLastError() != ERROR_NO_MORE_FILES) {
        EInOutError error(static_cast<int>(LastErrorOr(ERROR_READ_FAULT)));
        error.AddDetail(dir);
        throw error;
    }
    std::sort(listing.files.begin(), listing.files.end(), NameLess);
    std::sort(listing.folders.begin(), listing.folders.end(), NameLess);
    return listing;
}

}  // namespace

bool HasWildcards(const std::wstring& name) { return HasWildcardChar(name.substr(LastComponentStart(name))); }

bool HasWildcardsInFolder(const std::wstring& name) {
    const std::size_t from = IsVerbatimName(name) ? kVerbatimPrefix : 0;
    const std::size_t end = LastComponentStart(name);
    return end > from && HasWildcardChar(name.substr(from, end - from));
}

std::wstring LongPathName(const std::wstring& name) {
    const std::wstring exact = SystemName(name);
    DWORD n = GetLongPathNameW(exact.c_str(), nullptr, 0);
    if (n == 0) return name;
    std::wstring longName(n, L'\0');
    n = GetLongPathNameW(exact.c_str(), longName.data(), n);
    if (n == 0 || n >= longName.size()) return name;
    longName.resize(n);
    // Asked through "\\?\" or not, it is kept as it was written.
    return IsVerbatimName(name) ? longName : Plain(longName);
}

std::vector<std::wstring> FindFiles(const std::wstring& dir, const std::wstring& mask, bool recursive) {
    std::vector<std::wstring> found;
    // Depth first, by hand: a tree may be deeper than the stack is.
    std::vector<std::wstring> pending{FullDirectory(dir)};
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        const Listing listing = ListFolder(folder);
        for (const std::wstring& name : listing.files)
            if (MatchesMask(name, mask)) found.push_back(Join(folder, name));
        if (!recursive) break;
        for (auto sub = listing.folders.rbegin(); sub != listing.folders.rend(); ++sub)
            pending.push_back(Join(folder, *sub));
    }
    return found;
}

std::vector<std::wstring> ExpandWildcards(const std::wstring& pattern) {
    const std::size_t start = LastComponentStart(pattern);
    const std::wstring last = pattern.substr(start);
    // "" is the current directory, "C:" the current directory of drive C:; its long name,
    // so that two spellings of one folder give the same names.
    const std::wstring folder = LongPathName(FullDirectory(pattern.substr(0, start)));
    std::vector<std::wstring> found;
    for (const std::wstring& name : ListFolder(folder).files)
        if (MatchesPattern(name, last)) found.push_back(Join(folder, name));
    return found;
}

}  // namespace plat
