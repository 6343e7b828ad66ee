/*
 * Runs one reading of a set of files and keeps its table in rows_, which the reading, the sorting
 * and the painting all share. Open starts a StatsJob, disables the owner and sets a timer; each
 * tick takes the results that have come since, turns them into rows and totals, and sorts again.
 * The list asks for text and painting by row index through callbacks into rows_, so the order of
 * rows_ is the order on screen. Shut undoes what Open did, and both closing and destruction go
 * through it.
 */
#include "ui/StatsWindow.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "core/RunJob.h"
#include "platform/io/Names.h"
#include "platform/io/Plural.h"
#include "platform/win/Dpi.h"
#include "platform/win/GdiObject.h"

namespace vrnl {

namespace {

// While the reading goes on: what has come is read at each tick.
constexpr UINT_PTR kReadTimer = 1;

// The share as a fraction, compared without rounding: a file without pairs is done.
int CompareShares(const TranslationStats& a, const TranslationStats& b) {
    // A file without pairs counts as 1/1. Cross-multiplying keeps close shares apart: for 1 of 3
    // against 2 of 5, left is 1*5 = 5 and right is 2*3 = 6, so the first is smaller.
    const std::uint64_t pa = a.pairs ? a.pairs : 1, ta = a.pairs ? a.translated : 1;
    const std::uint64_t pb = b.pairs ? b.pairs : 1, tb = b.pairs ? b.translated : 1;
    const std::uint64_t left = ta * pb, right = tb * pa;
    return left < right ? -1 : left > right ? 1 : 0;
}

int CompareNumbers(std::size_t a, std::size_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareBy(const StatsRow& a, const StatsRow& b, int column) {
    const TranslationStats &x = a.file.stats, &y = b.file.stats;
    switch (column) {
        case kPairsColumn: return CompareNumbers(x.pairs, y.pairs);
        case kTranslatedColumn: return CompareNumbers(x.translated, y.translated);
        case kUntranslatedColumn: return CompareNumbers(x.untranslated, y.untranslated);
        case kMarkedColumn: return CompareNumbers(x.marked, y.marked);
        case kShareColumn: return CompareShares(x, y);
    }
    // The name column ends here as a tie, which SortStatsRows then settles by name.
    return 0;
}

// Case is ignored, so two names may tie here; the callers need a further key to tell them apart.
int CompareNames(const StatsRow& a, const StatsRow& b) { return lstrcmpiW(a.name.c_str(), b.name.c_str()); }

}  // namespace

void SortStatsRows(std::vector<StatsRow>& rows, int column, bool ascending) {
    // A whole order (the last tie goes by the order the rows came), so no stable sort is
    // needed for the same rows to come out the same.
    std::sort(rows.begin(), rows.end(), [&](const StatsRow& a, const StatsRow& b) {
        // Tested before the direction is looked at, so files without numbers stay at the bottom:
        // descending by pairs, 2, none, 5 comes out as 5, 2, none.
        if (a.file.Counted() != b.file.Counted()) return a.file.Counted();
        int c = a.file.Counted() ? CompareBy(a, b, column) : 0;
        if (c == 0 && (column == kNameColumn || !a.file.Counted())) c = CompareNames(a, b);
        // The direction turns only rows with numbers; those without stay in ascending name order.
        if (c != 0) return ascending || !a.file.Counted() ? c < 0 : c > 0;
        // A tie of numbers: by name, then as the rows came, whichever way.
        if (const int n = CompareNames(a, b); n != 0) return n < 0;
        // Tick gives each row its own order, so two different rows never compare equal here.
        return a.order < b.order;
    });
}

std::wstring StatsCellText(const StatsRow& row, int column) {
    if (column == kNameColumn) return row.name;
    const TranslationStats& s = row.file.stats;
    // The reason stands once, in the pairs column; PaintCell spreads it over the other number
    // columns.
    if (!row.file.Counted()) return column == kPairsColumn ? NoStatsText(row.file) : std::wstring();
    switch (column) {
        case kPairsColumn: return std::to_wstring(s.pairs);
        case kTranslatedColumn: return std::to_wstring(s.translated);
        case kUntranslatedColumn: return std::to_wstring(s.untranslated);
        case kMarkedColumn: return std::to_wstring(s.marked);
        case kShareColumn: return std::to_wstring(s.SharePercent()) + L" %";
    }
    return {};
}

// The plural form agrees with the number of files, not with the number read, in both wordings.
std::wstring StatsTotalsText(const TranslationStats& total, std::size_t read, std::size_t files, bool finished) {
    if (!finished)
        return L"Прочитано " + std::to_wstring(read) + L" из " + std::to_wstring(files) +
               plat::Plural(files, L" файла: ", L" файлов: ", L" файлов: ") + StatsText(total);
    return L"Всего в " + std::to_wstring(files) + plat::Plural(files, L" файле: ", L" файлах: ", L" файлах: ") +
           StatsText(total);
}

StatsWindow::StatsWindow(plat::Form& owner)
    : plat::Form(L"Состояние перевода", 600, 311, plat::BorderStyle::Dialog, &owner), owner_(owner) {
    centreOn = &owner;
    ListView1 = Add<plat::ListView>(*this,
                                    std::vector<plat::ListView::Column>{{L"Файл", 165},
                                                                        {L"Пар", 50, true},
                                                                        {L"Переведено", 80, true},
                                                                        {L"Не переведено", 95, true},
                                                                        {L"Помечено", 70, true},
                                                                        {L"Готовность", 95}},
                                    8, 8, 584, 240);
    TotalsLabel = Add<plat::Label>(*this, L"", 8, 256, 584, 15);
    CloseButton = Add<plat::Button>(*this, L"Закрыть", 517, 278, 75, 25);

    // The index comes from the list, so it is checked against rows_; a row that is not there shows
    // as empty.
    ListView1->CellText = [this](int row, int column) {
        return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? StatsCellText(rows_[row], column)
                                                                        : std::wstring();
    };
    ListView1->PaintCell = [this](const plat::ListView::Cell& cell) { return PaintCell(cell); };
    ListView1->OnColumnClick = [this](int column) { SortBy(column); };
    CloseButton->OnClick = [this] { Close(); };
    OnEscape = [this] { Close(); };
    // The reading is stopped and the owner enabled before OnClosed is called, so its handler finds
    // both done.
    OnClose = [this] {
        Shut();
        if (OnClosed) OnClosed();
    };
    OnMessage = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        result = 0;
        if (msg == WM_TIMER && wp == kReadTimer) {
            Tick();
            return true;
        }
        // Enter where no button has the focus: the dialog keys ask for IDOK.
        if (msg == WM_COMMAND && lp == 0 && HIWORD(wp) == 0 && LOWORD(wp) == IDOK) {
            Close();
            return true;
        }
        return false;
    };
}

// Needed when the window is destroyed while still open, as when the main window closes; after an
// ordinary close it does nothing. OnClosed is not called from here.
StatsWindow::~StatsWindow() { Shut(); }

// rows_ and total_ are not cleared, so a window serves one reading, and the next one needs a new
// window.
void StatsWindow::Open(std::vector<std::wstring> paths, const TOptions& options, StatsJob::Hooks hooks) {
    // Counted before paths is moved into the job.
    files_ = paths.size();
    TotalsLabel->SetText(StatsTotalsText({}, 0, files_, false));
    job_ = std::make_unique<StatsJob>(std::move(paths), options, std::move(hooks));
    // Set only once the job exists: if making it throws, the owner has not been disabled and there
    // is nothing for Shut to undo.
    open_ = true;
    EnableWindow(owner_.Handle(), FALSE);
    SetTimer(Handle(), kReadTimer, RunJob::kReadEveryMs, nullptr);
    Show();
}

void StatsWindow::Shut() {
    if (!open_) return;
    // Cleared first, so a second call, from the destructor after a close, returns at once.
    open_ = false;
    if (Handle()) KillTimer(Handle(), kReadTimer);
    job_.reset();
    // Before the window goes: the activation then returns to the owner.
    EnableWindow(owner_.Handle(), TRUE);
}

void StatsWindow::Tick() {
    // A timer message already in the queue can still arrive after KillTimer, when the job has
    // gone.
    if (!job_) return;
    // The number of rows doubles as the number of results already taken, so each fresh file must
    // add exactly one row, counted or not.
    StatsJob::State state = job_->Read(rows_.size());
    for (StatsJob::FileStats& file : state.fresh) {
        if (file.Counted()) total_ += file.stats;
        // Taken from the path before the file is moved into its row.
        std::wstring name = plat::ExtractFileName(file.path);
        // The size before the push becomes the row's order: 0 for the first file, 1 for the
        // second.
        rows_.push_back({std::move(name), std::move(file), rows_.size()});
    }
    if (!state.fresh.empty()) Sort();
    // The state is held by value, so its finished flag can still be read below once the job has
    // been dropped.
    if (state.finished) {
        KillTimer(Handle(), kReadTimer);
        job_.reset();
    }
    const std::wstring totals = StatsTotalsText(total_, rows_.size(), files_, state.finished);
    if (TotalsLabel->Text() != totals) TotalsLabel->SetText(totals);
}

void StatsWindow::SortBy(int column) {
    // sortColumn_ starts at -1, so the first click on a title sorts ascending; a click on another
    // title also starts ascending again.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    ListView1->ShowSortMark(column, ascending_);
    Sort();
}

void StatsWindow::Sort() {
    // The selection stays on its file.
    const HWND list = ListView1->Handle();
    const int selected = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // Sorting changes indexes but not order, so order identifies the selected row afterwards.
    // Orders run from 0 to size - 1, which leaves the size itself free to mean no selection.
    const std::size_t order =
        selected >= 0 && static_cast<std::size_t>(selected) < rows_.size() ? rows_[selected].order : rows_.size();
    if (sortColumn_ >= 0) SortStatsRows(rows_, sortColumn_, ascending_);
    // Also needed when no column is chosen: this is how the list learns of the rows Tick has
    // added.
    ListView1->SetCount(static_cast<int>(rows_.size()));
    if (order == rows_.size()) return;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        if (rows_[k].order != order) continue;
        // The row has not moved, so the list is not scrolled back to it at each tick.
        if (static_cast<int>(k) == selected) break;
        // The list selects by index: if the chosen file went from row 2 to row 0, row 0 is
        // selected and brought into view.
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, k, reinterpret_cast<LPARAM>(&item));
        SendMessageW(list, LVM_ENSUREVISIBLE, k, FALSE);
        break;
    }
}

