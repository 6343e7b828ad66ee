#pragma once
// A file's new text put in place of its old one so that at every moment the file's name
// holds the whole old text or the whole new one: the old text gets a second name first
// (a hard link, or a copy where the volume has no links), then a single rename puts the
// new text at the name. The new file is given what the old one was beyond its text
// (FileIdentity), as a save by the system's own replace keeps it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/io/FileIdentity.h"

namespace plat {

// Where the old text goes while its file is replaced.
struct OldTextAt {
    // Its second name, on the file's volume; none: the rename gives the old text up.
    std::function<std::wstring()> name;
    // The second name is a passing one: the old text goes once the new one is in place
    // (a piece at a time, as a large file is best given back), and where a name is taken
    // already the next one is asked for.
    bool giveUp = false;
    // Names for the copy of a kept old text, where the volume has no hard links: it is
    // made and flushed under one of these, then renamed to its name, so that a kept name
    // never holds part of a text.
    std::function<std::wstring()> spares;
    // Told, with the second name, before the old file's own attributes are changed
    // (read-only is taken off for the rename, and put back on the kept text after it):
    // what a record of the run needs to put them back after a cut.
    std::function<void(const std::wstring& name, std::uint32_t attributes)> beforeAttributes;
};

// The old text of `file` as the second name `name` where the volume has no hard links: a
// copy made and flushed under the name `spare` first, then renamed to `name`, so that
// `name` never holds part of a text. Raises EInOutError, naming `file`, with `spare`
// gone again.
void CopyAway(const std::wstring& file, const std::wstring& spare, const std::wstring& name);

// Gives `replacement` what the existing file `target` is beyond its text (CarryIdentity),
// ahead of the replace, which then has that much less to do; false, with nothing done,
// where `target` cannot be read (it is not there yet, say).
bool CarryAhead(const std::wstring& replacement, const std::wstring& target, AttributeRule rule);

// Puts the finished file `replacement` (same volume) at the name `target`, which names an
// existing file, the old text going where `old` says; the new file's attributes follow
// `rule` (given already where `carried`: see CarryAhead). A target written over
// (AsBefore) that is read-only is refused with code 5. Should anything fail, `target` is
// left with its old text and its attributes, the second name is gone again, and
// EInOutError is raised naming the file that failed.
void ReplaceWithOldAt(const std::wstring& replacement, const std::wstring& target, const OldTextAt& old,
                      AttributeRule rule, bool carried = false);

}  // namespace plat
