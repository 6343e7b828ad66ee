#include "core/RefreshFile.h"

#include <windows.h>

#include <vector>

#include "core/MarkedText.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/TextReader.h"

namespace vrnl {

namespace {

// A file's bytes, read whole: the refresh holds both texts to align them.
std::string ReadWhole(const std::wstring& path, const FileControl& control) {
    plat::UniqueFile file = plat::OpenForReading(path);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t got = 0;
    constexpr std::size_t kBlock = 1 << 20;
    while (got < bytes.size()) {
        ThrowIfStopped(control);
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(std::min(kBlock, bytes.size() - got));
        if (!ReadFile(file.get(), bytes.data() + got, want, &n, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
        if (n == 0) break;  // shorter than it was a moment ago
        got += n;
        if (control.progress) control.progress(got);
    }
    bytes.resize(got);
    return bytes;
}

// The lines of a text by the reading rules: a line ends at CR LF or a lone CR, a unit 26
// ends the text, an empty text is one empty line. False when the text ends at a unit 26
// that anything but more of them follows.
template <plat::CodeUnit U>
bool SplitLines(std::string_view bytes, plat::ByteOrder order, std::vector<std::basic_string_view<U>>& lines) {
    const U* begin = reinterpret_cast<const U*>(bytes.data());
    const U* end = begin + bytes.size() / sizeof(U);
    const U cr = plat::UnitIn<U>(order, 13), lf = plat::UnitIn<U>(order, 10), eot = plat::UnitIn<U>(order, 26);
    const U* textEnd = begin;
    while (textEnd < end && *textEnd != eot) ++textEnd;
    for (const U* p = textEnd; p < end; ++p)
        if (*p != eot) return false;
    const U* p = begin;
    do {
        const U* start = p;
        while (p < textEnd && *p != cr) ++p;
        lines.emplace_back(start, static_cast<std::size_t>(p - start));
        if (p < textEnd) {
            ++p;
            if (p < textEnd && *p == lf) ++p;
        }
    } while (p < textEnd);
    return true;
}

std::wstring KindName(const TextKind& kind) { return *kind.name ? kind.name : L"без метки"; }

template <plat::CodeUnit U>
RefreshedText Refreshed(const std::wstring& source, const std::wstring& original, const std::string& doubledBytes,
                        const std::string& originalBytes, const TextKind& kind, const TOptions& options,
                        std::unique_ptr<ComposedText> composed, plat::TempFile::NameSource tempNames, bool compose) {
    const std::size_t mark = kind.mark.size();
    std::vector<std::basic_string_view<U>> doubled, fresh;
    if (!SplitLines<U>(std::string_view(doubledBytes).substr(mark), kind.order, doubled))
        RefuseFile(source, kDataAfterTheEnd);
    if (!SplitLines<U>(std::string_view(originalBytes).substr(mark), kind.order, fresh))
        RefuseFile(source,
                   L"в новом оригинале " + plat::ExtractFileName(original) +
                       L" текст кончается символом конца текста (Ctrl+Z, код 26), а за ним идут другие данные.");
    const RefreshUnits<U> units{plat::UnitIn<U>(kind.order, '#'), plat::UnitIn<U>(kind.order, '|'),
                                plat::UnitIn<U>(kind.order, ' ')};
    std::vector<RefreshLine<U>> out;
    RefreshedText result;
    const RefreshRefusal refusal =
        Refresh<U>(doubled, fresh, IsOn(options.SkipEmpty), IsOn(options.SkipHashed), units, out, result.counts);
    const std::wstring line = std::to_wstring(refusal.line);
    switch (refusal.problem) {
        case RefreshProblem::None: break;
        case RefreshProblem::NotDoubled:
            RefuseFile(source, L"он не читается как файл с удвоенными строками при нынешних параметрах (строка " +
                                   line + L").");
        case RefreshProblem::MarkNotFollowedByPair:
            RefuseFile(source, L"за пометкой «#|» в строке " + line + L" не следуют копия строки и её перевод.");
        case RefreshProblem::MarkInOriginal:
            RefuseFile(source, L"строка " + line + L" нового оригинала " + plat::ExtractFileName(original) +
                                   L" читалась бы в нём как пометка «#|».");
    }
    // In place, a result of the very lines the file has is nothing to put in place: the
    // file stays as it is, byte for byte, and nothing is kept or recycled.
    const auto sameLines = [&] {
        if (out.size() != doubled.size()) return false;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const RefreshLine<U>& l = out[i];
            const std::size_t prefix = l.prefix == RefreshLine<U>::Prefix::None   ? 0
                                       : l.prefix == RefreshLine<U>::Prefix::Hash ? 1
                                                                                  : 3;
            const std::basic_string_view<U> d = doubled[i];
            if (d.size() != prefix + l.text.size() || d.substr(prefix) != l.text) return false;
            if (prefix > 0 && d[0] != units.hash) return false;
            if (prefix == 3 && (d[1] != units.bar || d[2] != units.space)) return false;
        }
        return true;
    };
    if (!compose || (composed->rewritesSource && sameLines())) {
        result.composed = std::move(composed);
        return result;
    }
    // The result as bytes, in the file's units, after its mark.
    std::basic_string<U> text;
    const U hash = units.hash, bar = units.bar, space = units.space;
    const U lineEnd[2] = {plat::UnitIn<U>(kind.order, 13), plat::UnitIn<U>(kind.order, 10)};
    for (const RefreshLine<U>& l : out) {
        if (l.prefix != RefreshLine<U>::Prefix::None) text += hash;
        if (l.prefix == RefreshLine<U>::Prefix::Mark) {
            text += bar;
            text += space;
        }
        text += l.text;
        text.append(lineEnd, 2);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(U));
    composed->tmp.emplace(std::move(tempNames));
    composed->tmp->Writer().Write(kind.mark);
    composed->tmp->Writer().Write(bytes);
    composed->tmp->Finish();
    result.composed = std::move(composed);
    return result;
}

std::wstring Grouped(std::size_t n) {
    std::wstring digits = std::to_wstring(n);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, L' ');
    return digits;
}

}  // namespace

RefreshedText ComposeRefreshed(const std::wstring& source, const std::wstring& original, const std::wstring& target,
                               bool rewritesSource, const TOptions& options, plat::TempFile::NameSource tempNames,
                               const FileControl& control, bool compose) {
    ThrowIfStopped(control);
    if (!rewritesSource && !IsValidExtension(options.OutExt.str())) throw plat::EInOutError(ERROR_INVALID_NAME);
    const std::string doubledBytes = ReadWhole(source, control);
    const std::string originalBytes = ReadWhole(original, FileControl{control.stop, {}});
    const TextKind& kind = KindOf(std::string_view(doubledBytes).substr(0, 4));
    const TextKind& originalKind = KindOf(std::string_view(originalBytes).substr(0, 4));
    if (&kind != &originalKind)
        RefuseFile(source, L"у него и у нового оригинала " + plat::ExtractFileName(original) +
                               L" разные метки кодировки (" + KindName(kind) + L" и " + KindName(originalKind) + L").");
    CheckWholeUnits(source, FileHead{&kind, doubledBytes.size()});
    CheckWholeUnits(original, FileHead{&kind, originalBytes.size()});
    ThrowIfStopped(control);

    auto composed = std::make_unique<ComposedText>();
    composed->source = source;
    composed->target = target;
    composed->rewritesSource = rewritesSource;
    switch (kind.unit) {
        case 2:
            return Refreshed<char16_t>(source, original, doubledBytes, originalBytes, kind, options,
                                       std::move(composed), std::move(tempNames), compose);
        case 4:
            return Refreshed<char32_t>(source, original, doubledBytes, originalBytes, kind, options,
                                       std::move(composed), std::move(tempNames), compose);
        default:
            return Refreshed<char>(source, original, doubledBytes, originalBytes, kind, options, std::move(composed),
                                   std::move(tempNames), compose);
    }
}

std::wstring RefreshSummary(std::size_t files, const RefreshCounts& c) {
    return L"Обновлено файлов: " + Grouped(files) + L". Строк без изменений: " + Grouped(c.unchanged) +
           L", изменённых: " + Grouped(c.changed) + L" (помечены «#|»), новых: " + Grouped(c.added) + L", удалённых: " +
           Grouped(c.removed) + L".";
}

}  // namespace vrnl
