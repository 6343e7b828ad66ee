/*
 * Turns a run's record into bytes and back, and holds the record's file open while the run goes.
 * The constructor creates the file and writes the whole starting record; NoteAttributes then adds
 * single lines through the same handle, whose position stays at the end. ParseRunRecord reads the
 * same text back and passes over lines it cannot use, so a change to a line's form must be made in
 * formatter and parser together.
 */
#include "core/RunRecord.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/io/Encoding.h"
#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace vrnl {

namespace {

constexpr std::string_view kFirstLine = "Varnel: запись о запуске 1";
constexpr std::string_view kEnd = "\r\n";

// "a|b|c" in its parts.
std::vector<std::wstring> Fields(std::string_view value) {
    std::vector<std::wstring> fields;
    // The last part is pushed too, so n bars give n + 1 parts, empty ones included: "a||" gives
    // "a", "" and "".
    for (;;) {
        const std::size_t bar = value.find('|');
        fields.push_back(plat::FromUtf8(value.substr(0, bar)));
        if (bar == std::string_view::npos) return fields;
        value.remove_prefix(bar + 1);
    }
}

}  // namespace

std::string FormatAttributesLine(const RunRecordEntries::Attributes& a) {
    char hex[16];
    // Padded to eight digits, as the parser refuses any other length: 0x21 is written as 00000021.
    std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(a.attributes));
    return "attributes=" + plat::ToUtf8(a.second) + "|" + plat::ToUtf8(a.file) + "|" + hex + std::string(kEnd);
}

std::string FormatRunRecord(const RunRecordEntries& entries) {
    std::string out = std::string(kFirstLine) + std::string(kEnd);
    out += "started=" + plat::ToUtf8(entries.started) + std::string(kEnd);
    out += entries.keep ? "keep=1" : "keep=0";
    out += kEnd;
    for (const auto& n : entries.names)
        out += "name=" + plat::ToUtf8(n.kept) + "|" + plat::ToUtf8(n.file) + std::string(kEnd);
    for (const auto& a : entries.attributes) out += FormatAttributesLine(a);
    return out;
}

std::optional<RunRecordEntries> ParseRunRecord(std::string_view bytes) {
    if (!bytes.starts_with(std::string(kFirstLine) + std::string(kEnd))) return std::nullopt;
    bytes.remove_prefix(kFirstLine.size() + kEnd.size());
    RunRecordEntries entries;
    bool keepSeen = false;
    // The step to the next line is in the loop's head, so `continue` on an unusable line still
    // moves on.
    for (std::size_t end; (end = bytes.find(kEnd)) != std::string_view::npos; bytes.remove_prefix(end + kEnd.size())) {
        const std::string_view line = bytes.substr(0, end);
        // The first "=" ends the key; a file name may hold more of them, and they stay in the
        // value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "started") {
            entries.started = plat::FromUtf8(value);
        } else if (key == "keep" && (value == "0" || value == "1")) {
            entries.keep = value == "1";
            keepSeen = true;
        } else if (key == "name") {
            const auto f = Fields(value);
            if (f.size() == 2 && !f[0].empty() && !f[1].empty()) entries.names.push_back({f[0], f[1]});
        } else if (key == "attributes") {
            const auto f = Fields(value);
            if (f.size() != 3 || f[1].empty() || f[2].size() != 8) continue;
            const std::string hex = plat::ToUtf8(f[2]);
            char* stop = nullptr;
            const unsigned long a = std::strtoul(hex.c_str(), &stop, 16);
            // A character that is no hex digit stops the conversion early, and the line is
            // dropped.
            if (*stop != '\0') continue;
            entries.attributes.push_back({f[0], f[1], static_cast<std::uint32_t>(a)});
        }
    }
    // Whether a run kept its old texts is what its folder holds: without it, the record
    // says too little to act on.
    if (!keepSeen) return std::nullopt;
    return entries;
}

RunRecord::RunRecord(const std::wstring& folder, const RunRecordEntries& entries)
    : path_(plat::Join(folder, kRunRecordName)) {
    // Others may read it; no other run may take it (for its own, or to finish it) while
    // this one goes.
    file_ = plat::OpenFile(path_, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL);
    if (!file_) plat::RaiseLastIoErrorOn(folder, ERROR_ACCESS_DENIED);
    try {
        Append(FormatRunRecord(entries));
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, and closing the
        // handle alone would leave a partial record behind.
        Remove();
        throw;
    }
}

void RunRecord::Append(const std::string& bytes) {
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file_.get()))
        plat::RaiseLastIoErrorOn(path_, ERROR_WRITE_FAULT);
}

void RunRecord::NoteAttributes(const RunRecordEntries::Attributes& a) { Append(FormatAttributesLine(a)); }

void RunRecord::Remove() {
    if (!file_) return;
    FILE_DISPOSITION_INFO gone{TRUE};
    // The file is marked for deletion through the very handle that bars others from deleting it,
    // and goes when that closes. Should the marking fail, the handle has to close before deletion
    // by name can work.
    if (!SetFileInformationByHandle(file_.get(), FileDispositionInfo, &gone, sizeof gone)) {
        file_.reset();
        plat::DeleteFileQuiet(path_);
        return;
    }
    file_.reset();
}

}  // namespace vrnl
