#include "platform/io/SafeReplace.h"

#include <windows.h>

#include "platform/io/FileUtil.h"
#include "platform/io/IoError.h"
#include "platform/io/UniqueHandle.h"

namespace plat {

namespace {

// The attributes a file can be given.
constexpr std::uint32_t kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool SetAttributes(const std::wstring& name, std::uint32_t attributes) {
    attributes &= kSettable;
    return FileSetAttr(name, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

// What the old file is (its attributes alone, `whole` false), read through a handle that
// lets every other program go on with it. It is opened as a rename over it would open it
// (to delete): a file that another program holds without letting it go (an editor) is
// refused here, before its text has a second name that could not be taken away again
// under that holder. A holder for a moment (an indexer) is waited for, as the rename
// waits. A failure names the file.
FileIdentity ReadOldIdentity(const std::wstring& target, bool whole = true) {
    for (int attempt = 1;; ++attempt) {
        const UniqueFile file = OpenFile(target, READ_CONTROL | FILE_READ_ATTRIBUTES | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
        if (file && whole) return ReadIdentity(file.get());
        if (file) {
            // Not GetFileInformationByHandle: it asks for the volume's serial too, which
            // Wine reads from the device every time (a millisecond a file).
            FileIdentity identity;
            FILE_BASIC_INFO basic{};
            if (GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
                identity.attributes = basic.FileAttributes;
            return identity;
        }
        const DWORD code = LastErrorOr(ERROR_FILE_NOT_FOUND);
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (!held || attempt == kReplaceAttempts) {
            EInOutError e(static_cast<int>(code));
            e.About(target, held ? ERROR_SHARING_VIOLATION : code);
            throw e;
        }
        PauseBeforeRetry(attempt);
    }
}

// The old text under the second name `name`: linked, or copied where the volume has no
// links (a passing name then needs none: the rename gives the old text up). The name it
// got, or "" for none.
std::wstring SecondName(const std::wstring& target, std::wstring name, const OldTextAt& old) {
    for (int attempt = 0;; ++attempt) {
        try {
            if (MakeLink(target, name)) return name;
        } catch (const EInOutError& e) {
            // A passing name that is taken (a file of the user's, say): the next one.
            const bool taken = e.ErrorCode == ERROR_ALREADY_EXISTS || e.ErrorCode == ERROR_FILE_EXISTS;
            if (!old.giveUp || !taken || attempt == 1000) throw;
            name = old.name();
            continue;
        }
        if (old.giveUp || !old.spares) return {};
        CopyAway(target, old.spares(), name);
        return name;
    }
}

}  // namespace

void CopyAway(const std::wstring& file, const std::wstring& spare, const std::wstring& name) {
    if (!CopyToNew(file, spare)) RaiseLastIoErrorOn(file);
    DWORD code = 0;
    {
        const UniqueFile copy = OpenFile(spare, GENERIC_WRITE, 0, OPEN_EXISTING);
        if (!copy || !FlushFileBuffers(copy.get())) code = LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (code == 0 && MoveToNew(spare, name)) return;
    if (code == 0) code = LastErrorOr(ERROR_ACCESS_DENIED);
    DeleteFileQuiet(spare);
    throw EInOutError(static_cast<int>(code), file);
}

bool CarryAhead(const std::wstring& replacement, const std::wstring& target, AttributeRule rule) {
    const UniqueFile file = OpenFile(target, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) return false;
    CarryIdentity(ReadIdentity(file.get()), target, replacement, rule);
    return true;
}

void ReplaceWithOldAt(const std::wstring& replacement, const std::wstring& target, const OldTextAt& old,
                      AttributeRule rule, bool carried) {
    FileIdentity identity = ReadOldIdentity(target, !carried);
    const std::uint32_t attributes = identity.attributes;
    const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // A file the user made read-only is not written over; one rewritten in place loses
    // its read-only as its text is rewritten.
    if (readOnly && rule == AttributeRule::AsBefore) throw EInOutError(ERROR_ACCESS_DENIED, target);
    // The second name is asked for first, so that what is told names it.
    const std::wstring first = old.name ? old.name() : L"";
    std::wstring second;
    bool changed = false;
    try {
        if (readOnly) {
            // Told first, so that a cut between here and the end still knows what to put back.
            if (old.beforeAttributes) old.beforeAttributes(first, attributes);
            if (!SetAttributes(target, attributes & ~FILE_ATTRIBUTE_READONLY)) RaiseLastIoErrorOn(target);
            changed = true;
            // Where access follows the attributes (Wine's files), what it is now.
            identity = ReadOldIdentity(target);
            carried = false;
        }
        if (!carried) CarryIdentity(identity, target, replacement, rule);
        if (!first.empty()) second = SecondName(target, first, old);
        try {
            ReplaceFileAtomic(replacement, target);
        } catch (EInOutError& e) {
            // A file that cannot be renamed over, read-only no longer, is one that another
            // program has open (the system says "access denied" for that too).
            const bool held = e.ErrorCode == ERROR_ACCESS_DENIED || e.ErrorCode == ERROR_SHARING_VIOLATION ||
                              e.ErrorCode == ERROR_LOCK_VIOLATION;
            e.About(target, held ? ERROR_SHARING_VIOLATION : e.ErrorCode);
            throw;
        }
    } catch (...) {
        // Back to how it was: the second name gone (a plain delete: it is the old text
        // itself), the attributes it had.
        if (!second.empty()) DeleteFileQuiet(second);
        if (changed) SetAttributes(target, attributes);
        throw;
    }
    if (second.empty()) return;
    if (old.giveUp) {
        // Its only name now: emptied first, as a large file is best given back.
        DeleteFileEmptied(second);
        return;
    }
    // The kept text as it was, read-only as it may have been.
    if (changed) SetAttributes(second, attributes);
}

}  // namespace plat
