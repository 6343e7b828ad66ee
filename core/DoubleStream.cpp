#include "core/DoubleStream.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "core/DoubleFile.h"
#include "core/MarkedText.h"
#include "platform/io/ByteScan.h"
#include "platform/io/IoError.h"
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

// Whether the text from `from` on ends cleanly: no unit 26 that anything but more units
// 26 follows. Reads to the end of the file.
template <plat::CodeUnit U>
bool EndsCleanly(const plat::UniqueFile& file, std::uint64_t from, plat::ByteOrder order, const FileControl& control) {
    SeekTo(file, from);
    const U eot = plat::UnitIn<U>(order, 26);
    std::unique_ptr<U[]> units(new U[kBlock / sizeof(U)]);
    bool ended = false;  // a unit 26 has been seen
    for (;;) {
        ThrowIfStopped(control);
        DWORD got = 0;
        if (!ReadFile(file.get(), units.get(), kBlock, &got, nullptr)) plat::RaiseLastIoError(ERROR_READ_FAULT);
        if (got == 0) return true;
        U* p = units.get();
        U* end = p + got / sizeof(U);
        if (!ended) {
            p = plat::FindUnit<U>(p, end, eot);
            if (!p) continue;
            ended = true;
        }
        for (; p < end; ++p)
            if (*p != eot) return false;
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

}  // namespace

void DoubleStream(plat::UniqueFile input, plat::UniqueFile output, const TOptions& options,
                  plat::TempFile::NameSource spoolNames, const FileControl& control, const std::wstring& name) {
    // A file read partly already (a script's "(first & vrnlc -) < file") is taken from
    // where it stands, as a pipe is.
    std::optional<plat::TempFile> spool;
    if (GetFileType(input.get()) != FILE_TYPE_DISK || Offset(input) != 0) {
        Spool(input, spool, std::move(spoolNames), control);
        input = plat::OpenForReading(spool->Name());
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
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), output.get(), GetCurrentProcess(), &own, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            plat::RaiseLastIoError(ERROR_INVALID_HANDLE);
        takeBack = plat::UniqueFile(own);
    }
    SeekTo(input, 0);
    plat::TextWriter out(plat::kTextBufferSize, plat::WriteMode::Stream);
    out.Attach(std::move(output), L"«стандартный вывод»");
    try {
        DoubleText(name, std::move(input), head, options, out, plat::kTextBufferSize, control);
        out.Close();
    } catch (...) {
        out.Abandon();
        if (takeBack) {
            // The file as it was before: what was written of a text refused goes.
            SeekTo(takeBack, outputStart);
            SetEndOfFile(takeBack.get());
        }
        throw;
    }
}

}  // namespace vrnl
