#include "core/DoubleFile.h"

#include <windows.h>

#include "core/Options.h"
#include "core/KeptOriginals.h"
#include "core/TempNames.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"
#include "platform/io/Names.h"

namespace vrnl {

using namespace std::string_view_literals;

namespace {

// The byte order marks, in the order they are tested: UTF-32 LE before UTF-16 LE,
// whose mark it begins with.
struct MarkedKind {
    TextEncoding encoding;
    std::string_view mark;
    unsigned unit;  // bytes in a code unit
    plat::ByteOrder order;
    const wchar_t* name;
};
constexpr MarkedKind kMarked[] = {
    {TextEncoding::Utf32LE, "\xFF\xFE\0\0"sv, 4, plat::ByteOrder::Little, L"UTF-32 LE"},
    {TextEncoding::Utf32BE, "\0\0\xFE\xFF"sv, 4, plat::ByteOrder::Big, L"UTF-32 BE"},
    {TextEncoding::Utf8, "\xEF\xBB\xBF"sv, 1, plat::ByteOrder::Little, L"UTF-8"},
    {TextEncoding::Utf16LE, "\xFF\xFE"sv, 2, plat::ByteOrder::Little, L"UTF-16 LE"},
    {TextEncoding::Utf16BE, "\xFE\xFF"sv, 2, plat::ByteOrder::Big, L"UTF-16 BE"},
};
constexpr MarkedKind kBytes{TextEncoding::Bytes, ""sv, 1, plat::ByteOrder::Little, L""};

const MarkedKind& KindOf(std::string_view head) {
    for (const MarkedKind& k : kMarked)
        if (head.starts_with(k.mark)) return k;
    return kBytes;
}

// A file this program will not rewrite, because the rewrite would lose part of it. By
// its name alone: a run adds the full path on a line of its own.
[[noreturn]] void Refuse(const std::wstring& name, const std::wstring& why) {
    throw plat::Exception(L"Файл " + plat::ExtractFileName(name) + L" не изменён: " + why);
}

template <plat::CodeUnit U>
struct CopyRule {
    bool skipEmpty;
    bool skipHashed;
    U hash;

