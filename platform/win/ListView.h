#pragma once
// A report list (the common controls' list view, in report mode) whose rows stay the
// caller's: the list asks for each cell's text as it shows it, and a cell the caller
// paints itself is painted by the caller. Column widths are designed at 96 pixels per
// inch, as places are.

#include <functional>
#include <string>
#include <vector>

#include "platform/win/Control.h"

namespace plat {

class ListView : public Control {
public:
    struct Column {
        std::wstring title;
        int width;           // designed
        bool right = false;  // numbers: aligned right (the first column cannot be)
    };
    // A cell to paint: the list's device context, the cell in its client area.
    struct Cell {
        HDC dc;
        RECT rect;
        int row;
        int column;
        bool selected;
    };

    ListView(Container& parent, std::vector<Column> columns, int left, int top, int width, int height);

    // The text of a cell; asked for as the list shows it, on the list's thread.
    std::function<std::wstring(int row, int column)> CellText;
    // Paints a cell: true when it has, and the list paints nothing of it.
    std::function<bool(const Cell& cell)> PaintCell;
    std::function<void(int column)> OnColumnClick;

    int Count() const;
    // The list has `rows` rows from now, and shows them all again.
    void SetCount(int rows);
    // What the list shows in a cell (it asks CellText).
    std::wstring ItemText(int row, int column) const;
    // Where a cell is, in the list's client area.
    RECT CellRect(int row, int column) const;
    int ColumnWidth(int column) const;
    // The header control, and where the title of `column` is in its client area.
    HWND Header() const;
    RECT HeaderRect(int column) const;
    // The header's arrow on `column` (-1: on none), up when ascending.
    void ShowSortMark(int column, bool ascending);
    bool SortMark(int column, bool& ascending) const;

    bool OnNotify(const NMHDR& header, LRESULT& result) override;

protected:
    void OnRescale(unsigned dpi) override;

private:
    bool OnCustomDraw(const NMHDR& header, LRESULT& result);

    std::vector<Column> columns_;
};

}  // namespace plat
