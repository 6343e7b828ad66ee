#include "core/CutRuns.h"

#include <map>
#include <optional>
#include <set>

#include "core/KeptFolders.h"
#include "core/RunRecord.h"
#include "core/TempNames.h"
#include "platform/io/FileUtil.h"
#include "platform/io/Names.h"
#include "platform/io/RecycleBin.h"
#include "platform/io/UniqueHandle.h"

namespace vrnl {

namespace {

// Attributes read from a file can carry bits, such as compressed or sparse, that
// SetFileAttributesW cannot change, so only these are passed on.
constexpr std::uint32_t kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool Exists(const std::wstring& name) { return plat::FileGetAttr(name) != INVALID_FILE_ATTRIBUTES; }

void SetAttributes(const std::wstring& name, std::uint32_t attributes) {
    attributes &= kSettable;
    plat::FileSetAttr(name, attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
}

plat::UniqueFile OpenToRead(const std::wstring& name, DWORD access) {
    return plat::OpenFile(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN);
}

// Whether `a` and `b` hold the same text: two names of one file, or (a copy, where the
// volume has no links) the same bytes.
bool SameText(const std::wstring& a, const std::wstring& b) {
    // Both files stay open through the comparison, as a file index is only dependable while its
    // file is open.
    const plat::UniqueFile fa = OpenToRead(a, GENERIC_READ), fb = OpenToRead(b, GENERIC_READ);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    // A "true" lets Finish delete the second name, so whatever cannot be opened or read counts as
    // different and is kept.
    if (!fa || !fb || !GetFileInformationByHandle(fa.get(), &ia) || !GetFileInformationByHandle(fb.get(), &ib))
        return false;
    if (ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
        ia.nFileIndexLow == ib.nFileIndexLow)
        return true;
    if (ia.nFileSizeHigh != ib.nFileSizeHigh || ia.nFileSizeLow != ib.nFileSizeLow) return false;
    constexpr DWORD kBlock = 1 << 16;
    std::string ba(kBlock, '\0'), bb(kBlock, '\0');
    for (;;) {
        DWORD ga = 0, gb = 0;
        if (!ReadFile(fa.get(), ba.data(), kBlock, &ga, nullptr) ||
            !ReadFile(fb.get(), bb.data(), kBlock, &gb, nullptr) || ga != gb)
            return false;
        // Both files ended together with no difference found. For two files of 100000 bytes the
        // rounds read 65536, 34464 and 0 bytes.
        if (ga == 0) return true;
        if (ba.compare(0, ga, bb, 0, gb) != 0) return false;
    }
}

// The second name of a file that was not replaced goes; the file keeps its attributes.
void RemoveSecondName(const std::wstring& second, const std::wstring& file) {
    const DWORD attributes = plat::FileGetAttr(second);
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // The two names share their attributes: read-only comes off both, and back on the file.
    if (readOnly) SetAttributes(second, attributes & ~FILE_ATTRIBUTE_READONLY);
    plat::DeleteFileQuiet(second);
    if (readOnly) SetAttributes(file, attributes);
}

void RemoveTemp(const std::wstring& name) {
    if (plat::DeleteFileQuiet(name)) return;
    const DWORD attributes = plat::FileGetAttr(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return;
    SetAttributes(name, attributes & ~FILE_ATTRIBUTE_READONLY);
    plat::DeleteFileQuiet(name);
}

// The record of the folder, taken for this process alone: nothing when there is none of
// ours, or a run that goes on holds it. Its bytes in `bytes`.
plat::UniqueFile TakeRecord(const std::wstring& folder, std::string& bytes) {
    plat::UniqueFile record =
        plat::OpenFile(plat::Join(folder, kRunRecordName), GENERIC_READ | DELETE, 0, OPEN_EXISTING);
    LARGE_INTEGER size{};
    // A record is small: a large file of that name is not one.
    if (!record || !GetFileSizeEx(record.get(), &size) || size.QuadPart > (16 << 20)) return {};
    bytes.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(record.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size()))
        return {};
    return record;
}

// The files of `folder`, not its folders.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    const plat::UniqueFind find = plat::FindFirst(folder, L"*", fd);
    if (!find) return names;
    do
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    while (FindNextFileW(find.get(), &fd));
    return names;
}

std::optional<CutRunEnd> Finish(const std::wstring& dir, const std::wstring& folder, HWND owner) {
    std::string bytes;
    plat::UniqueFile record = TakeRecord(folder, bytes);
    if (!record) return std::nullopt;
    const std::optional<RunRecordEntries> entries = ParseRunRecord(bytes);
    if (!entries) return std::nullopt;
    CutRunEnd end;
    end.files = dir;
    end.folder = folder;
    end.started = entries->started;
    end.keep = entries->keep;
    const auto inFolder = [&](const std::wstring& name) { return plat::Join(folder, name); };
    const auto inDir = [&](const std::wstring& name) { return plat::Join(dir, name); };

    // A file whose read-only was taken off for its rename: as it was, and its second
    // name gone where the rename never came.
    for (const auto& a : entries->attributes) {
        const std::wstring second = inFolder(a.second), file = inDir(a.file);
        if (!a.second.empty() && Exists(second) && !SameText(second, file)) {
            if (!IsTempName(a.second)) SetAttributes(second, a.attributes);
            continue;
        }
        if (!a.second.empty() && Exists(second)) RemoveSecondName(second, file);
        if (Exists(file)) SetAttributes(file, a.attributes);
    }
    std::map<std::wstring, std::wstring> renamed;  // CaseKey of the kept name -> the file's name
    for (const auto& n : entries->names) renamed[plat::CaseKey(n.kept)] = n.file;
    for (const std::wstring& name : FilesIn(folder)) {
        if (plat::CaseKey(name) == plat::CaseKey(kRunRecordName)) continue;
        const std::wstring second = inFolder(name);
        if (IsTempName(name)) {
            RemoveTemp(second);
            continue;
        }
        const auto r = renamed.find(plat::CaseKey(name));
        const std::wstring file = inDir(r == renamed.end() ? name : r->second);
        if (!Exists(file)) {
            // A name left empty: its old text back.
            if (plat::MoveToNew(second, file))
                ++end.restored;
            else
                ++end.kept;
        } else if (SameText(second, file)) {
            // Not replaced after all: nothing to keep.
            RemoveSecondName(second, file);
        } else {
            ++end.kept;
        }
    }
    // Nothing half done any more: the record goes, and the folder as at a run's end.
    FILE_DISPOSITION_INFO gone{TRUE};
    if (!SetFileInformationByHandle(record.get(), FileDispositionInfo, &gone, sizeof gone)) {
        record.reset();
        plat::DeleteFileQuiet(plat::Join(folder, kRunRecordName));
    }
    record.reset();
    if (plat::RemoveFolder(folder)) return end;
    if (!entries->keep || !plat::SendToRecycleBin(folder, owner)) end.stays = folder;
    return end;
}

}  // namespace

std::vector<CutRunEnd> FinishCutRuns(const std::wstring& dir, HWND owner) {
    std::vector<CutRunEnd> ends;
    const std::wstring full = plat::FullDirectory(dir);
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW fd;
    {
        const plat::UniqueFind find = plat::FindFirst(full, L"Varnel*", fd);
        if (!find) return ends;
        do {
            const std::wstring name = fd.cFileName;
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                (name.starts_with(kKeptFolderPrefix) || name.starts_with(kWorkFolderPrefix)))
                folders.push_back(plat::Join(full, name));
        } while (FindNextFileW(find.get(), &fd));
    }
    for (const std::wstring& folder : folders)
        if (auto end = Finish(full, folder, owner)) ends.push_back(std::move(*end));
    return ends;
}

