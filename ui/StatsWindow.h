#pragma once
// "Состояние перевода": what is left to translate in the selected files, a row a file
// with its share translated as a bar, sortable by any column, the totals below. The
// files are read on a thread of their own and the rows come as they are read; the
// owner takes no input while the window is open, as under a modal box.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Options.h"
#include "core/StatsJob.h"
#include "platform/win/Button.h"
#include "platform/win/Form.h"
#include "platform/win/Label.h"
#include "platform/win/ListView.h"

namespace vrnl {

// A row of the list: a file read, in the order it came.
struct StatsRow {
    std::wstring name;
    StatsJob::FileStats file;
    std::size_t order = 0;
};

enum StatsColumn { kNameColumn, kPairsColumn, kTranslatedColumn, kUntranslatedColumn, kMarkedColumn, kShareColumn };

// Sorts by `column`, numbers as numbers and names as the file list orders them; a file
// without numbers last either way; a tie by name, then as the rows came.
void SortStatsRows(std::vector<StatsRow>& rows, int column, bool ascending);
// What a row shows in `column`: a file without numbers says why in the second column.
std::wstring StatsCellText(const StatsRow& row, int column);
// The line below the list: of the files read so far while the reading goes on, of
// them all at its end.
std::wstring StatsTotalsText(const TranslationStats& total, std::size_t read, std::size_t files, bool finished);

class StatsWindow : public plat::Form {
public:
    explicit StatsWindow(plat::Form& owner);
    // Stops the reading; the owner is the user's again.
    ~StatsWindow();

    plat::ListView* ListView1;
    plat::Label* TotalsLabel;
    plat::Button* CloseButton;  // "Закрыть"

    // Shows the window and starts reading `paths` under `options`; the owner takes no
    // input until the window closes. The reading tells `hooks` as it goes.
    void Open(std::vector<std::wstring> paths, const TOptions& options, StatsJob::Hooks hooks = {});
    // The window has closed and its reading stopped: its owner may let it go, once the
    // handler that closed it has returned.
    std::function<void()> OnClosed;
    // The reading goes on.
    bool Reading() const { return job_ != nullptr; }
    const std::vector<StatsRow>& Rows() const { return rows_; }
    // As a click on the title of `column`: sorted by it, a second time the other way.
    void SortBy(int column);

private:
    // What the window's timer does: what has been read since, into rows.
    void Tick();
    void Sort();
    // The owner back to the user and the reading stopped; once.
    void Shut();
    bool PaintCell(const plat::ListView::Cell& cell);
    void PaintShare(const plat::ListView::Cell& cell, const TranslationStats& stats);
    void PaintWords(const plat::ListView::Cell& cell, const std::wstring& words);

    plat::Form& owner_;
    std::unique_ptr<StatsJob> job_;
    std::vector<StatsRow> rows_;
    TranslationStats total_;
    std::size_t files_ = 0;
    int sortColumn_ = -1;  // none yet: as read
    bool ascending_ = true;
    bool open_ = false;
};

}  // namespace vrnl
