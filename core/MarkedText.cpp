/*
 * Tells from a file's first bytes which code units its text is in, and stops a rewrite that would
 * lose bytes. ReadHead passes up to four bytes to KindOf, which looks them up in a constant table,
 * and adds the file's size. CheckWholeUnits takes that result and throws through RefuseFile.
 */
#include "core/MarkedText.h"

#include <windows.h>

#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace vrnl {

using namespace std::string_view_literals;

namespace {

// The sv suffix keeps the zeros in the UTF-32 marks, where a plain C string would end.
constexpr TextKind kMarked[] = {
    {"\xFF\xFE\0\0"sv, 4, plat::ByteOrder::Little, L"UTF-32 LE"},
    {"\0\0\xFE\xFF"sv, 4, plat::ByteOrder::Big, L"UTF-32 BE"},
    {"\xEF\xBB\xBF"sv, 1, plat::ByteOrder::Little, L"UTF-8"},
    {"\xFF\xFE"sv, 2, plat::ByteOrder::Little, L"UTF-16 LE"},
    {"\xFE\xFF"sv, 2, plat::ByteOrder::Big, L"UTF-16 BE"},
};
constexpr TextKind kBytes{""sv, 1, plat::ByteOrder::Little, L""};

}  // namespace

const wchar_t* const kDataAfterTheEnd =
    L"текст в нём кончается символом конца текста (Ctrl+Z, код 26), а за ним идут другие данные, "
    L"которые при дублировании пропали бы.";

std::wstring KindShown(const wchar_t* name) {
    if (!*name) return L"без метки";
    const std::wstring shown = name;
    // Only UTF-8 is read as bytes either way: its mark is what sets it apart.
    return shown == L"UTF-8" ? shown + L" с меткой" : shown;
}

const TextKind& KindOf(std::string_view head) {
    for (const TextKind& k : kMarked)
        if (head.starts_with(k.mark)) return k;
    return kBytes;
}

FileHead ReadHead(const plat::UniqueFile& file) {
    char head[4];
    DWORD got = 0;
    // Reads from the handle's current offset, so the file must be at its start. A shorter file
    // gives fewer bytes; an empty one matches no mark.
    if (!ReadFile(file.get(), head, sizeof head, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    return {&KindOf(std::string_view(head, got)), static_cast<std::uint64_t>(size.QuadPart)};
}

void RefuseFile(const std::wstring& name, const std::wstring& why) {
    throw plat::Exception(L"Файл " + plat::ExtractFileName(name) + L" не изменён: " + why);
}

void CheckWholeUnits(const std::wstring& name, const FileHead& head) {
    const TextKind& kind = *head.kind;
    // A 7-byte UTF-16 file has 5 bytes after its mark, 5 % 2 = 1: refused.
    if (kind.unit > 1 && (head.size - kind.mark.size()) % kind.unit != 0)
        RefuseFile(name, L"он начинается с метки кодировки " + std::wstring(kind.name) +
                             L", но его длина после метки не кратна " + std::to_wstring(kind.unit) + L" байтам.");
}

}  // namespace vrnl
