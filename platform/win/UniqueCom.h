#pragma once
// A move-only owner of a COM interface pointer: released once, never twice, and never
// forgotten on a path that returns early.

#include <utility>

namespace plat {

template <typename I>
class UniqueCom {
public:
    UniqueCom() = default;
    UniqueCom(const UniqueCom&) = delete;
    UniqueCom& operator=(const UniqueCom&) = delete;
    UniqueCom(UniqueCom&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    UniqueCom& operator=(UniqueCom&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = std::exchange(o.p_, nullptr);
        }
        return *this;
    }
    ~UniqueCom() { reset(); }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Where a call that makes an interface puts it (IID_PPV_ARGS); what was held goes first.
    I** Put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }

private:
    I* p_ = nullptr;
};

}  // namespace plat
