#include "core/BatchRun.h"

#include <windows.h>

#include <unordered_map>

#include "core/DoubleFile.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"

namespace vrnl {

namespace {

// A file's full path as Windows compares names: without case.
std::wstring NameKey(const std::wstring& name) {
    std::wstring key = plat::FullPathName(name);
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// "a", "a и b", "a, b и c".
std::wstring JoinNames(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? L" и " : L", ";
        out += names[i];
    }
    return out;
}

constexpr wchar_t kNothingChanged[] = L"\nНи один файл не изменён.";

}  // namespace

std::wstring ConfirmQuestion(int selectedCount) {
    if (selectedCount == 1) return L"Дублировать строки в выделенном файле ?";
    // Russian: "в 21 файле", "в 101 файле", but "в 11 файлах", "в 2 файлах".
    const bool singular = selectedCount % 10 == 1 && selectedCount % 100 != 11;
    return L"Дублировать строки в " + std::to_wstring(selectedCount) + (singular ? L" файле ?" : L" файлах ?");
}

bool RewritesSource(const std::wstring& name) {
    return IsOn(Options.ToSource) || plat::SameFileName(SiblingName(name, Options.OutExt.str()), name);
}

void CheckSiblingTargets(const std::vector<std::wstring>& names) {
    // A bad extension names no sibling at all: DoubleFile refuses it before anything.
    if (!IsValidExtension(Options.OutExt.str())) return;
    std::unordered_map<std::wstring, std::size_t> selected;  // key -> index in names
    for (std::size_t i = 0; i < names.size(); ++i) selected.emplace(NameKey(names[i]), i);

    std::unordered_map<std::wstring, std::vector<std::size_t>> writers;  // sibling key -> its sources
    std::vector<std::wstring> order;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::wstring target = SiblingName(names[i], Options.OutExt.str());
        const std::wstring key = NameKey(target);
        const auto other = selected.find(key);
        // A sibling that names the file itself is that file rewritten in place.
        if (other != selected.end() && other->second != i)
            throw plat::Exception(L"Файл " + names[i] + L" записал бы результат в файл " + target +
                                  L", который тоже выделен." + kNothingChanged);
        auto& sources = writers[key];
        if (sources.empty()) order.push_back(key);
        sources.push_back(i);
    }
    for (const std::wstring& key : order) {
        const auto& sources = writers[key];
        if (sources.size() < 2) continue;
        std::vector<std::wstring> shown;
        for (std::size_t i : sources) shown.push_back(names[i]);
        throw plat::Exception(L"Файлы " + JoinNames(shown) + L" записали бы результат в один и тот же файл " +
                              SiblingName(names[sources.front()], Options.OutExt.str()) + L"." + kNothingChanged);
    }
}

void RunBatch(FileEntries& list, const ConfirmFn& confirm) {
    std::vector<int> chosen;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) chosen.push_back(i);
    if (chosen.empty()) return;
    std::vector<std::wstring> names;
    for (int i : chosen) names.push_back(list.Item(i));
    // Checked before the question: a run that would lose a file is not offered.
    if (!IsOn(Options.ToSource)) CheckSiblingTargets(names);
    if (IsOn(Options.ConfirmRun) && !confirm(ConfirmQuestion(static_cast<int>(chosen.size())))) return;

    for (std::size_t k = 0; k < names.size(); ++k) {
        try {
            DoubleFile(names[k]);
        } catch (plat::Exception& e) {
            // Which of the files it was, and how far the run got.
            e.AddDetail(plat::FullPathName(names[k]));
            if (names.size() > 1)
                e.AddDetail(L"Обработано файлов: " + std::to_wstring(k) + L" из " + std::to_wstring(names.size()));
            throw;
        }
        if (RewritesSource(names[k])) list.Deselect(chosen[k]);
    }
}

}  // namespace vrnl
