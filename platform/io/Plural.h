#pragma once
// The form Russian gives a word after a number: "1 файл", "2 файла", "5 файлов"; "21
// файл", "11 файлов", "112 файлов".

#include <cstdint>

namespace plat {

inline const wchar_t* Plural(std::uint64_t n, const wchar_t* one, const wchar_t* few, const wchar_t* many) {
    const std::uint64_t tens = n % 100, ones = n % 10;
    if (tens >= 11 && tens <= 14) return many;
    if (ones == 1) return one;
    if (ones >= 2 && ones <= 4) return few;
    return many;
}

}  // namespace plat
