#include "core/DoubleStream.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "core/DoubleAhead.h"
#include "core/MarkedText.h"
#include "core/TextLook.h"
#include "platform/io/IoError.h"
#include "platform/io/FileUtil.h"
#include "platform/io/LineRule.h"
#include "platform/io/TextReader.h"
#include "platform/io/TextWriter.h"

namespace vrnl {

namespace {

constexpr std::size_t kBlock = 1 << 20;

std::uint64_t Offset(const plat::UniqueFile& file) {
    LARGE_INTEGER zero{}, at{};
    if (!SetFilePointerEx(file.get(), zero, &at, FILE_CURRENT)) plat::RaiseLastIoError(ERROR_SEEK);
    return static_cast<std::uint64_t>(at.QuadPart);
}

void SeekTo(const plat::UniqueFile& file, std::uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.get(), to, nullptr, FILE_BEGIN)) plat::RaiseLastIoError(ERROR_SEEK);
}

// Whether the text from `from` on ends cleanly by the reading rules: no unit 26 that
// anything but more units 26 follows. Reads to the end of the file.
template <plat::CodeUnit U>
bool EndsCleanly(const plat::UniqueFile& file, std::uint64_t from, plat::ByteOrder order, const FileControl& control) {
    SeekTo(file, from);
    const plat::LineUnits<U> rule(order);
    std::unique_ptr<U[]> units(new U[kBlock / sizeof(U)]);
    bool ended = false;  // the text's end has been seen
    for (;;) {
        ThrowIfStopped(control);
        DWORD got = 0;
        if (!ReadFile(file.get(), units.get(), kBlock, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
        if (got == 0) return true;
        const U* p = units.get();
        const U* end = p + got / sizeof(U);
        if (!ended) {
            p = plat::TextEnd<U>(p, end, rule);
            if (p == end) continue;
            ended = true;
        }
        if (!plat::OnlyEndOfText<U>(p, end, rule)) return false;
    }
}

bool TextEndsCleanly(const plat::UniqueFile& file, const FileHead& head, const FileControl& control) {
    const std::uint64_t from = head.kind->mark.size();
    switch (head.kind->unit) {
        case 2: return EndsCleanly<char16_t>(file, from, head.kind->order, control);
        case 4: return EndsCleanly<char32_t>(file, from, head.kind->order, control);
        default: return EndsCleanly<char>(file, from, head.kind->order, control);
    }
}

// The stream copied whole to a temporary file, which is then read as a file on a disk.
void Spool(const plat::UniqueFile& input, std::optional<plat::TempFile>& spool, plat::TempFile::NameSource names,
           const FileControl& control) {
    spool.emplace(std::move(names), kBlock, plat::WriteMode::Stream);
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        ThrowIfStopped(control);
        DWORD got = 0;
        if (!ReadFile(input.get(), block.get(), kBlock, &got, nullptr)) {
            // The writing end of a pipe closed: that is the stream's end.
            if (GetLastError() == ERROR_BROKEN_PIPE) break;
            plat::RaiseLastIoError(ERROR_READ_FAULT);
        }
        if (got == 0) break;
        spool->Writer().Write(std::string_view(block.get(), got));
    }
    spool->Close();
}

// The whole of `input`, from its start, to `output` as it is.
void CopyAsItIs(const plat::UniqueFile& input, plat::UniqueFile output, const FileControl& control) {
    SeekTo(input, 0);
    plat::TextWriter out(kBlock, plat::WriteMode::Direct);
    out.Attach(std::move(output));
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        ThrowIfStopped(control);
        DWORD got = 0;
        if (!ReadFile(input.get(), block.get(), kBlock, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
        if (got == 0) break;
        out.Write(std::string_view(block.get(), got));
    }
    out.Close();
}

}  // namespace

StreamOutcome DoubleStream(plat::UniqueFile input, plat::UniqueFile output, const TOptions& options,
                           plat::TempFile::NameSource spoolNames, const FileControl& control, const std::wstring& name,
                           bool force, const TextPieces& pieces) {
    // A file read partly already (a script's "(first & vrnlc -) < file") is taken from
    // where it stands, as a pipe is.
    std::optional<plat::TempFile> spool;
    if (GetFileType(input.get()) != FILE_TYPE_DISK || Offset(input) != 0) {
        Spool(input, spool, std::move(spoolNames), control);
        input = plat::OpenForReading(spool->Name());
    }
    if (!force) {
        // The handle the look reads through shares this one's place in the file.
        const FoundText found = LookAtText(plat::SecondHandle(input), options).found;
        if (found == FoundText::OneLine || found == FoundText::NotText)
            RefuseFile(name, std::wstring(FoundWords(found)) + L" (--force, чтобы всё же дублировать).");
        if (found == FoundText::Doubled || found == FoundText::SameWhenDoubled) {
            CopyAsItIs(input, std::move(output), control);
            return StreamOutcome::AsItCame;
        }
        SeekTo(input, 0);
    }
    const FileHead head = ReadHead(input);
    CheckWholeUnits(name, head);
    // Into a file on a disk the result goes as it is made, and is taken back should the
    // text be refused at its end; into a pipe or a console nothing can be taken back, so
    // the text's end is looked at first.
    const bool intoFile = GetFileType(output.get()) == FILE_TYPE_DISK;
    if (!intoFile && !TextEndsCleanly(input, head, control)) RefuseFile(name, kDataAfterTheEnd);
    std::uint64_t outputStart = 0;
    plat::UniqueFile takeBack;
    if (intoFile) {
        outputStart = Offset(output);
        takeBack = plat::SecondHandle(output);
    }
    try {
        DoubleAhead(name, std::move(input), head, options, std::move(output), L"«стандартный вывод»", pieces, control);
        return StreamOutcome::Doubled;
    } catch (...) {
        if (takeBack) {
            // The file as it was before: what was written of a text refused goes.
            SeekTo(takeBack, outputStart);
            SetEndOfFile(takeBack.get());
        }
        throw;
    }
}

}  // namespace vrnl
