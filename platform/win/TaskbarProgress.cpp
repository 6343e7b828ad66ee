/*
 * Shows progress on a taskbar button through a COM object made at the first Show. Creation is
 * tried once: after a failure list_ stays null and later calls do nothing.
 */
#include "platform/win/TaskbarProgress.h"

#include <shobjidl.h>

namespace plat {

TaskbarProgress::~TaskbarProgress() {
    if (list_) list_->Release();
}

void TaskbarProgress::Show(HWND window, std::uint64_t done, std::uint64_t total) {
    if (!tried_) {
        tried_ = true;
        // The window thread has COM set up by the application (Initialize).
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                    reinterpret_cast<void**>(&list_))) ||
            FAILED(list_->HrInit())) {
            // Set when creation worked and only HrInit failed.
            if (list_) list_->Release();
            list_ = nullptr;
        }
    }
    if (!list_) return;
    list_->SetProgressState(window, TBPF_NORMAL);
    // A total of 0 is passed as 1, so 0 of 0 shows as 0 of 1.
    list_->SetProgressValue(window, done, total ? total : 1);
}

void TaskbarProgress::Clear(HWND window) {
    if (list_) list_->SetProgressState(window, TBPF_NOPROGRESS);
}

}  // namespace plat
