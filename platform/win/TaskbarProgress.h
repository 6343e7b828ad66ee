#pragma once
// The progress a window's taskbar button shows (Windows 7 and later). Where the system
// has no such button, every call does nothing.

#include <windows.h>

#include <cstdint>

struct ITaskbarList3;

namespace plat {

class TaskbarProgress {
public:
    TaskbarProgress() = default;
    ~TaskbarProgress();
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void Show(HWND window, std::uint64_t done, std::uint64_t total);
    void Clear(HWND window);

private:
    ITaskbarList3* list_ = nullptr;
    bool tried_ = false;
};

}  // namespace plat
