/*
 * Turns the names on the command line into one list of distinct files before a run starts.
 * ResolvePaths sorts each name into file, folder or pattern, gathers what it gives, and stops at
 * the first name that gives nothing. ResolveTargets calls it, turns its answer into a refusal or a
 * file list, and for a refresh also checks the new originals against that list. Its result carries
 * either the files or an error text with an exit code.
 */
#include "console/Paths.h"

#include <windows.h>

#include <unordered_set>

#include "platform/io/FileUtil.h"
#include "platform/io/FindFiles.h"
#include "platform/io/IoError.h"
#include "platform/io/Names.h"

namespace vrnl::console {

namespace {

std::wstring Quoted(const std::wstring& s) { return L"«" + s + L"»"; }

// The duplicate check and both comparisons with NEW go through this key, so they agree on when two
// spellings are the same path.
std::wstring KeyOf(const std::wstring& path) { return plat::CaseKey(path); }

// Code 2 or 3: what was looked for is not there.
bool IsNotThere(const plat::EInOutError& e) {
    return e.ErrorCode == ERROR_FILE_NOT_FOUND || e.ErrorCode == ERROR_PATH_NOT_FOUND;
}

}  // namespace

ResolvedPaths ResolvePaths(const std::vector<std::wstring>& paths, const std::wstring& mask, bool recursive) {
    ResolvedPaths resolved;
    std::unordered_set<std::wstring> seen;
    // The key decides whether a file is new, but the path itself is stored, so the first spelling
    // and the order of naming survive.
    const auto take = [&](const std::vector<std::wstring>& files) {
        for (const std::wstring& file : files)
            if (seen.insert(KeyOf(file)).second) resolved.files.push_back(file);
    };
    for (const std::wstring& path : paths) {
        // An empty name is no name (the system would take it for the current directory).
        const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : plat::FileGetAttr(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            take({plat::LongPathName(plat::FullName(path))});
            continue;
        }
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            const std::wstring folder = plat::LongPathName(plat::FullDirectory(path));
            // Recorded even if no file matches the mask: ResolveTargets words its refusal by the
            // number of folders and compares them with NEW.
            resolved.folders.push_back(folder);
            take(plat::FindFiles(folder, mask, recursive));
            continue;
        }
        if (plat::HasWildcards(path) && !plat::HasWildcardsInFolder(path)) {
            std::vector<std::wstring> files;
            try {
                files = plat::ExpandWildcards(path);
            } catch (const plat::EInOutError& e) {
                // A missing folder leaves the list empty and ends in the same refusal as a pattern
                // without matches; other errors go on to the caller.
                if (!IsNotThere(e)) throw;
            }
            if (!files.empty()) {
                take(files);
                continue;
            }
            resolved.nothing = path;
            resolved.why = L"ни один файл не подходит под " + Quoted(path);
        } else if (plat::HasWildcardsInFolder(path)) {
            resolved.nothing = path;
            resolved.why = L"знаки * и ? допустимы только в последней части пути: " + Quoted(path);
        } else {
            resolved.nothing = path;
            resolved.why = L"нет такого файла или папки: " + Quoted(path);
        }
        // Drops what earlier names gave, so one bad name leaves nothing to run on.
        resolved.files.clear();
        resolved.folders.clear();
        return resolved;
    }
    return resolved;
}

Targets ResolveTargets(const ConsoleArgs& args) {
    Targets targets;
    if (args.mode == Mode::Stdin) return targets;
    const auto refuse = [&](std::wstring why) {
        targets.files.clear();
        targets.refreshNew.clear();
        targets.refreshNewIsFolder = false;
        targets.error = std::move(why);
        targets.exitCode = kExitRefused;
        return targets;
    };
    try {
        // With --refresh and -x bak the folder mask is "*.bak"; otherwise it is the given or
        // default mask.
        ResolvedPaths resolved = ResolvePaths(args.paths, args.FolderMask(), args.recursive);
        if (resolved.NamesNothing()) return refuse(resolved.why);
        if (resolved.files.empty()) {
            // Only folders can give no file: a file gives itself, a pattern without a file names nothing.
            const bool one = resolved.folders.size() == 1;
            std::wstring where = one ? L"в названной папке" : L"в названных папках";
            if (args.recursive) where += one ? L" и вложенных в неё" : L" и вложенных в них";
            return refuse(L"нечего делать: " + where + L" нет файлов по маске " + Quoted(args.FolderMask()));
        }
        targets.files = std::move(resolved.files);
        // Copied, not moved: the loop that compares folders with NEW still reads resolved.folders.
        targets.folders = resolved.folders;
        if (args.mode != Mode::Refresh) return targets;

        const DWORD attributes = plat::FileGetAttr(args.refreshNew);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return refuse(L"нет такого файла или папки: " + Quoted(args.refreshNew) + L" (новые оригиналы, --refresh)");
        targets.refreshNewIsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (targets.refreshNewIsFolder) {
            targets.refreshNew = plat::LongPathName(plat::FullDirectory(args.refreshNew));
            for (const std::wstring& folder : resolved.folders)
                if (KeyOf(folder) == KeyOf(targets.refreshNew))
                    return refuse(L"папка " + Quoted(args.refreshNew) +
                                  L" названа и папкой новых оригиналов, и папкой файлов, которые обновляются");
            return targets;
        }
        targets.refreshNew = plat::LongPathName(plat::FullName(args.refreshNew));
        // Both counts are needed: a folder with two matches is one path but two files, and one
        // file named twice is two paths but one file.
        if (args.paths.size() != 1 || targets.files.size() != 1)
            return refuse(L"новый оригинал " + Quoted(args.refreshNew) +
                          L" — файл: он годится, только когда назван один файл, который обновляется");
        if (KeyOf(targets.files.front()) == KeyOf(targets.refreshNew))
            return refuse(L"файл " + Quoted(args.refreshNew) +
                          L" назван и новым оригиналом, и файлом, который обновляется");
        return targets;
    } catch (const plat::EInOutError& e) {
        // Reached from ResolvePaths or from the checks of NEW. The exit code is 1, not 2, because
        // the reading failed rather than the usage.
        targets.files.clear();
        targets.refreshNew.clear();
        targets.error = L"не удалось прочитать папку " + Quoted(e.Details()) + L" (код ошибки " +
                        std::to_wstring(e.ErrorCode) + L")";
        targets.exitCode = kExitFailed;
        return targets;
    }
}

}  // namespace vrnl::console
