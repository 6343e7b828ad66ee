#include "core/Composed.h"

namespace vrnl {

void ThrowIfStopped(const FileControl& control) {
    if (control.stop()) throw ERunCancelled();
}

namespace {

plat::AttributeRule RuleFor(const ComposedText& composed) {
    return composed.rewritesSource ? plat::AttributeRule::ArchiveAlone : plat::AttributeRule::AsBefore;
}

}  // namespace

void ReadyToPlace(ComposedText& composed) {
    if (composed.tmp) composed.tmp->CarryAhead(composed.target, RuleFor(composed));
}

void PutInPlace(ComposedText& composed, const OldTextPlace& old, const FileControl& control) {
    // The last moment a stop leaves the file as it was.
    ThrowIfStopped(control);
    if (!composed.tmp) return;
    plat::TempFile& tmp = *composed.tmp;
    // A new sibling replaces nothing.
    if (!composed.rewritesSource && tmp.MoveToNew(composed.target)) return;
    tmp.Replace(composed.target, old, RuleFor(composed));
}

}  // namespace vrnl
