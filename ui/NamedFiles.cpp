/*
 * Turns a list of named paths into one folder to open, the files named in it, and a message about
 * the names left out. SortNamed must settle the folder before it splits the files, since files and
 * folders alike are then compared with it. LeftOutText works from that result alone.
 */
#include "ui/NamedFiles.h"

#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"

namespace vrnl {

NamedFiles SortNamed(const std::vector<std::wstring>& names) {
    NamedFiles named;
    std::vector<std::wstring> folders;  // named folders, full
    std::vector<std::wstring> files;    // named files, full
    for (const std::wstring& name : names) {
        // A name ending in a dot (Linux tools and shares make them) is that very name.
        const std::wstring full = plat::FullName(name);
        if (plat::FileExists(full))
            files.push_back(full);
        else if (plat::DirectoryExists(full))
            folders.push_back(plat::FullDirectory(full));
        else
            named.missing.push_back(name);
    }
    // The first file outranks even a folder named before it: D:\a followed by D:\b\x.txt opens
    // D:\b, and D:\a goes to `elsewhere`.
    if (!files.empty())
        named.folder = plat::ParentOf(files.front());
    else if (!folders.empty())
        named.folder = folders.front();
    for (const std::wstring& file : files) {
        if (plat::SameFileName(plat::ParentOf(file), named.folder))
            named.files.push_back(plat::ExtractFileName(file));
        else
            named.elsewhere.push_back(file);
    }
    for (const std::wstring& folder : folders)
        if (!plat::SameFileName(folder, named.folder)) named.elsewhere.push_back(folder);
    return named;
}

std::wstring LeftOutText(const NamedFiles& named) {
    if (named.missing.empty() && named.elsewhere.empty()) return {};
    std::wstring text = named.folder.empty() ? L"Ничего из названного открыть нельзя."
                                             : L"Открыта папка " + named.folder + L". Не открыто:";
    // A long list is cut: the box stays on the screen.
    constexpr std::size_t kShown = 10;
    // One count runs across both lists, so missing names take the places first: with 8 missing and
    // 5 elsewhere, 8 and 2 are listed and the last line counts 3 more.
    std::size_t shown = 0, all = named.missing.size() + named.elsewhere.size();
    const auto add = [&](const std::vector<std::wstring>& names, const wchar_t* why) {
        for (const std::wstring& n : names)
            if (shown++ < kShown) text += L"\n" + n + why;
    };
    add(named.missing, L" (нет такого файла или папки)");
    add(named.elsewhere, L" (в другой папке)");
    if (all > kShown) text += L"\n... и ещё " + std::to_wstring(all - kShown);
    return text;
}

}  // namespace vrnl
