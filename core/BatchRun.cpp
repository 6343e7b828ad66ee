#include "core/BatchRun.h"

#include "core/DoubleFile.h"
#include "core/Options.h"

namespace vrnl {

std::wstring ConfirmQuestion(int selectedCount) {
    if (selectedCount == 1) return L"Дублировать строки в выделенном файле ?";
    return L"Дублировать строки в " + std::to_wstring(selectedCount) + L" файлах ?";
}

void RunBatch(const FileEntries& list, const ConfirmFn& confirm) {
    int selected = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.Selected(i)) ++selected;
    if (selected == 0) return;
    if (IsOn(Options.ConfirmRun) && !confirm(ConfirmQuestion(selected))) return;

    for (int i = 0; i < list.Count(); ++i) {
        if (!list.Selected(i)) continue;
        DoubleFile(list.Item(i));
    }
}

}  // namespace vrnl
