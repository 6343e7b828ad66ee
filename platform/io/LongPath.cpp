#include "platform/io/LongPath.h"

#include <windows.h>

#include <string_view>
#include <vector>

#include "platform/io/Names.h"

namespace plat {

namespace {

// From here on a name is too long for some call: CreateDirectoryW stops at 248 (room
// for an 8.3 name after it), the others at 260.
constexpr std::size_t kLongest = 248;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "\\.\": a device, which no other spelling names.
bool IsDeviceName(const std::wstring& name) {
    return name.size() >= 4 && IsSeparator(name[0]) && IsSeparator(name[1]) && name[2] == L'.' && IsSeparator(name[3]);
}

// "C:\..." or "\\server\...": a full path, that the system reads the same whatever
// folder is current.
bool IsFullPlain(const std::wstring& name) {
    if (name.size() >= 3 && IsDriveLetter(name[0]) && name[1] == L':' && IsSeparator(name[2])) return true;
    return name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

// Whether a component ends in a dot or a space, which the system trims off a plain
// name ("." and ".." are no names and are left to it).
bool HasTrimmedComponent(std::wstring_view path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsSeparator(path[i])) continue;
        const std::wstring_view part = path.substr(start, i - start);
        if (!part.empty() && part != L"." && part != L".." && (part.back() == L'.' || part.back() == L' ')) return true;
        start = i + 1;
    }
    return false;
}

std::wstring CurrentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    n = GetCurrentDirectoryW(n, dir.data());
    dir.resize(n);
    return Plain(dir);
}

// The current folder of drive `letter`: the process's own where that is the drive's,
// otherwise the one the system keeps for the drive (its root when there is none).
std::wstring CurrentFolderOf(wchar_t letter) {
    const std::wstring current = CurrentFolder();
    if (current.size() >= 2 && current[1] == L':' && (current[0] | 0x20) == (letter | 0x20)) return current;
    const wchar_t drive[] = {letter, L':', L'\0'};
    wchar_t full[MAX_PATH + 1] = L"";
    const DWORD n = GetFullPathNameW(drive, MAX_PATH + 1, full, nullptr);
    return n > 0 && n <= MAX_PATH ? std::wstring(full, n) : std::wstring{letter, L':', L'\\'};
}

// How much of a full plain path ("\" only) is its root, separator included: "C:\", or
// "\\server\share\" (the whole of a share's name when nothing follows it).
std::size_t RootLength(const std::wstring& full) {
    if (full.size() >= 2 && full[1] == L':') return std::min<std::size_t>(3, full.size());
    const std::size_t server = full.find(L'\\', 2);
    if (server == std::wstring::npos) return full.size();
    const std::size_t share = full.find(L'\\', server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
}

// The components of `rest` after those in `parts`: "." and empty ones go, ".." takes
// the last one off (never the root).
void Append(std::vector<std::wstring>& parts, std::wstring_view rest) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != L'\\') continue;
        const std::wstring_view part = rest.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.emplace_back(part);
    }
}

std::wstring Verbatim(const std::wstring& full) {
    // "\\server\share\..." is "\\?\UNC\server\share\...".
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

bool IsVerbatimName(const std::wstring& name) { return name.starts_with(L"\\\\?\\"); }

std::wstring Plain(const std::wstring& path) {
    if (!IsVerbatimName(path)) return path;
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    // Only a drive's path has a plain spelling ("\\?\Volume{...}\" has none).
    if (path.size() >= 6 && IsDriveLetter(path[4]) && path[5] == L':' && (path.size() == 6 || path[6] == L'\\'))
        return path.substr(4);
    return path;
}

std::wstring FullName(const std::wstring& name) {
    if (name.empty() || IsDeviceName(name)) return name;
    if (IsVerbatimName(name)) return Plain(name);
    std::wstring written = name;
    for (wchar_t& c : written)
        if (c == L'/') c = L'\\';
    // Where the components of `written` are read from: its own root, or a folder it is
    // relative to.
    std::wstring base;
    std::wstring_view rest = written;
    if (IsFullPlain(written)) {
        const std::size_t root = RootLength(written);
        base = written.substr(0, root);
        rest.remove_prefix(root);
    } else if (written.size() >= 2 && IsDriveLetter(written[0]) && written[1] == L':') {
        base = CurrentFolderOf(written[0]);
        rest.remove_prefix(2);
    } else if (written[0] == L'\\') {
        const std::wstring current = CurrentFolder();
        base = current.substr(0, RootLength(current));
        rest.remove_prefix(1);
    } else {
        base = CurrentFolder();
    }
    const std::size_t rootLength = RootLength(base);
    std::wstring full = base.substr(0, rootLength);
    std::vector<std::wstring> parts;
    Append(parts, std::wstring_view(base).substr(rootLength));
    Append(parts, rest);
    if (!parts.empty() && !full.empty() && full.back() != L'\\') full += L'\\';
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) full += L'\\';
        full += parts[i];
    }
    if (!parts.empty() && written.back() == L'\\') full += L'\\';
    return full;
}

std::wstring FullDirectory(const std::wstring& dir) {
    std::wstring full = FullName(dir.empty() ? L"." : dir);
    const bool driveRoot = full.size() == 3 && full[1] == L':';
    while (!driveRoot && full.size() > 1 && full.back() == L'\\') full.pop_back();
    return full;
}

std::wstring SystemName(const std::wstring& name) {
    if (name.empty() || IsVerbatimName(name) || IsDeviceName(name)) return name;
    // The common case, with nothing to look up.
    if (IsFullPlain(name) && name.size() < kLongest && !HasTrimmedComponent(name)) return name;
    const std::wstring full = FullName(name);
    if (full.size() < kLongest && !HasTrimmedComponent(full)) return name.size() < kLongest ? name : full;
    return Verbatim(full);
}

std::wstring SystemPattern(const std::wstring& folder, const std::wstring& pattern) {
    const std::wstring plain = Join(folder, pattern);
    if (IsVerbatimName(folder) || IsDeviceName(folder)) return plain;
    const std::wstring full = FullDirectory(folder);
    // The folder as FullDirectory reads it either way ("C:" is the drive's current folder).
    if (full.size() + 1 + pattern.size() < kLongest && !HasTrimmedComponent(full)) return Join(full, pattern);
    return Join(Verbatim(full), pattern);
}

}  // namespace plat
