#pragma once
// What the run button does: double the selected entries of the file list, in list
// order, after the confirmation question when ConfirmRun is on.

#include <functional>
#include <string>

namespace vrnl {

// The file list as the run sees it: entries indexed from 0, each a bare file name.
class FileEntries {
public:
    virtual ~FileEntries() = default;
    virtual int Count() const = 0;
    virtual bool Selected(int index) const = 0;
    virtual std::wstring Item(int index) const = 0;
};

// Shows the question and returns true for OK, false for Cancel.
using ConfirmFn = std::function<bool(const std::wstring& question)>;

// "Дублировать строки в выделенном файле ?" for one file, the plural form with the count
// for more.
std::wstring ConfirmQuestion(int selectedCount);

// Each selected file goes through DoubleFile. The first I/O failure ends the run
// there: earlier files are done, later ones untouched.
void RunBatch(const FileEntries& list, const ConfirmFn& confirm);

}  // namespace vrnl