    // A line's length counts up to its first NUL, so a NUL-led line is empty and never
    // "begins with #". Only the first unit matters, which lets a long line be decided
    // from its first piece.
    bool WantsCopy(std::basic_string_view<U> line) const {
        const bool empty = line.empty() || line[0] == U(0);
        if (empty) return !skipEmpty;
        return !(skipHashed && line[0] == hash);
    }
};

template <plat::CodeUnit U>
std::string_view Bytes(std::basic_string_view<U> units) {
    return {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(U)};
}

// Streams the rest of a line that did not fit in the reader's buffer.
template <plat::CodeUnit U>
void CopyRestOfLine(plat::BasicTextReader<U>& in, plat::TextWriter& out) {
    bool done = false;
    while (!done) out.Write(Bytes(in.ReadLinePiece(done)));
}

template <plat::CodeUnit U>
void Transform(plat::BasicTextReader<U>& in, plat::TextWriter& out, const CopyRule<U>& rule, plat::ByteOrder order) {
    constexpr std::size_t u = sizeof(U);
    const U hash = rule.hash;
    const U lineEnd[2] = {plat::UnitIn<U>(order, '\r'), plat::UnitIn<U>(order, '\n')};
    const std::basic_string_view<U> lineEndUnits(lineEnd, 2);
    const std::basic_string_view<U> hashUnit(&hash, 1);
    // The end test stands after the body: an empty input still gives one (empty) line.
    do {
        const typename plat::BasicTextReader<U>::Position start = in.Tell();
        bool done = false;
        std::basic_string_view<U> piece = in.ReadLinePiece(done);
        const bool copy = rule.WantsCopy(piece);
        const std::size_t n = piece.size() * u;
        if (done && 2 * n + 5 * u <= out.Capacity()) {
            // The common case, composed straight in the output buffer.
            const std::size_t size = copy ? 2 * n + 5 * u : n + 2 * u;
            char* p = out.Reserve(size);
            const char* data = reinterpret_cast<const char*>(piece.data());
            if (copy) {
                std::memcpy(p, &hash, u);
                p += u;
                plat::CopyWithSlack(p, data, n);
                p += n;
                std::memcpy(p, lineEnd, 2 * u);
                p += 2 * u;
            }
            plat::CopyWithSlack(p, data, n);
            std::memcpy(p + n, lineEnd, 2 * u);
            out.Advance(size);
            continue;
        }
        // Otherwise through the writer's own buffering. A line longer than the reader's
        // buffer comes in pieces, and its second copy is read again from the input
        // rather than kept, so that memory stays bounded.
        const bool whole = done;
        if (copy) {
            out.Write(Bytes(hashUnit));
            out.Write(Bytes(piece));
            if (!whole) CopyRestOfLine(in, out);
            out.Write(Bytes(lineEndUnits));
            if (!whole) {
                in.Seek(start);
                piece = in.ReadLinePiece(done);
            }
        }
        out.Write(Bytes(piece));
        if (!done) CopyRestOfLine(in, out);
        out.Write(Bytes(lineEndUnits));
    } while (!in.Eof());
}

void ThrowIfCancelled(const DoublingControl& control) {
    if (control.cancel && control.cancel->load(std::memory_order_relaxed)) throw ERunCancelled();
}

// Doubles the text after the mark, in units of U; raises when the text would end at a
// Ctrl+Z that other data follows, which the rewrite would lose.
template <plat::CodeUnit U>
void DoubleUnits(const std::wstring& name, plat::UniqueFile file, const MarkedKind& kind, const TOptions& options,
                 std::size_t bufferBytes, const DoublingControl& control, plat::TextWriter& out) {
    plat::BasicTextReader<U> in(plat::IoChecking::Checked, bufferBytes / sizeof(U), kind.order);
    if (control.cancel || control.progress)
        in.OnFill([&control](std::uint64_t bytesRead) {
            ThrowIfCancelled(control);
            if (control.progress) control.progress(bytesRead);
        });
    in.Attach(std::move(file), kind.mark.size());
    const CopyRule<U> rule{IsOn(options.SkipEmpty), IsOn(options.SkipHashed), plat::UnitIn<U>(kind.order, '#')};
    Transform(in, out, rule, kind.order);
    if (!in.OnlyEndPaddingFollows())
        Refuse(name,
               L"текст в нём кончается символом конца текста (Ctrl+Z, код 26), а за ним идут другие данные, "
               L"которые при дублировании пропали бы.");
    in.Close();
}

// In place: the old attributes give way to archive alone; should the replace fail,
// they are put back, so the source is left exactly as it was. The old text goes to
// `keepAs` where there is one.
void ReplaceSource(plat::TempFile& tmp, const std::wstring& source, const std::wstring& keepAs) {
    const std::uint32_t old = plat::FileGetAttr(source);
    // Most files are archive alone already: nothing to change then.
    const bool archiveAlone = old == FILE_ATTRIBUTE_ARCHIVE;
    if (!archiveAlone) plat::FileSetAttr(source, FILE_ATTRIBUTE_ARCHIVE);
    try {
        if (keepAs.empty())
            tmp.ReplaceInPlace(source);
        else
            tmp.ReplaceKeeping(source, keepAs);
    } catch (...) {
        if (old != INVALID_FILE_ATTRIBUTES && !archiveAlone) plat::FileSetAttr(source, old);
        throw;
    }
    // The kept text as it was, read-only, hidden or system as it may have been.
    if (!keepAs.empty() && old != INVALID_FILE_ATTRIBUTES && !archiveAlone) plat::FileSetAttr(keepAs, old);
}

}  // namespace

TextEncoding MarkedEncoding(std::string_view firstBytes) { return KindOf(firstBytes).encoding; }

std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext) {
    return plat::ChangeFileExt(fileName, L"." + ext);
}

void DoubleFile(const std::wstring& FileName) { DoubleFile(FileName, Options, DoublingBuffers{}, DoublingControl{}); }

void DoubleFile(const std::wstring& FileName, const DoublingBuffers& buffers) {
    DoubleFile(FileName, Options, buffers, DoublingControl{});
}

