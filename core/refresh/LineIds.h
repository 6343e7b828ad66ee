#pragma once
// Line ids: equal lines get equal ids, so that the alignment compares integers.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vrnl::refresh {

// Two lanes of multiply-xor, so that the multiplications do not wait on each other,
// and a final mix that brings every bit into the upper half, the part the table uses.
template <class U>
std::uint64_t HashOf(std::basic_string_view<U> s) {
    constexpr std::uint64_t k1 = 0xFF51AFD7ED558CCDull, k2 = 0xC4CEB9FE1A85EC53ull;
    const auto load8 = [](const unsigned char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    const auto load4 = [](const unsigned char* at) {
        std::uint32_t w;
        std::memcpy(&w, at, 4);
        return std::uint64_t{w};
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size() * sizeof(U);
    const unsigned char* const end = p + size;
    std::uint64_t h1 = 0x9E3779B97F4A7C15ull ^ size, h2 = 0x632BE59BD9B4E019ull;
    if (size >= 8) {
        for (; end - p >= 16; p += 16) {
            h1 = (h1 ^ load8(p)) * k1;
            h2 = (h2 ^ load8(p + 8)) * k2;
        }
        if (end - p > 8) h1 = (h1 ^ load8(p)) * k1;
        // The last 8 bytes, over some already taken: no loop for the rest.
        if (end != p) h2 = (h2 ^ load8(end - 8)) * k2;
    } else if (size >= 4) {
        h2 = (h2 ^ (load4(p) | load4(end - 4) << 32)) * k2;
    } else if (size > 0) {
        h2 = (h2 ^ (std::uint64_t{p[0]} | std::uint64_t{p[size / 2]} << 8 | std::uint64_t{end[-1]} << 16)) * k2;
    }
    std::uint64_t h = h1 ^ (h2 >> 31 | h2 << 33);
    h ^= h >> 33;
    h *= k1;
    h ^= h >> 29;
    h *= k2;
    return h ^ (h >> 32);
}

// Open addressing: a slot is two words, the upper half of the line's hash, which also
// places it, and id + 1; each id knows where its first line is (`where`, which TextOf
// reads). The table doubles when half full, so two sizes of the larger text are enough
// where the two texts mostly share their lines. Its vectors are the workspace's: at most
// half full, the table has room for four words an id, which the alignment takes over.
template <class U, class TextOf>
class LineIds {
public:
    // For texts of `lines` lines at most, with `ids` ids at most.
    LineIds(std::size_t lines, std::size_t ids, TextOf textOf, std::vector<std::uint32_t>& slots,
            std::vector<std::uint32_t>& where)
        : textOf_(textOf), slots_(slots), where_(where) {
        std::size_t size = 16;
        while (size < 2 * lines) size *= 2;
        slots_.assign(2 * size, 0);
        mask_ = size - 1;
        where_.clear();
        where_.reserve(ids);
    }
    static std::uint32_t TagOf(std::basic_string_view<U> text) {
        return static_cast<std::uint32_t>(HashOf(text) >> 32);
    }

    // Lines come in file order but their slots are anywhere: a slot asked for a few
    // lines ahead is in the cache when its line comes.
    void Prefetch(std::uint32_t tag) const { __builtin_prefetch(&slots_[2 * (tag & mask_)]); }

    std::uint32_t Intern(std::basic_string_view<U> text, std::uint32_t tag, std::uint32_t where) {
        if (2 * (where_.size() + 1) > mask_ + 1) Grow();
        for (std::size_t k = tag & mask_;; k = (k + 1) & mask_) {
            std::uint32_t* slot = &slots_[2 * k];
            if (slot[1] == 0) {
                const auto id = static_cast<std::uint32_t>(where_.size());
                where_.push_back(where);
                slot[0] = tag;
                slot[1] = id + 1;
                return id;
            }
            const std::uint32_t id = slot[1] - 1;
            if (slot[0] == tag && textOf_(where_[id]) == text) return id;
        }
    }
    std::size_t Count() const { return where_.size(); }

private:
    // The ids' tags come again from their texts: no second table is held for them, and a
    // workspace used again has room for the larger one already.
    void Grow() {
        const std::size_t size = 2 * (mask_ + 1);
        slots_.assign(2 * size, 0);
        mask_ = size - 1;
        for (std::size_t id = 0; id < where_.size(); ++id) {
            const std::uint32_t tag = TagOf(textOf_(where_[id]));
            std::size_t k = tag & mask_;
            while (slots_[2 * k + 1] != 0) k = (k + 1) & mask_;
            slots_[2 * k] = tag;
            slots_[2 * k + 1] = static_cast<std::uint32_t>(id + 1);
        }
    }

    TextOf textOf_;
    std::vector<std::uint32_t>& slots_;
    std::vector<std::uint32_t>& where_;
    std::size_t mask_ = 0;
};

}  // namespace vrnl::refresh
