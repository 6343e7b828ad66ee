#pragma once
// What the text files' reader and writer share: code units in either byte order, the
// size of their blocks, and how they report failures.
//
// Checked files raise EInOutError with the system's code. Unchecked files record the
// code instead: IOResult() returns and clears it, and while one is pending every
// operation does nothing (a read gives an empty line).
//
// Files are opened so that other programs may read them, but not write or delete
// them, while they are open.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io/ByteScan.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

enum class IoChecking { Checked, Unchecked };
enum class ByteOrder { Little, Big };

inline constexpr std::size_t kTextBufferSize = 256 * 1024;

// A unit of `value` as it lies in memory in a file of byte order `order` (this
// program runs on little-endian processors only).
template <CodeUnit U>
constexpr U UnitIn(ByteOrder order, std::uint32_t value) {
    if (order == ByteOrder::Little || sizeof(U) == 1) return static_cast<U>(value);
    if constexpr (sizeof(U) == 2) return static_cast<U>(((value & 0xFF) << 8) | ((value >> 8) & 0xFF));
    return static_cast<U>(((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
                          ((value >> 24) & 0xFF));
}

// Opens `name` with the text files' sharing (others may read, not write or delete);
// an invalid handle when it cannot.
UniqueFile OpenTextHandle(const std::wstring& name, unsigned long access, unsigned long disposition);

// Writes all of `size` bytes to the file, or returns the system's code of the failure
// (a write that makes no progress is a full disk); 0 when all went.
unsigned long WriteAllTo(void* file, const char* data, std::size_t size);

}  // namespace plat
