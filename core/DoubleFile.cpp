#include "core/DoubleFile.h"

#include <windows.h>

#include "core/Options.h"
#include "core/TempFile.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/TextFile.h"

namespace vrnl {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct CopyRule {
    bool skipEmpty;
    bool skipHashed;

    // A line's length counts up to its first NUL, so a NUL-led line is empty and never
    // "begins with #". Only the first byte matters, which lets a long line be decided
    // from its first piece.
    bool WantsCopy(std::string_view line) const {
        bool empty = line.empty() || line[0] == '\0';
        if (empty) return !skipEmpty;
        return !(skipHashed && line[0] == '#');
    }
};

// Streams the rest of a line that did not fit in the reader's buffer.
void CopyRestOfLine(plat::TextReader& in, plat::TextWriter& out) {
    bool done = false;
    while (!done) out.Write(in.ReadLinePiece(done));
}

void Transform(plat::TextReader& in, plat::TextWriter& out, CopyRule rule) {
    // The end test stands after the body: an empty input still gives one (empty) line.
    do {
        const plat::TextReader::Position start = in.Tell();
        bool done = false;
        std::string_view piece = in.ReadLinePiece(done);
        const bool copy = rule.WantsCopy(piece);
        if (done && 2 * piece.size() + 5 <= out.Capacity()) {
            // The common case, composed straight in the output buffer.
            const std::size_t n = piece.size();
            const std::size_t size = copy ? 2 * n + 5 : n + 2;
            char* p = out.Reserve(size);
            if (copy) {
                *p++ = '#';
                plat::CopyWithSlack(p, piece.data(), n);
                p += n;
                *p++ = '\r';
                *p++ = '\n';
            }
            plat::CopyWithSlack(p, piece.data(), n);
            p[n] = '\r';
            p[n + 1] = '\n';
            out.Advance(size);
            continue;
        }
        // Otherwise through the writer's own buffering. A line longer than the reader's
        // buffer comes in pieces, and its second copy is read again from the input
        // rather than kept, so that memory stays bounded.
        const bool whole = done;
        if (copy) {
            out.Write("#");
            out.Write(piece);
            if (!whole) CopyRestOfLine(in, out);
            out.Write(kLineEnd);
            if (!whole) {
                in.Seek(start);
                piece = in.ReadLinePiece(done);
            }
        }
        out.Write(piece);
        if (!done) CopyRestOfLine(in, out);
        out.Write(kLineEnd);
    } while (!in.Eof());
}

// In place: the old attributes give way to archive alone; should the replace fail,
// they are put back, so the source is left exactly as it was.
void ReplaceSource(TempFile& tmp, const std::wstring& source) {
    const std::uint32_t old = plat::FileGetAttr(source);
    plat::FileSetAttr(source, FILE_ATTRIBUTE_ARCHIVE);
    try {
        tmp.MoveTo(source);
    } catch (...) {
        if (old != INVALID_FILE_ATTRIBUTES) plat::FileSetAttr(source, old);
        throw;
    }
}

}  // namespace

std::wstring SiblingName(const std::wstring& fileName, const std::wstring& ext) {
    return plat::ChangeFileExt(fileName, L"." + ext);
}

void DoubleFile(const std::wstring& FileName) { DoubleFile(FileName, DoublingBuffers{}); }

void DoubleFile(const std::wstring& FileName, const DoublingBuffers& buffers) {
    if (FileName.empty()) return;
    // Every Win32 call would cut a name at a NUL, or take ":" for a stream: a bad
    // extension could name (and replace) another file than the sibling.
    if (!IsOn(Options.ToSource) && !IsValidExtension(Options.OutExt.str())) throw plat::EInOutError(ERROR_INVALID_NAME);

    plat::TextReader in(plat::IoChecking::Checked, buffers.input);
    in.Open(FileName);
    // Beside the source, so that putting the result in place is a rename on one volume.
    TempFile tmp(plat::ExtractFilePath(FileName), buffers.output);

    Transform(in, tmp.Writer(), CopyRule{IsOn(Options.SkipEmpty), IsOn(Options.SkipHashed)});
    in.Close();
    tmp.Finish();

    if (IsOn(Options.ToSource)) return ReplaceSource(tmp, FileName);
    const std::wstring target = SiblingName(FileName, Options.OutExt.str());
    // An extension equal to the source's own names the source itself.
    if (plat::SameFileName(target, FileName)) return ReplaceSource(tmp, FileName);
    tmp.MoveTo(target);
}

}  // namespace vrnl
