#include "core/RefreshFile.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <tuple>
#include <vector>

#include "core/MarkedText.h"
#include "platform/io/IoError.h"
#include "platform/io/LineRule.h"
#include "platform/io/Names.h"
#include "platform/io/SideBySide.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"
#include "platform/io/UniqueHandle.h"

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
            if (mapping_) view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
        }
        if (view_) {
            bytes_ = std::string_view(static_cast<const char*>(view_.get()), static_cast<std::size_t>(bytes));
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
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;
    std::string_view Bytes() const { return bytes_; }

private:
    plat::UniqueFile file_;  // open while mapped: no other program writes it meanwhile
    plat::UniqueKernelHandle mapping_;
    plat::UniqueView view_;  // of mapping_
    std::string copy_;
    std::string_view bytes_;
};

// ---- Memory kept from one refresh to the next ----------------------------------------

// A fresh page of memory is dear here (on a virtual machine some 13 us a page, more than
// the work done in it), a refresh of a large file works in megabytes of them, and the
// system takes large blocks back as soon as they are freed. So the lines and the
// refresh's workspace are kept for the next refresh: a run over many files, or any later
// refresh in the process, works in pages already touched. A run composes files on
// several threads at once, each in a scratch of its own.
template <class U>
struct TextLines {
    std::vector<std::basic_string_view<U>> doubled, fresh;
};

struct Scratch {
    RefreshWorkspace refresh;
    std::tuple<TextLines<char>, TextLines<char16_t>, TextLines<char32_t>> lines;

    template <class U>
    TextLines<U>& Lines() {
        return std::get<TextLines<U>>(lines);
    }
    // The bytes it holds, used or not.
    std::size_t Capacity() const {
        std::size_t n = refresh.Capacity();
        std::apply(
            [&](const auto&... text) {
                ((n += text.doubled.capacity() * sizeof text.doubled[0] + text.fresh.capacity() * sizeof text.fresh[0]),
                 ...);
            },
            lines);
        return n;
    }
};

// The scratches not in use, for the life of the process. At most kKeptBytes are kept in
// all: past that a scratch given back is freed, so that one huge file, or many threads,
// leave no more behind.
class ScratchPool {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    std::unique_ptr<Scratch> Take() {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (!free_.empty()) {
                Kept kept = std::move(free_.back());
                free_.pop_back();
                bytes_ -= kept.bytes;
                return std::move(kept.scratch);
            }
        }
        return std::make_unique<Scratch>();
    }

    void Give(std::unique_ptr<Scratch> scratch) noexcept {
        // Its lines view files about to be closed: none is kept, only their room.
        std::apply([](auto&... text) { ((text.doubled.clear(), text.fresh.clear()), ...); }, scratch->lines);
        const std::size_t bytes = scratch->Capacity();
        std::lock_guard<std::mutex> hold(mutex_);
        if (bytes_ + bytes > kKeptBytes) return;  // freed on the way out, after the lock
        try {
            free_.push_back({std::move(scratch), bytes});
            bytes_ += bytes;
        } catch (const std::bad_alloc&) {
        }
    }

private:
    struct Kept {
        std::unique_ptr<Scratch> scratch;
        std::size_t bytes;
    };
    std::mutex mutex_;  // guards what follows
    std::vector<Kept> free_;
    std::size_t bytes_ = 0;
};

ScratchPool& Scratches() {
    static ScratchPool pool;
    return pool;
}

// A scratch of the pool's for as long as it lives.
class ScratchLease {
public:
    ScratchLease() : scratch_(Scratches().Take()) {}
    ~ScratchLease() { Scratches().Give(std::move(scratch_)); }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    Scratch& operator*() const { return *scratch_; }

private:
    std::unique_ptr<Scratch> scratch_;
};

