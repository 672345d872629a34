// The report list of the main window: fixed-height rows, columns that stretch with the list and
// can be dragged wider or narrower, centred cell texts shortened with "..." (whole in a tooltip),
// full-row single selection that stays visible without the focus.
#pragma once

#include <QTableView>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CStringTableModel;

// How one row departs from the plain look; the default departs in nothing.
struct LIST_ROW_LOOK_T {
    bool bGreyed = false;
    int nMarkColumn = -1; // the cell that carries a small warning mark; -1 for none
    QString strToolTip;   // shown over the whole row
};

class CMyListCtrl : public QTableView {
    Q_OBJECT
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);

    int InsertColumn(int column, const std::u16string& heading, int width);
    int InsertItem(int row, const std::u16string& text);
    int AppendItem(const std::u16string& text) { return InsertItem(GetItemCount(), text); }
    bool SetItemText(int row, int column, const std::u16string& text);
    // The texts of the cells from `firstColumn` on, in one go.
    bool SetItemTexts(int row, int firstColumn, std::span<const std::u16string_view> texts);
    std::u16string GetItemText(int row, int column) const;
    int GetItemCount() const;
    int GetColumnCount() const;
    bool DeleteItem(int row);
    void DeleteAllItems();

    // Group many changes into one repaint: BeginUpdate, any number of Insert/Set calls, EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // -1 when no row is selected.
    int GetSelectedRow() const;
    void SelectRow(int row);

    // Rows become exactly 45 pixels high, whatever the font.
    void SetRowHeight();
    int m_nRowHeight = 0;

    // A selected row keeps its highlight while the list has no focus (on by default).
    bool m_bShowSelectionAlways = true;

    CStringTableModel* Model() const { return m_pModel; }

    // The owner's say on each row's look, asked at every paint of the row; an empty function
    // leaves every row plain.
    using RowLookFn = std::function<LIST_ROW_LOOK_T(int row)>;
    void SetRowLook(RowLookFn look);
    LIST_ROW_LOOK_T RowLook(int row) const;
    // What a tooltip over the cell says: the row's own tooltip, then the whole text of a cell
    // shown cut short.
    QString CellToolTip(int row, int column) const;

    // The whole text of a cell that is shown cut short, as its tooltip shows it; empty when the
    // cell shows all of it.
    QString CutCellToolTip(int row, int column) const;

signals:
    // A click on a row, or Space on the selected (or current) row.
    void rowClicked(int row);
    // The context menu of a row (right click, the Menu key, Shift+F10), at a global position.
    void rowMenuRequested(int row, const QPoint& globalPos);
    // Ctrl+C on the selected row.
    void copyRequested(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int CurrentRow() const;
    void NoteColumnWidths();
    void StretchColumns();

    CStringTableModel* m_pModel;
    RowLookFn m_rowLook;
    std::vector<int> m_baseWidths;
    int m_nBaseListWidth = 0;
    bool m_bStretching = false;
};
