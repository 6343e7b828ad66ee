/*
 * Takes a temporary file from exclusive creation to its final name. Text goes in through the
 * writer, which must be closed before a move because its handle shares reading only. A move that
 * succeeds sets placed_; without it the destructor deletes the file.
 */
#include "platform/io/TempFile.h"

#include <windows.h>

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace plat {

namespace {
constexpr int kMaxCandidates = 1000;
}

TempFile::TempFile(NameSource nextName, std::size_t bufferSize, WriteMode mode)
    : nextName_(std::move(nextName)), writer_(bufferSize, mode) {
    for (int i = 0; i < kMaxCandidates; ++i) {
        std::wstring candidate = nextName_();
        try {
            if (writer_.CreateNew(candidate)) {
                name_ = std::move(candidate);
                return;
            }
        } catch (const EInOutError&) {
            // A folder of that name refuses differently from a file; it is taken all the same.
            if (FileGetAttr(candidate) == INVALID_FILE_ATTRIBUTES) throw;
        }
    }
    throw EInOutError(ERROR_FILE_EXISTS);
}

TempFile::~TempFile() {
    // The handle goes first: while it is open, it denies deletion.
    writer_.Abandon();
    if (!placed_ && !name_.empty()) DeleteFileEmptied(name_);
}

void TempFile::Close() { writer_.Close(); }

void TempFile::Finish() {
    writer_.Commit();
    writer_.Close();
}

void TempFile::MoveTo(const std::wstring& target) {
    ReplaceFileAtomic(name_, target);
    // Reached only when the replace raised nothing; after a failure the destructor still removes
    // the file.
    placed_ = true;
}

bool TempFile::MoveToNew(const std::wstring& target) {
    if (plat::MoveToNew(name_, target)) {
        placed_ = true;
        return true;
    }
    // Read at once, before another system call can overwrite it.
    const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
    throw EInOutError(static_cast<int>(code));
}

void TempFile::CarryAhead(const std::wstring& target, AttributeRule rule) {
    if (plat::CarryAhead(name_, target, rule)) carriedFrom_ = target;
}

void TempFile::Replace(const std::wstring& target, const OldTextAt& old, AttributeRule rule) {
    // The last argument holds only for the exact string given to a successful CarryAhead; another
    // spelling of the same path compares unequal.
    ReplaceWithOldAt(name_, target, old, rule, carriedFrom_ == target);
    placed_ = true;
}

}  // namespace plat