std::unique_ptr<DoubledText> ComposeDoubled(const std::wstring& FileName, const TOptions& options,
                                            const DoublingBuffers& buffers, const DoublingControl& control) {
    if (FileName.empty()) return nullptr;
    ThrowIfCancelled(control);
    // Every Win32 call would cut a name at a NUL, or take ":" for a stream: a bad
    // extension could name (and replace) another file than the sibling.
    if (!IsOn(options.ToSource) && !IsValidExtension(options.OutExt.str())) throw plat::EInOutError(ERROR_INVALID_NAME);

    plat::UniqueFile file = plat::OpenForReading(FileName);
    // The first bytes tell whether the file announces its encoding by a mark.
    char head[4];
    DWORD got = 0;
    if (!ReadFile(file.get(), head, sizeof head, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    const MarkedKind& kind = KindOf(std::string_view(head, got));
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size)) plat::RaiseLastIoError(ERROR_READ_FAULT);
    if (kind.unit > 1) {
        if ((static_cast<std::uint64_t>(size.QuadPart) - kind.mark.size()) % kind.unit != 0)
            Refuse(FileName, L"он начинается с метки кодировки " + std::wstring(kind.name) +
                                 L", но его длина после метки не кратна " + std::to_wstring(kind.unit) +
                                 L" байтам.");
    }

    // Beside the source, so that putting the result in place is a rename on one volume.
    // A file of several buffers is written on a thread of its own while the next lines
    // are composed; for a small one, starting that thread would cost more than it saves.
    const bool large = static_cast<std::uint64_t>(size.QuadPart) > 2 * buffers.output;
    auto doubled = std::make_unique<DoubledText>();
    doubled->source = FileName;
    // A sibling with the source's own extension names the source itself.
    doubled->target = IsOn(options.ToSource) ? FileName : SiblingName(FileName, options.OutExt.str());
    doubled->inPlace = IsOn(options.ToSource) || plat::SameFileName(doubled->target, FileName);
    // A run that keeps the old texts writes in place into its folder of them: the one
    // folder that the run's new names go to, whatever the files' folder holds.
    const plat::WriteMode mode = large ? plat::WriteMode::Background : plat::WriteMode::Direct;
    if (control.keep && doubled->inPlace)
        doubled->tmp.emplace([keep = control.keep] { return keep->TempName(); }, buffers.output, mode);
    else
        doubled->tmp.emplace(TempNamesIn(plat::ExtractFilePath(FileName)), buffers.output, mode);
    plat::TempFile& tmp = *doubled->tmp;
    tmp.Writer().Write(kind.mark);
    switch (kind.unit) {
        case 2:
            DoubleUnits<char16_t>(FileName, std::move(file), kind, options, buffers.input, control, tmp.Writer());
            break;
        case 4:
            DoubleUnits<char32_t>(FileName, std::move(file), kind, options, buffers.input, control, tmp.Writer());
            break;
        default: DoubleUnits<char>(FileName, std::move(file), kind, options, buffers.input, control, tmp.Writer()); break;
    }
    tmp.Finish();
    return doubled;
}

void PutInPlace(DoubledText& doubled, const DoublingControl& control) {
    // The last moment a stop leaves the file as it was.
    ThrowIfCancelled(control);
    plat::TempFile& tmp = *doubled.tmp;
    try {
        if (doubled.inPlace)
            return ReplaceSource(tmp, doubled.source, control.keep ? control.keep->PlaceFor(doubled.source) : L"");
        if (!control.keep) return tmp.MoveTo(doubled.target);
        // A new sibling replaces nothing; one that is there is kept as the source is.
        if (tmp.MoveToNew(doubled.target)) return;
        tmp.ReplaceKeeping(doubled.target, control.keep->PlaceFor(doubled.target));
    } catch (...) {
        // The new text, kept where the error says, may be in the folder of kept texts.
        if (control.keep && tmp.Kept()) control.keep->MustStay();
        throw;
    }
}

void DoubleFile(const std::wstring& FileName, const TOptions& options, const DoublingBuffers& buffers,
                const DoublingControl& control) {
    if (const auto doubled = ComposeDoubled(FileName, options, buffers, control)) PutInPlace(*doubled, control);
}

}  // namespace vrnl
