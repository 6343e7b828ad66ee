#include "tests/Trash.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"
#include "tests/TestFolder.h"

namespace test {

namespace {

// "Z:" and backslashes: drive Z: is the whole Unix file system under Wine.
std::wstring WindowsPathOf(const std::string& unixPath) {
    std::wstring path = L"Z:" + plat::FromUtf8(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

// The .trashinfo "Path=" is a URL path: bytes of UTF-8, some as %XX.
std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The Unix path Wine gives a Windows one: how the trash names where an item was.
std::string UnixPathOf(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(const wchar_t*);
    static const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) throw std::runtime_error("not under Wine: no Unix path for the trash to name");
    char* unix = toUnix(path.c_str());
    if (!unix) return {};
    std::string out = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

}  // namespace

std::wstring TrashFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    return xdg ? WindowsPathOf(xdg) + L"\\Trash" : L"";
}

std::vector<Trashed> TrashedFrom(const std::wstring& dir) {
    std::vector<Trashed> found;
    const std::wstring info = TrashFolder() + L"\\info\\";
    std::string inside = UnixPathOf(dir);
    if (inside.empty()) return found;
    if (inside.back() != '/') inside += '/';
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((info + L"*.trashinfo").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
        const std::string text = ReadBytes(info + fd.cFileName);
        const std::size_t at = text.find("\nPath=");
        if (at == std::string::npos) continue;
        const std::size_t end = text.find('\n', at + 1);
        const std::string from = PercentDecoded(text.substr(at + 6, end - at - 6));
        if (from.rfind(inside, 0) != 0) continue;
        std::wstring name = fd.cFileName;
        name.resize(name.size() - std::wstring(L".trashinfo").size());
        found.push_back({name, plat::Join(dir, plat::FromUtf8(from.substr(inside.size())))});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return found;
}

std::wstring KeptFolderIn(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"Varnel \u2014 исходные файлы *").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return {};
    FindClose(h);
    return dir + fd.cFileName + L"\\";
}

// Wine makes the trash where it is missing, but not the folder it goes in: that folder
// ($XDG_DATA_HOME) is what goes away.
NoRecycleBin::NoRecycleBin() {
    const std::wstring home = plat::ExtractFilePath(TrashFolder());
    home_ = home.substr(0, home.size() > 0 ? home.size() - 1 : 0);
    if (home_.empty() || !MoveFileW(home_.c_str(), (home_ + L".away").c_str()))
        throw std::runtime_error("cannot take the trash away");
}

NoRecycleBin::~NoRecycleBin() { MoveFileW((home_ + L".away").c_str(), home_.c_str()); }

}  // namespace test
