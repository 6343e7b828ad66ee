#pragma once
// A move-only owner for Win32 handles: closes once, never twice.

#include <windows.h>

#include <utility>

namespace plat {

// Traits: `static T Invalid()` and `static bool Close(T)`.
template <typename T, typename Traits>
class UniqueHandle {
    static T Invalid() { return Traits::Invalid(); }

public:
    UniqueHandle() = default;
    explicit UniqueHandle(T h) : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, Invalid())) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, Invalid()));
        return *this;
    }
    ~UniqueHandle() { reset(); }

    T get() const { return h_; }
    explicit operator bool() const { return h_ != Invalid(); }
    T release() { return std::exchange(h_, Invalid()); }
    // Returns what the close function returned (TRUE when there was nothing to close).
    bool reset(T h = Invalid()) {
        bool ok = true;
        if (h_ != Invalid()) ok = Traits::Close(h_);
        h_ = h;
        return ok;
    }

private:
    T h_ = Invalid();
};

// CreateFileW and FindFirstFileW report failure as INVALID_HANDLE_VALUE, not as null.
struct FileHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return CloseHandle(h) != 0; }
};
struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return FindClose(h) != 0; }
};

// Most other kernel objects (a file mapping, an event) report failure as null.
struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool Close(HANDLE h) { return CloseHandle(h) != 0; }
};

// A view of a file mapping (MapViewOfFile) is given back by UnmapViewOfFile.
struct ViewTraits {
    static const void* Invalid() { return nullptr; }
    static bool Close(const void* view) { return UnmapViewOfFile(view) != 0; }
};

using UniqueFile = UniqueHandle<HANDLE, FileHandleTraits>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;
using UniqueFind = UniqueHandle<HANDLE, FindHandleTraits>;
using UniqueView = UniqueHandle<const void*, ViewTraits>;

}  // namespace plat
