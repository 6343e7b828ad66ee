#pragma once
// The doubling of a stream (standard input to standard output), by the rules a file is
// doubled by: the same reading rules, marks and refusals, and nothing written at all
// when the text would be refused.

#include <string>

#include "core/Composed.h"
#include "core/DoubleAhead.h"
#include "core/Options.h"
#include "platform/io/TempFile.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

enum class StreamOutcome {
    Doubled,
    AsItCame,  // doubled already (or nothing to double): written out as it came
};

// Doubles what `input` holds from where it stands into `output`, as bytes both ways.
// Whether the text may be doubled (its end, its units) is known before anything is
// written: a file on a disk is looked through first, any other stream (a pipe, a
// console) is first copied to a temporary file under a name from `spoolNames`, which
// goes at the end. Unless `force`, a text that is doubled already goes out as it came,
// and one that would read as a single line or is no text is refused. A refusal raises
// plat::Exception naming `name`; a failure of either stream EInOutError. The text is
// doubled ahead in `pieces` (DoubleAhead).
StreamOutcome DoubleStream(plat::UniqueFile input, plat::UniqueFile output, const TOptions& options,
                           plat::TempFile::NameSource spoolNames, const FileControl& control, const std::wstring& name,
                           bool force, const TextPieces& pieces = {});

}  // namespace vrnl