// The lines of a text held whole, by the reading rules (LineRule.h). False when the text
// ends at a unit 26 that anything but more of them follows.
template <plat::CodeUnit U>
bool SplitLines(std::string_view bytes, plat::ByteOrder order, std::vector<std::basic_string_view<U>>& lines) {
    const U* begin = reinterpret_cast<const U*>(bytes.data());
    return plat::SplitLines<U>(begin, begin + bytes.size() / sizeof(U), plat::LineUnits<U>(order), lines);
}

// A text this large is split, and its result written, on a second thread.
constexpr std::size_t kLargeText = std::size_t{1} << 20;


// Both texts' lines, side by side where the doubled file is large: each fills memory of
// its own, and on a large text that costs more than the scanning. Refuses either text
// that data follows after its end.
template <plat::CodeUnit U>
void SplitBoth(const std::wstring& source, const std::wstring& original, std::string_view doubledBytes,
               std::string_view originalBytes, const TextKind& kind, TextLines<U>& lines) {
    const std::size_t mark = kind.mark.size();
    bool doubledEnds = true, freshEnds = true;
    const auto splitDoubled = [&] {
        doubledEnds = SplitLines<U>(doubledBytes.substr(mark), kind.order, lines.doubled);
    };
    const auto splitFresh = [&] { freshEnds = SplitLines<U>(originalBytes.substr(mark), kind.order, lines.fresh); };
    if (doubledBytes.size() > kLargeText) {
        plat::SideBySide(splitDoubled, splitFresh);
    } else {
        splitFresh();
        splitDoubled();
    }
    if (!doubledEnds) RefuseFile(source, kDataAfterTheEnd);
    if (!freshEnds)
        RefuseFile(source,
                   L"в новом оригинале " + plat::ExtractFileName(original) +
                       L" текст кончается символом конца текста (Ctrl+Z, код 26), а за ним идут другие данные.");
}

// A refusal of the refresh said as the file's error.
void Refuse(const RefreshRefusal& refusal, const std::wstring& source, const std::wstring& original) {
    const std::wstring line = std::to_wstring(refusal.line);
    switch (refusal.problem) {
        case RefreshProblem::None: return;
        case RefreshProblem::NotDoubled:
            RefuseFile(source, L"он не читается как файл с удвоенными строками при нынешних параметрах (строка " +
                                   line + L").");
        case RefreshProblem::MarkInOriginal:
            RefuseFile(source, L"строка " + line + L" нового оригинала " + plat::ExtractFileName(original) +
                                   L" читалась бы в нём как пометка «#|».");
    }
}

// The result of the workspace's last refresh, read a new line at a time: it is never
// held whole. take(line) may stop it by returning false.
template <plat::CodeUnit U, class Take>
bool ForEachLine(const RefreshWorkspace& workspace, const TextLines<U>& lines, Take&& take) {
    RefreshLine<U> out[3];
    for (std::size_t j = 0; j < lines.fresh.size(); ++j) {
        const std::size_t n = RefreshedLines<U>(workspace, lines.doubled, lines.fresh, j, out);
        for (std::size_t k = 0; k < n; ++k)
            if (!take(out[k])) return false;
    }
    return true;
}

// Whether the result is the very lines the doubled file has.
template <plat::CodeUnit U>
bool SameLines(const RefreshWorkspace& workspace, const TextLines<U>& lines, const RefreshUnits<U>& units) {
    std::size_t i = 0;
    const bool same = ForEachLine<U>(workspace, lines, [&](const RefreshLine<U>& l) {
        if (i == lines.doubled.size()) return false;
        const std::size_t prefix = l.prefix == RefreshLine<U>::Prefix::None   ? 0
                                   : l.prefix == RefreshLine<U>::Prefix::Hash ? 1
                                                                              : 3;
        const std::basic_string_view<U> d = lines.doubled[i++];
        if (d.size() != prefix + l.text.size() || d.substr(prefix) != l.text) return false;
        if (prefix > 0 && d[0] != units.hash) return false;
        return prefix < 3 || (d[1] == units.bar && d[2] == units.space);
    });
    return same && i == lines.doubled.size();
}

