#include "core/DoubleFile.h"

#include <windows.h>

#include "core/CopyRule.h"
#include "core/MarkedText.h"
#include "core/Options.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"
#include "platform/io/TextReader.h"

namespace vrnl {

namespace {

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
void Transform(plat::BasicTextReader<U>& in, plat::TextWriter& out, const CopyRule<U>& rule, plat::ByteOrder order,
               DoublingCounts& counts) {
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
        ++counts.lines;
        counts.copies += copy ? 1 : 0;
        const std::size_t n = piece.size() * u;
        if (done && DoubledLineBytes<U>(n) <= out.Capacity()) {
            // The common case, composed straight in the output buffer.
            const std::size_t size = copy ? DoubledLineBytes<U>(n) : n + 2 * u;
            char* p = out.Reserve(size);
            out.Advance(WriteDoubledLine<U>(p, reinterpret_cast<const char*>(piece.data()), n, copy, hash, lineEnd));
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

// Doubles the text from `offset` on, in units of U; raises when the text would end at a
// Ctrl+Z that other data follows, which the rewrite would lose.
template <plat::CodeUnit U>
DoublingCounts DoubleUnits(const std::wstring& name, plat::UniqueFile file, const TextKind& kind, std::uint64_t offset,
                           const TOptions& options, std::size_t bufferBytes, const FileControl& control,
                           plat::TextWriter& out) {
    plat::BasicTextReader<U> in(plat::IoChecking::Checked, bufferBytes / sizeof(U), kind.order);
    if (control.stop.Heeded() || control.progress)
        in.OnFill([&control](std::uint64_t bytesRead) {
            ThrowIfStopped(control);
            if (control.progress) control.progress(bytesRead);
        });
    in.Attach(std::move(file), offset);
    DoublingCounts counts;
    Transform(in, out, CopyRule<U>::Of(options, kind.order), kind.order, counts);
    if (!in.OnlyEndPaddingFollows()) RefuseFile(name, kDataAfterTheEnd);
    in.Close();
    return counts;
}

}  // namespace

std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext) {
    std::wstring sibling = plat::ChangeFileExt(fileName, L"." + ext);
    // A name that ends in its dot already ("a.", which Linux tools make) is that file itself.
    if (ext.empty() && sibling != fileName) sibling.pop_back();
    return sibling;
}

DoublingCounts DoubleText(const std::wstring& name, plat::UniqueFile file, const FileHead& head,
                          const TOptions& options, plat::TextWriter& out, std::size_t inputBuffer,
                          const FileControl& control) {
    out.Write(head.kind->mark);
    return DoubleTextFrom(name, std::move(file), *head.kind, head.kind->mark.size(), options, out, inputBuffer,
                          control);
}

DoublingCounts DoubleTextFrom(const std::wstring& name, plat::UniqueFile file, const TextKind& kind,
                              std::uint64_t offset, const TOptions& options, plat::TextWriter& out,
                              std::size_t inputBuffer, const FileControl& control) {
    DoublingCounts counts;
    switch (kind.unit) {
        case 2:
            counts = DoubleUnits<char16_t>(name, std::move(file), kind, offset, options, inputBuffer, control, out);
            break;
        case 4:
            counts = DoubleUnits<char32_t>(name, std::move(file), kind, offset, options, inputBuffer, control, out);
            break;
        default:
            counts = DoubleUnits<char>(name, std::move(file), kind, offset, options, inputBuffer, control, out);
            break;
    }
    counts.encoding = kind.name;
    return counts;
}

std::unique_ptr<ComposedText> ComposeDoubled(const std::wstring& source, const std::wstring& target,
                                             bool rewritesSource, const TOptions& options,
                                             plat::TempFile::NameSource tempNames, const DoublingBuffers& buffers,
                                             const FileControl& control) {
    if (source.empty()) return nullptr;
    ThrowIfStopped(control);
    // Every Win32 call would cut a name at a NUL, or take ":" for a stream: a bad
    // extension could name (and replace) another file than the sibling.
    if (!rewritesSource && !IsValidExtension(options.OutExt.str())) throw plat::EInOutError(ERROR_INVALID_NAME);

    plat::UniqueFile file = plat::OpenForReading(source);
    const FileHead head = ReadHead(file);
    CheckWholeUnits(source, head);

    auto composed = std::make_unique<ComposedText>();
    composed->source = source;
    composed->target = target;
    composed->rewritesSource = rewritesSource;
    if (!tempNames) {
        // A dry run: composed into a writer of no file, which keeps nothing.
        plat::TextWriter nowhere(buffers.output);
        composed->counts = DoubleText(source, std::move(file), head, options, nowhere, buffers.input, control);
        return composed;
    }
    // A file of several buffers is written on a thread of its own while the next lines
    // are composed; for a small one, starting that thread would cost more than it saves.
    const bool large = head.size > 2 * buffers.output;
    composed->tmp.emplace(std::move(tempNames), buffers.output,
                          large ? plat::WriteMode::Background : plat::WriteMode::Direct);
    plat::TempFile& tmp = *composed->tmp;
    composed->counts = DoubleText(source, std::move(file), head, options, tmp.Writer(), buffers.input, control);
    tmp.Finish();
    return composed;
}

}  // namespace vrnl
