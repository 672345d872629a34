// A table of texts for the report list: rows of cells, column headings, batched change signals.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <span>
#include <utility>
#include <vector>

class CStringTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CStringTableModel(QObject* parent = nullptr);

    // A cell holds at most this many UTF-16 units; a longer text is cut there.
    static constexpr qsizetype kMaxCellLength = 0xFFFF;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int InsertColumn(int column, const QString& heading);
    // Inserts an empty row at `row` (clamped to the end) with `text` in column 0; returns its index.
    int InsertRow(int row, const QString& text);
    bool SetText(int row, int column, const QString& text);
    // The texts of the cells from `firstColumn` on, in one go: the row's string is built once at
    // its new length instead of growing cell by cell.
    bool SetTexts(int row, int firstColumn, std::span<const QStringView> texts);
    QString Text(int row, int column) const;
    bool RemoveRow(int row);
    void RemoveAllRows();
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    // Between Begin and End, rows appended and texts changed raise no signal; End raises one
    // rowsInserted for the appended rows and one dataChanged over the changed cells. Batches nest.
    void BeginBatch();
    void EndBatch();

private:
    bool IsCell(int row, int column) const;
    // Where the text of `column` starts in `row` (after its length unit), and how long it is.
    static std::pair<qsizetype, qsizetype> CellSpan(const QString& row, int column);
    void FlushBatch();
    void NoteChange(int row, int firstColumn, int lastColumn);

    QStringList m_headings;
    // One string per row: each cell is one unit holding its length, then its text. A list of
    // a hundred thousand devices thus costs one allocation per row instead of one per cell.
    std::vector<QString> m_rows;
    int m_nBatchDepth = 0;
    int m_nShownRows = 0; // rows the views know of; less than m_rows.size() only inside a batch
    int m_nDirtyTop = -1, m_nDirtyBottom = -1, m_nDirtyLeft = -1, m_nDirtyRight = -1;
};
