#pragma once
// What a file is beyond its text, which a save carries from the old file to the new one
// that takes its name: its creation time, its attributes, who may do what with it (its
// DACL), its named streams and its compression. What to carry is decided from what the
// two files have (WhatToCarry); reading and applying go through handles.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct FileIdentity {
    std::uint32_t attributes = 0;
    std::uint64_t creation = 0;         // FILETIME ticks; 0: not known
    std::vector<unsigned char> dacl;    // a self-relative descriptor of the DACL; empty: none read
    std::vector<std::wstring> streams;  // the named data streams, as ":name:$DATA"
};

// The attributes the new text of a file gets.
enum class AttributeRule {
    ArchiveAlone,  // a file rewritten in place: archive alone, read-only, hidden and system gone
    AsBefore,      // a file written over (a sibling): what it had, but read-only
};

// What to give the new file so that it is what the old one was.
struct IdentityCarry {
    std::optional<std::uint32_t> attributes;
    std::optional<std::uint64_t> creation;
    bool dacl = false;                  // the old file's DACL
    std::vector<std::wstring> streams;  // the old file's streams that the new one lacks
    bool compress = false;
    bool Nothing() const { return !attributes && !creation && !dacl && streams.empty() && !compress; }
};

// What the new file (`replacement`) needs to be given to stand in for `old`; nothing of
// what it has already, so that the usual case costs no call.
IdentityCarry WhatToCarry(const FileIdentity& old, const FileIdentity& replacement, AttributeRule rule);

// What the file open as `file` has (opened with READ_CONTROL and FILE_READ_ATTRIBUTES).
// What the system cannot tell (a file system with no streams) is left out.
FileIdentity ReadIdentity(HANDLE file);

// Gives the file `newName` what WhatToCarry says it needs of `old`, the identity of the
// file `oldName`. What cannot be given is left as it is, as the system's own replace
// leaves what it cannot merge: the new text is what matters, and it is whole either way.
void CarryIdentity(const FileIdentity& old, const std::wstring& oldName, const std::wstring& newName,
                   AttributeRule rule);

}  // namespace plat
