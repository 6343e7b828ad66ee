#pragma once
// What the run button does: double the selected entries of the file list, in list
// order, after the confirmation question when ConfirmRun is on.

#include <functional>
#include <string>
#include <vector>

namespace vrnl {

// The file list as the run sees it: entries indexed from 0, each a bare file name.
class FileEntries {
public:
    virtual ~FileEntries() = default;
    virtual int Count() const = 0;
    virtual bool Selected(int index) const = 0;
    virtual std::wstring Item(int index) const = 0;
    // Entry `index` has been rewritten in place: it is selected no more, so that the
    // same press again, or a retry after an error, never doubles it a second time.
    virtual void Deselect(int index) = 0;
};

// Shows the question and returns true for OK, false for Cancel.
using ConfirmFn = std::function<bool(const std::wstring& question)>;

// "Дублировать строки в выделенном файле ?" for one file; for more, the count with the
// form Russian gives it ("в 21 файле", "в 5 файлах").
std::wstring ConfirmQuestion(int selectedCount);

// Whether doubling `name` with the options as they are rewrites the file itself: in
// place, or to a sibling that names the file itself.
bool RewritesSource(const std::wstring& name);

// Before a run to sibling files, while nothing is touched: raises plat::Exception,
// naming the files, when two of `names` would write the same sibling, or when the
// sibling of one would replace another of them.
void CheckSiblingTargets(const std::vector<std::wstring>& names);

// Each selected file goes through DoubleFile. The first I/O failure ends the run
// there: earlier files are done, later ones untouched.
void RunBatch(FileEntries& list, const ConfirmFn& confirm);

}  // namespace vrnl
