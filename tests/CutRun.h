#pragma once
// A run that was cut, as it leaves its folder beside the files: the folder of kept texts
// with the run's record, the old texts of the files it had replaced, and a temporary
// file of the one it was composing. For the tests of the next run, which finishes it.

#include <string>
#include <utility>
#include <vector>

#include "core/KeptFolders.h"
#include "core/RunRecord.h"
#include "tests/TestFolder.h"

namespace test {

inline constexpr wchar_t kCutRunStarted[] = L"2026-12-17 10.42.05";

// Makes it in `dir` (a full path, without its backslash), holding `kept` (name, old
// text); returns the folder.
inline std::wstring MakeCutRun(const std::wstring& dir, const std::vector<std::pair<std::wstring, std::string>>& kept) {
    const std::wstring folder = dir + L"\\" + vrnl::kKeptFolderPrefix + kCutRunStarted;
    CreateDirectoryW(folder.c_str(), nullptr);
    vrnl::RunRecordEntries entries;
    entries.started = kCutRunStarted;
    WriteBytes(folder + L"\\" + vrnl::kRunRecordName, vrnl::FormatRunRecord(entries));
    for (const auto& [name, text] : kept) WriteBytes(folder + L"\\" + name, text);
    WriteBytes(folder + L"\\vrnl.tmp", "#part");
    return folder;
}

// What the next run says of it, having recycled `kept` old texts.
inline std::wstring CutRunFinished(const std::wstring& dir, std::size_t kept) {
    return L"Прерванный запуск от " + std::wstring(kCutRunStarted) + L" в папке " + dir +
           L" завершён: прежние тексты файлов (" + std::to_wstring(kept) + L") помещены в Корзину.";
}

}  // namespace test
