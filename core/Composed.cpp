#include "core/Composed.h"

#include <windows.h>

#include "platform/io/FileUtil.h"

namespace vrnl {

void ThrowIfStopped(const FileControl& control) {
    if (control.stop()) throw ERunCancelled();
}

namespace {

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

void PutInPlace(ComposedText& composed, const BackupName& backup, const FileControl& control) {
    // The last moment a stop leaves the file as it was.
    ThrowIfStopped(control);
    if (!composed.tmp) return;
    plat::TempFile& tmp = *composed.tmp;
    if (composed.rewritesSource) return ReplaceSource(tmp, composed.source, backup ? backup() : L"");
    if (!backup) return tmp.MoveTo(composed.target);
    // A new sibling replaces nothing; one that is there is kept as the source is.
    if (tmp.MoveToNew(composed.target)) return;
    tmp.ReplaceKeeping(composed.target, backup());
}

}  // namespace vrnl