std::vector<CutRunEnd> FinishCutRuns(const RunPlan& plan, HWND owner) {
    std::vector<CutRunEnd> ends;
    std::set<std::wstring> seen;
    for (const RunFile& file : plan.files) {
        const std::wstring dir = plat::FullDirectory(plat::ExtractFilePath(file.target));
        // Several targets in one directory lead to a single pass over it.
        if (!seen.insert(plat::CaseKey(dir)).second) continue;
        for (CutRunEnd& end : FinishCutRuns(dir, owner)) ends.push_back(std::move(end));
    }
    return ends;
}

std::wstring CutRunMessage(const CutRunEnd& end) {
    std::wstring text = L"Прерванный запуск от " + end.started + L" в папке " + end.files + L" завершён: ";
    // Finish fills `stays` whenever the folder was neither removed nor sent to the Recycle Bin, so
    // kept texts with an empty `stays` are in the bin. With kept 2 and `stays` empty the text says
    // "(2) помещены в Корзину".
    if (end.kept == 0)
        text += L"его временные файлы удалены.";
    else if (end.stays.empty())
        text += L"прежние тексты файлов (" + std::to_wstring(end.kept) + L") помещены в Корзину.";
    else
        text += L"прежние тексты файлов (" + std::to_wstring(end.kept) + L") остались в папке " + end.stays + L".";
    // When texts were kept, the sentence above has already named the folder.
    if (end.kept == 0 && !end.stays.empty()) text += L" Его папка осталась: " + end.stays + L".";
    if (end.restored > 0) text += L" Файлов, получивших прежний текст обратно: " + std::to_wstring(end.restored) + L".";
    return text;
}

}  // namespace vrnl
