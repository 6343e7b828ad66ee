#pragma once
// A translated doubled file brought up to a new version of its original (Refresh), as a
// file of a run: both read by the reading rules in their own units, the result composed
// into a temporary file to be put in place as a doubled text is.

#include <memory>
#include <string>

#include "core/Composed.h"
#include "core/Options.h"
#include "core/Refresh.h"
#include "platform/io/TempFile.h"

namespace vrnl {

struct RefreshedText {
    std::unique_ptr<ComposedText> composed;  // no temporary file: the file is as it would be
    RefreshCounts counts;
};

// Refreshes `source`, a doubled file, against `original`, its new original, with the
// options it was doubled with, into a temporary file under a name from `tempNames`,
// touching nothing else. The two must have the same byte order mark (or none). A file
// the refresh refuses (one that does not read as a doubled file, an original with a line
// that would read as a review mark, marks that differ, data after the Ctrl+Z that ends
// a text) raises plat::Exception, naming the file and why; a failure to read EInOutError.
// In place, a result of the very lines the file has composes nothing: the file stays as
// it is, byte for byte (`unchanged`). Without `compose`, only the counts and whether the
// file would change: nothing is written.
RefreshedText ComposeRefreshed(const std::wstring& source, const std::wstring& original, const std::wstring& target,
                               bool rewritesSource, const TOptions& options, plat::TempFile::NameSource tempNames,
                               const FileControl& control, bool compose = true);

// "Обновлено файлов: 3. Строк без изменений: 1 200, изменённых: 14 (помечены «#|»),
// новых: 30, удалённых: 5.", and " Добавлено новых: 2." where new originals were added;
// of a dry run, what will be: "Будет обновлено файлов: 3. ...".
std::wstring RefreshSummary(std::size_t files, const RefreshCounts& counts, bool dryRun = false,
                            std::size_t added = 0);

}  // namespace vrnl
