#include "core/RefreshFile.h"

#include <windows.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/MarkedText.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"
#include "platform/io/UniqueHandle.h"
#include "platform/io/ByteScan.h"

namespace vrnl {

namespace {

// A file's bytes, whole: the refresh holds both texts to align them. Mapped into
// memory, so that they are neither copied nor given fresh pages of their own; read into
// memory where a mapping cannot be made (a file too large for the address space).
class WholeFile {
public:
    WholeFile(const std::wstring& path, const FileControl& control) : file_(plat::OpenForReading(path)) {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file_.get(), &size)) plat::RaiseLastIoError(ERROR_READ_FAULT);
        const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
        if (bytes == 0) return;
        if (bytes <= SIZE_MAX / 2) {
            mapping_.reset(CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
            if (mapping_) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0);
        }
        if (view_) {
            bytes_ = std::string_view(static_cast<const char*>(view_), static_cast<std::size_t>(bytes));
            if (control.progress) control.progress(bytes);
            return;
        }
        if (bytes > SIZE_MAX / 2) throw plat::EInOutError(ERROR_NOT_ENOUGH_MEMORY);
        copy_.resize(static_cast<std::size_t>(bytes));
        std::size_t got = 0;
        constexpr std::size_t kBlock = 1 << 20;
        while (got < copy_.size()) {
            ThrowIfStopped(control);
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min(kBlock, copy_.size() - got));
            if (!ReadFile(file_.get(), copy_.data() + got, want, &n, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
            if (n == 0) break;  // shorter than it was a moment ago
            got += n;
            if (control.progress) control.progress(got);
        }
        copy_.resize(got);
        bytes_ = copy_;
    }
    ~WholeFile() {
        if (view_) UnmapViewOfFile(view_);
    }
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    std::string_view Bytes() const { return bytes_; }

private:
    plat::UniqueFile file_;  // open while mapped: no other program writes it meanwhile
    plat::UniqueKernelHandle mapping_;
    const void* view_ = nullptr;
    std::string copy_;
    std::string_view bytes_;
};

// The lines of a text by the reading rules: a line ends at CR LF or a lone CR, a unit 26
// ends the text, an empty text is one empty line. False when the text ends at a unit 26
// that anything but more of them follows.
template <plat::CodeUnit U>
bool SplitLines(std::string_view bytes, plat::ByteOrder order, std::vector<std::basic_string_view<U>>& lines) {
    // Searched, not written: the units are the caller's, read-only.
    U* begin = const_cast<U*>(reinterpret_cast<const U*>(bytes.data()));
    U* end = begin + bytes.size() / sizeof(U);
    const U cr = plat::UnitIn<U>(order, 13), lf = plat::UnitIn<U>(order, 10), eot = plat::UnitIn<U>(order, 26);
    U* textEnd = plat::FindUnit<U>(begin, end, eot);
    if (!textEnd) textEnd = end;
    for (const U* p = textEnd; p < end; ++p)
        if (*p != eot) return false;
    // Lines of message files run to some tens of units.
    lines.reserve(static_cast<std::size_t>(textEnd - begin) / 32 + 16);
    U* p = begin;
    do {
        U* start = p;
        U* found = plat::FindUnit<U>(p, textEnd, cr);
        p = found ? found : textEnd;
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
RefreshedText Refreshed(const std::wstring& source, const std::wstring& original, std::string_view doubledBytes,
                        std::string_view originalBytes, const TextKind& kind, const TOptions& options,
                        std::unique_ptr<ComposedText> composed, plat::TempFile::NameSource tempNames, bool compose) {
    const std::size_t mark = kind.mark.size();
    std::vector<std::basic_string_view<U>> doubled, fresh;
    // The two texts' lines side by side: each fills memory of its own, and on a large
    // text that costs more than the scanning.
    bool doubledEnds = true;
    std::thread other;
    const bool large = doubledBytes.size() > (1u << 20);
    if (large) other = std::thread([&] { doubledEnds = SplitLines<U>(doubledBytes.substr(mark), kind.order, doubled); });
    const bool freshEnds = SplitLines<U>(originalBytes.substr(mark), kind.order, fresh);
    if (large)
        other.join();
    else
        doubledEnds = SplitLines<U>(doubledBytes.substr(mark), kind.order, doubled);
    if (!doubledEnds) RefuseFile(source, kDataAfterTheEnd);
    if (!freshEnds)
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
    // Written as it is made, in the file's units after its mark: no second copy of the
    // text is held.
    // A large result is written on a thread of its own while the rest is composed.
    composed->tmp.emplace(std::move(tempNames), plat::kTextBufferSize,
                          large ? plat::WriteMode::Background : plat::WriteMode::Direct);
    plat::TextWriter& writer = composed->tmp->Writer();
    writer.Write(kind.mark);
    const U hash = units.hash, bar = units.bar, space = units.space;
    const U markUnits[3] = {hash, bar, space};
    const U lineEnd[2] = {plat::UnitIn<U>(kind.order, 13), plat::UnitIn<U>(kind.order, 10)};
    const auto bytes = [](const U* units, std::size_t n) {
        return std::string_view(reinterpret_cast<const char*>(units), n * sizeof(U));
    };
    for (const RefreshLine<U>& l : out) {
        if (l.prefix == RefreshLine<U>::Prefix::Hash) writer.Write(bytes(&hash, 1));
        if (l.prefix == RefreshLine<U>::Prefix::Mark) writer.Write(bytes(markUnits, 3));
        writer.Write(bytes(l.text.data(), l.text.size()));
        writer.Write(bytes(lineEnd, 2));
    }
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
    const WholeFile doubledFile(source, control);
    const WholeFile originalFile(original, FileControl{control.stop, {}});
    const std::string_view doubledBytes = doubledFile.Bytes(), originalBytes = originalFile.Bytes();
    const TextKind& kind = KindOf(doubledBytes.substr(0, 4));
    const TextKind& originalKind = KindOf(originalBytes.substr(0, 4));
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
