#pragma once
// The record a run keeps in each of its folders (the folder of kept texts beside the
// files, or with --no-keep a work folder of the same kind): written and flushed as the
// folder is made, before anything else is in it, and held open while the run goes, so
// that no other run takes it for a cut one. The run removes it as it puts its folder
// away; a run that is cut (a closed console, End task, a power cut) leaves it, and the
// next run in the files' folder finishes what the cut one left (CutRuns).
//
// The record is UTF-8 text, one entry a line, each line ending in CR LF:
//   Varnel: запись о запуске 1
//   started=2026-12-17 10.42.05          when the run started (its folder's name says it too)
//   keep=1                               0: the run gave the old texts up
//   name=A (2).TXT|A.TXT                 the old text of A.TXT is kept as "A (2).TXT"
//                                        (only where the two names differ)
//   attributes=a.txt|a.txt|00000021      appended before the attributes of a.txt were
//                                        changed (read-only taken off for the rename):
//                                        the old text's second name in the folder, the
//                                        file's own name, and what it had, in hex
// No name holds "|" (no file name can). A line that does not end in CR LF was cut while
// it was written, and is not read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/UniqueHandle.h"

namespace vrnl {

// The record's name in the run's folder.
inline constexpr wchar_t kRunRecordName[] = L"vrnl.run";

struct RunRecordEntries {
    struct Renamed {
        std::wstring kept;  // the old text's name in the folder
        std::wstring file;  // the file's own name beside the folder
        bool operator==(const Renamed&) const = default;
    };
    struct Attributes {
        std::wstring second;  // the old text's second name in the folder
        std::wstring file;
        std::uint32_t attributes = 0;
        bool operator==(const Attributes&) const = default;
    };
    std::wstring started;
    bool keep = true;
    std::vector<Renamed> names;
    std::vector<Attributes> attributes;
    bool operator==(const RunRecordEntries&) const = default;
};

// The record as its bytes, and back: nothing when `bytes` is not a record of ours.
std::string FormatRunRecord(const RunRecordEntries& entries);
std::string FormatAttributesLine(const RunRecordEntries::Attributes& a);
std::optional<RunRecordEntries> ParseRunRecord(std::string_view bytes);

// A run's record, written and held open.
class RunRecord {
public:
    // Writes the record of a run in its folder `folder` and flushes it; raises EInOutError,
    // naming the folder, when it cannot.
    RunRecord(const std::wstring& folder, const RunRecordEntries& entries);
    // Closes it and leaves it where it is: a run ended without putting its folder away.
    ~RunRecord() = default;
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;

    // Appends, flushed, that the attributes of a file are about to change.
    void NoteAttributes(const RunRecordEntries::Attributes& a);
    // Nothing of the run is half done any more: the record goes.
    void Remove();

private:
    void Append(const std::string& bytes);

    std::wstring path_;
    plat::UniqueFile file_;
};

}  // namespace vrnl
