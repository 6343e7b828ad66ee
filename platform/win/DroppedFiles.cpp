/*
 * Asks the shell for each name's length, then for the name itself.
 */
#include "platform/win/DroppedFiles.h"

namespace plat {

std::vector<std::wstring> TakeDroppedFiles(HDROP drop) {
    std::vector<std::wstring> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length leaves out the terminating null: one more character is reserved, then cut.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        if (!name.empty()) names.push_back(std::move(name));
    }
    DragFinish(drop);
    return names;
}

}  // namespace plat
