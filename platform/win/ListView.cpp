#include "platform/win/ListView.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win/Dpi.h"

namespace plat {

ListView::ListView(Container& parent, std::vector<Column> columns, int left, int top, int width, int height)
    : Control(parent, WC_LISTVIEWW, L"", LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
              WS_EX_CLIENTEDGE, left, top, width, height),
      columns_(std::move(columns)) {
    SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    for (std::size_t k = 0; k < columns_.size(); ++k) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = columns_[k].right && k > 0 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = Scale(columns_[k].width, Dpi());
        column.pszText = columns_[k].title.data();
        column.iSubItem = static_cast<int>(k);
        SendMessageW(hwnd_, LVM_INSERTCOLUMNW, k, reinterpret_cast<LPARAM>(&column));
    }
}

void ListView::OnRescale(unsigned dpi) {
    for (std::size_t k = 0; k < columns_.size(); ++k)
        SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, k, MAKELPARAM(Scale(columns_[k].width, dpi), 0));
}

int ListView::Count() const { return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)); }

void ListView::SetCount(int rows) {
    // Where the user has scrolled to stays.
    SendMessageW(hwnd_, LVM_SETITEMCOUNT, static_cast<WPARAM>(rows), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

std::wstring ListView::ItemText(int row, int column) const {
    std::wstring text(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const LRESULT n = SendMessageW(hwnd_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return text;
}

RECT ListView::CellRect(int row, int column) const {
    // LVIR_BOUNDS of the first column is the whole row: its own part is the label's.
    RECT r{column == 0 ? LVIR_LABEL : LVIR_BOUNDS, column, 0, 0};
    if (!SendMessageW(hwnd_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r))) return {};
    return r;
}

int ListView::ColumnWidth(int column) const {
    return static_cast<int>(SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

HWND ListView::Header() const { return reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0)); }

RECT ListView::HeaderRect(int column) const {
    RECT r{};
    SendMessageW(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    return r;
}

void ListView::ShowSortMark(int column, bool ascending) {
    const HWND header = Header();
    for (int k = 0; k < static_cast<int>(columns_.size()); ++k) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (k == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(&item));
    }
}

bool ListView::SortMark(int column, bool& ascending) const {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    ascending = (item.fmt & HDF_SORTUP) != 0;
    return (item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0;
}

bool ListView::OnNotify(const NMHDR& header, LRESULT& result) {
    // The list is the sender: what it asks of its parent may be answered in place.
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header)).item;
            if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
                const std::wstring text = CellText ? CellText(item.iItem, item.iSubItem) : std::wstring();
                const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
                text.copy(item.pszText, n);
                item.pszText[n] = L'\0';
            }
            return true;
        }
        case LVN_COLUMNCLICK:
            if (OnColumnClick) OnColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
            return true;
        case NM_CUSTOMDRAW: return OnCustomDraw(header, result);
    }
    return false;
}

bool ListView::OnCustomDraw(const NMHDR& header, LRESULT& result) {
    if (!PaintCell) return false;
    const NMLVCUSTOMDRAW& draw = reinterpret_cast<const NMLVCUSTOMDRAW&>(header);
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT: result = CDRF_NOTIFYITEMDRAW; return true;
        case CDDS_ITEMPREPAINT: result = CDRF_NOTIFYSUBITEMDRAW; return true;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            const int row = static_cast<int>(draw.nmcd.dwItemSpec);
            // The state the list keeps: the notification's own is not to be relied on
            // for a list of full-row selection.
            const bool selected = SendMessageW(hwnd_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
            const Cell cell{draw.nmcd.hdc, CellRect(row, draw.iSubItem), row, draw.iSubItem, selected};
            result = PaintCell(cell) ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
            return true;
        }
    }
    return false;
}

}  // namespace plat
