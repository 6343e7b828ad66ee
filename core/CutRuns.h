#pragma once
// A run that was cut (a closed console, End task, a power cut) is finished by the next
// one in the same folder: its record (RunRecord) says what it was, and what it left
// half done is finished or undone. The folders of a run have no other use: one that
// holds no record of ours, or that a run still going holds, is never touched.

#include <windows.h>

#include <string>
#include <vector>

#include "core/RunPlan.h"

namespace vrnl {

// What finishing a cut run did.
struct CutRunEnd {
    std::wstring files;        // the folder of its files
    std::wstring folder;       // its folder of kept texts or its work folder, as it was
    std::wstring started;      // "2026-12-17 10.42.05"
    bool keep = true;          // it kept old texts
    std::size_t kept = 0;      // old texts in its folder, now in the Recycle Bin (or where `stays` says)
    std::size_t restored = 0;  // files whose name was empty and got their text back
    std::wstring stays;        // its folder, where it stayed beside the files (no Recycle Bin); "" otherwise
};

// Finishes every cut run whose folder is in `dir`: the attributes a file had before its
// rename are put back, a file's name that is empty gets its old text back from the
// folder, a second name of a file that was not replaced goes, the run's temporary files
// go, and the folder goes to the Recycle Bin (the system's warnings owned by `owner`) as
// at a run's end, or away when it holds nothing. Nothing raises: what cannot be done is
// left as it is.
std::vector<CutRunEnd> FinishCutRuns(const std::wstring& dir, HWND owner);
// The same for every folder that a run of `plan` writes in: what is done before it starts.
std::vector<CutRunEnd> FinishCutRuns(const RunPlan& plan, HWND owner);

// The one line that says what was done.
std::wstring CutRunMessage(const CutRunEnd& end);

}  // namespace vrnl
