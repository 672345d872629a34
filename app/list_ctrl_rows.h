// The device-list rules' view of the main window's list control.
#pragma once

#include "app/device_list_rows.h"
#include "controls/my_list_ctrl.h"

// Forwards each row operation to the list control it was built on and keeps only a reference, so
// that control must outlive this object.
class CListCtrlRows final : public IDeviceListRows {
public:
    explicit CListCtrlRows(CMyListCtrl& list)
        : m_list(list)
    {
    }

    int RowCount() const override { return m_list.GetItemCount(); }
    // The new row starts with an empty first cell; its texts come from later SetCellText or
    // SetCellTexts calls.
    void AppendRow() override { m_list.AppendItem(u""); }
    void SetCellText(int row, int column, const std::u16string& text) override
    {
        m_list.SetItemText(row, column, text);
    }
    void SetCellTexts(int row, int firstColumn, std::span<const std::u16string_view> texts) override
    {
        // Writes the texts into consecutive columns starting at firstColumn of the given row.
        m_list.SetItemTexts(row, firstColumn, texts);
    }
    std::u16string CellText(int row, int column) const override { return m_list.GetItemText(row, column); }
    void RemoveAllRows() override { m_list.DeleteAllItems(); }
    void BeginRowUpdate() override { m_list.BeginUpdate(); }
    void EndRowUpdate() override { m_list.EndUpdate(); }

private:
    CMyListCtrl& m_list;
};