bool StatsWindow::PaintCell(const plat::ListView::Cell& cell) {
    // False leaves the cell to the list's own painting; names are drawn that way even for files
    // without numbers.
    if (cell.row < 0 || static_cast<std::size_t>(cell.row) >= rows_.size() || cell.column == kNameColumn) return false;
    const StatsRow& row = rows_[cell.row];
    if (!row.file.Counted()) {
        PaintWords(cell, NoStatsText(row.file));
        return true;
    }
    if (cell.column != kShareColumn) return false;
    PaintShare(cell, row.file.stats);
    return true;
}

void StatsWindow::PaintShare(const plat::ListView::Cell& cell, const TranslationStats& stats) {
    const unsigned dpi = Dpi();
    const HDC dc = cell.dc;
    const int saved = SaveDC(dc);
    FillRect(dc, &cell.rect, GetSysColorBrush(cell.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    RECT frame = cell.rect;
    InflateRect(&frame, -plat::Scale(3, dpi), -plat::Scale(2, dpi));
    // A column dragged very narrow leaves no room inside the margins; its background is already
    // filled, so only the device context is put back.
    if (frame.right <= frame.left || frame.bottom <= frame.top) {
        RestoreDC(dc, saved);
        return;
    }
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
    RECT inside = frame;
    InflateRect(&inside, -1, -1);
    FillRect(dc, &inside, GetSysColorBrush(COLOR_WINDOW));
    // In proportion to the share itself, not to its rounded per cent.
    const long width = inside.right - inside.left;
    // Multiplied before dividing, in 64 bits: 1 of 3 in a width of 100 gives 100 / 3 = 33, where
    // dividing first would give 0. No pairs means a full bar, as in CompareShares.
    const long filled = stats.pairs == 0
                            ? width
                            : static_cast<long>(static_cast<std::uint64_t>(width) * stats.translated / stats.pairs);
    RECT bar = inside;
    bar.right = bar.left + filled;
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    // The per cent over it, in the colours of each part: readable wherever the edge is.
    std::wstring text = std::to_wstring(stats.SharePercent()) + L" %";
    SetBkMode(dc, TRANSPARENT);
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // IntersectClipRect can only narrow the clip, so the clip to the bar must be undone before the
    // rest is drawn. Both passes centre the text in the same rectangle, so the two parts of a
    // digit meet at the edge.
    const int beforeBar = SaveDC(dc);
    IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    DrawTextW(dc, text.c_str(), -1, &inside, format);
    RestoreDC(dc, beforeBar);
    IntersectClipRect(dc, bar.right, inside.top, inside.right, inside.bottom);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, text.c_str(), -1, &inside, format);
    RestoreDC(dc, saved);
}

void StatsWindow::PaintWords(const plat::ListView::Cell& cell, const std::wstring& words) {
    // One text across the number columns: each cell paints its part of it, so that the
    // text is whole whichever cells are painted again.
    RECT span = ListView1->CellRect(cell.row, kPairsColumn);
    span.right = ListView1->CellRect(cell.row, kShareColumn).right;
    const HDC dc = cell.dc;
    const int saved = SaveDC(dc);
    // The text is laid out over the whole span, so without this clip each cell would draw over its
    // neighbours.
    IntersectClipRect(dc, cell.rect.left, cell.rect.top, cell.rect.right, cell.rect.bottom);
    FillRect(dc, &cell.rect, GetSysColorBrush(cell.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(cell.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    InflateRect(&span, -plat::Scale(6, Dpi()), 0);
    DrawTextW(dc, words.c_str(), -1, &span, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    RestoreDC(dc, saved);
}

}  // namespace vrnl
