#pragma once
// The doubling of one text composed ahead in pieces, as a run composes files ahead: a
// thread reads the text in large blocks and cuts them after the last line end each
// holds, threads of their own double the pieces, and the caller's thread writes them in
// order. A line longer than a piece is doubled from its start on by the one-thread path
// (DoubleText's), which reads it twice rather than keep it: memory stays bounded.

#include <cstddef>
#include <string>

#include "core/Composed.h"
#include "core/MarkedText.h"
#include "core/Options.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

// How a text is cut: pieces of `bytes`, doubled on `composers` threads, a few pieces
// ahead of the one written. Half a MiB measured best, on two cores as on many: pieces
// twice as large were slower on two (what is in flight leaves the processor's caches),
// and smaller ones pay more for being handed over. Tests make the pieces small, so that the cuts fall at every place
// of a short text. No bytes: one piece, the whole text doubled on the caller's thread.
struct TextPieces {
    std::size_t bytes = 512 << 10;
    unsigned composers = 3;
};

// Doubles the text of `file` (of `head`, read from it), after its mark, into `output`,
// which gets the mark first: the very bytes DoubleText writes, with its refusal (raised
// once the text before it is written) and its failures, those of `output` naming it
// `outputName`. A stop raises ERunCancelled. No thread is left running when it returns
// or raises.
void DoubleAhead(const std::wstring& name, plat::UniqueFile file, const FileHead& head, const TOptions& options,
                 plat::UniqueFile output, const std::wstring& outputName, const TextPieces& pieces,
                 const FileControl& control);

}  // namespace vrnl