// The result written as it is made, in the file's units after its mark: no second copy
// of the text is held. A large result is written on a thread of its own.
template <plat::CodeUnit U>
void Write(const RefreshWorkspace& workspace, const TextLines<U>& lines, const RefreshUnits<U>& units,
           const TextKind& kind, bool large, plat::TempFile::NameSource tempNames, ComposedText& composed) {
    composed.tmp.emplace(std::move(tempNames), plat::kTextBufferSize,
                         large ? plat::WriteMode::Background : plat::WriteMode::Direct);
    plat::TextWriter& writer = composed.tmp->Writer();
    writer.Write(kind.mark);
    const U markUnits[3] = {units.hash, units.bar, units.space};
    const U lineEnd[2] = {plat::UnitIn<U>(kind.order, 13), plat::UnitIn<U>(kind.order, 10)};
    const auto bytes = [](const U* at, std::size_t n) {
        return std::string_view(reinterpret_cast<const char*>(at), n * sizeof(U));
    };
    ForEachLine<U>(workspace, lines, [&](const RefreshLine<U>& l) {
        if (l.prefix == RefreshLine<U>::Prefix::Hash) writer.Write(bytes(markUnits, 1));
        if (l.prefix == RefreshLine<U>::Prefix::Mark) writer.Write(bytes(markUnits, 3));
        writer.Write(bytes(l.text.data(), l.text.size()));
        writer.Write(bytes(lineEnd, 2));
        return true;
    });
    composed.tmp->Finish();
}

template <plat::CodeUnit U>
RefreshedText Refreshed(const std::wstring& source, const std::wstring& original, std::string_view doubledBytes,
                        std::string_view originalBytes, const TextKind& kind, const TOptions& options,
                        std::unique_ptr<ComposedText> composed, plat::TempFile::NameSource tempNames, bool compose) {
    const ScratchLease scratch;
    TextLines<U>& lines = (*scratch).Lines<U>();
    SplitBoth<U>(source, original, doubledBytes, originalBytes, kind, lines);
    const RefreshUnits<U> units{plat::UnitIn<U>(kind.order, '#'), plat::UnitIn<U>(kind.order, '|'),
                                plat::UnitIn<U>(kind.order, ' ')};
    RefreshWorkspace& workspace = (*scratch).refresh;
    RefreshedText result;
    Refuse(Refresh<U>(lines.doubled, lines.fresh, IsOn(options.SkipEmpty), IsOn(options.SkipHashed), units, workspace,
                      result.counts),
           source, original);
    // In place, a result of the very lines the file has is nothing to put in place: the
    // file stays as it is, byte for byte, and nothing is kept or recycled.
    composed->unchanged = composed->rewritesSource && SameLines<U>(workspace, lines, units);
    if (compose && !composed->unchanged)
        Write<U>(workspace, lines, units, kind, doubledBytes.size() > kLargeText, std::move(tempNames), *composed);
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
                               L" разные метки кодировки (" + KindShown(kind.name) + L" и " + KindShown(originalKind.name) + L").");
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

std::wstring RefreshSummary(std::size_t files, const RefreshCounts& c, bool dryRun, std::size_t added) {
    std::wstring text = (dryRun ? L"Будет обновлено файлов: " : L"Обновлено файлов: ") + Grouped(files) +
                        L". Строк без изменений: " + Grouped(c.unchanged) + L", изменённых: " + Grouped(c.changed) +
                        (dryRun ? L" (будут помечены «#|»)" : L" (помечены «#|»)") + L", новых: " + Grouped(c.added) +
                        L", удалённых: " + Grouped(c.removed) + L".";
    if (added > 0) text += (dryRun ? L" Будет добавлено новых: " : L" Добавлено новых: ") + Grouped(added) + L".";
    return text;
}

}  // namespace vrnl
