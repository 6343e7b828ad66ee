#include "core/TempFile.h"

#include <windows.h>

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"

namespace vrnl {

namespace {
constexpr int kMaxCandidates = 1000;
}

std::wstring TempFile::NameFor(int n) {
    return L"vrnl" + (n == 0 ? std::wstring() : std::to_wstring(n)) + L".tmp";
}

TempFile::TempFile(const std::wstring& dir, std::size_t bufferSize, plat::WriteMode mode)
    : TempFile(
          [&dir, i = 0]() mutable {
              const int n = i++;
              return dir + NameFor(n);
          },
          bufferSize, mode) {}

TempFile::TempFile(const std::function<std::wstring()>& nextName, std::size_t bufferSize, plat::WriteMode mode)
    : writer_(plat::IoChecking::Checked, bufferSize, mode) {
    for (int i = 0; i < kMaxCandidates; ++i) {
        std::wstring candidate = nextName();
        try {
            if (writer_.CreateNew(candidate)) {
                name_ = std::move(candidate);
                return;
            }
        } catch (const plat::EInOutError&) {
            // A folder of that name refuses differently from a file; it is taken all the same.
            if (plat::FileGetAttr(candidate) == INVALID_FILE_ATTRIBUTES) throw;
        }
    }
    throw plat::EInOutError(ERROR_FILE_EXISTS);
}

TempFile::~TempFile() {
    writer_.Abandon();
    if (!placed_ && !name_.empty()) plat::DeleteFileEmptied(name_);
}

void TempFile::Close() { writer_.Close(); }

void TempFile::Finish() {
    writer_.Commit();
    writer_.Close();
}

void TempFile::MoveTo(const std::wstring& target) {
    plat::ReplaceFileAtomic(name_, target);
    placed_ = true;
}

bool TempFile::MoveToNew(const std::wstring& target) {
    if (MoveFileExW(name_.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        placed_ = true;
        return true;
    }
    const DWORD code = plat::LastErrorOr(ERROR_ACCESS_DENIED);
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
    throw plat::EInOutError(static_cast<int>(code));
}

void TempFile::ReplaceKeeping(const std::wstring& target, const std::wstring& keepAs) {
    try {
        plat::ReplaceFileKeepingIdentity(name_, target, keepAs);
    } catch (...) {
        // The old text is under its name or at `keepAs`; should the name be empty, this
        // file holds the only copy of the new one: it stays (the error names both).
        if (!plat::FileExists(target)) Keep();
        throw;
    }
    placed_ = true;
}

void TempFile::ReplaceInPlace(const std::wstring& source) {
    // A name of ours for the old file while it is replaced; it goes with this object.
    TempFile backup(plat::ExtractFilePath(name_), 16);
    backup.Close();
    try {
        plat::ReplaceFileKeepingIdentity(name_, source, backup.Name());
    } catch (...) {
        // Should the source be gone, or the old text have gone to the backup (the backup
        // is not the empty name it was made as), this file and the backup may hold the
        // only copies of the texts: both stay (the error names them).
        if (!plat::FileExists(source) || plat::FileSizeOf(backup.Name()) != 0) {
            Keep();
            backup.Keep();
        }
        throw;
    }
    placed_ = true;
}

}  // namespace vrnl
