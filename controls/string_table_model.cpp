// The report list's table of texts.
#include "controls/string_table_model.h"

#include <algorithm>

CStringTableModel::CStringTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int CStringTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows appended during a batch are stored but not counted here until FlushBatch announces
    // them.
    return parent.isValid() ? 0 : m_nShownRows;
}

int CStringTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

QVariant CStringTableModel::data(const QModelIndex& index, int role) const
{
    // The row check against the shown count keeps views from reading rows they have not been told
    // of.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_nShownRows
        || !IsCell(index.row(), index.column()))
        return {};
    return Text(index.row(), index.column());
}

QVariant CStringTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return {};
    return m_headings.at(section);
}

bool CStringTableModel::IsCell(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < m_headings.size();
}

std::pair<qsizetype, qsizetype> CStringTableModel::CellSpan(const QString& row, int column)
{
    // Each row is one string in which every cell is a length character followed by that many
    // characters. For cells "ab", "" and "xyz", column 2 skips 1+2 and then 1+0 characters, giving
    // a start of 5 and a length of 3.
    qsizetype at = 0;
    for (int skipped = 0; skipped < column; ++skipped)
        at += 1 + row.at(at).unicode();
    return {at + 1, row.at(at).unicode()};
}

int CStringTableModel::InsertColumn(int column, const QString& heading)
{
    // Pending rows are announced first, because the loop below rewrites every stored row, pending
    // ones included.
    FlushBatch();
    // Out-of-range positions are clamped: with 4 columns, -3 becomes 0 and 99 becomes 4.
    const int at = std::clamp(column, 0, static_cast<int>(m_headings.size()));
    beginInsertColumns(QModelIndex(), at, at);
    for (QString& cells : m_rows)
        cells.insert(at == m_headings.size() ? cells.size() : CellSpan(cells, at).first - 1, QChar(0));
    m_headings.insert(at, heading);
    endInsertColumns();
    return at;
}

int CStringTableModel::InsertRow(int row, const QString& text)
{
    const int at = std::clamp(row, 0, RowCount());
    // One zero length character per column; only the first cell then gets the text, cut to
    // kMaxCellLength.
    QString cells(m_headings.size(), QChar(0));
    if (!m_headings.isEmpty()) {
        const QString first = text.left(kMaxCellLength);
        cells[0] = QChar(static_cast<char16_t>(first.size()));
        cells.insert(1, first);
    }
    // An append inside a batch is only stored; FlushBatch later reports all such rows as one
    // insertion.
    const bool appendInBatch = m_nBatchDepth > 0 && at == RowCount();
    if (appendInBatch) {
        m_rows.push_back(std::move(cells));
        return at;
    }
    // Inserting before existing rows moves them, so the views must hear of it now.
    FlushBatch();
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(m_rows.begin() + at, std::move(cells));
    ++m_nShownRows;
    endInsertRows();
    return at;
}

bool CStringTableModel::SetText(int row, int column, const QString& text)
{
    if (!IsCell(row, column))
        return false;
    QString& cells = m_rows[static_cast<std::size_t>(row)];
    const auto [start, length] = CellSpan(cells, column);
    const QStringView shown = QStringView(text).left(kMaxCellLength);
    // Writing the text a cell already holds emits nothing.
    if (QStringView(cells).mid(start, length) == shown)
        return true;
    // The length character sits before the span, so updating it first leaves `start` and `length`
    // valid for the replace.
    cells[start - 1] = QChar(static_cast<char16_t>(shown.size()));
    cells.replace(start, length, shown.data(), shown.size());
    NoteChange(row, column, column);
    return true;
}

bool CStringTableModel::SetTexts(int row, int firstColumn, std::span<const QStringView> texts)
{
    const int lastColumn = firstColumn + static_cast<int>(texts.size()) - 1;
    // Both ends must be cells: firstColumn 2 with 3 texts needs column 4 to exist.
    if (texts.empty() || !IsCell(row, firstColumn) || !IsCell(row, lastColumn))
        return false;
    QString& cells = m_rows[static_cast<std::size_t>(row)];
    const qsizetype start = CellSpan(cells, firstColumn).first - 1;
    const auto [lastStart, lastLength] = CellSpan(cells, lastColumn);
    const qsizetype end = lastStart + lastLength;
    // The final size is computed beforehand so the rebuilt row needs a single allocation.
    qsizetype length = cells.size() - (end - start);
    bool same = true;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QStringView shown = texts[i].left(kMaxCellLength);
        length += 1 + shown.size();
        const auto [cellStart, cellLength] = CellSpan(cells, firstColumn + static_cast<int>(i));
        same = same && QStringView(cells).mid(cellStart, cellLength) == shown;
    }
    if (same)
        return true;
    QString changed;
    changed.reserve(length);
    changed.append(QStringView(cells).left(start));
    for (const QStringView text : texts) {
        const QStringView shown = text.left(kMaxCellLength);
        changed.append(QChar(static_cast<char16_t>(shown.size())));
        changed.append(shown);
    }
    changed.append(QStringView(cells).mid(end));
    cells = std::move(changed);
    NoteChange(row, firstColumn, lastColumn);
    return true;
}

QString CStringTableModel::Text(int row, int column) const
{
    if (!IsCell(row, column))
        return {};
    const QString& cells = m_rows[static_cast<std::size_t>(row)];
    const auto [start, length] = CellSpan(cells, column);
    return cells.mid(start, length);
}

bool CStringTableModel::RemoveRow(int row)
{
    // The bounds use the stored rows, so a pending row can be removed; it is announced first so
    // the removal refers to a row the views know.
    if (row < 0 || row >= RowCount())
        return false;
    FlushBatch();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_nShownRows;
    endRemoveRows();
    return true;
}

void CStringTableModel::RemoveAllRows()
{
    // The reset also drops pending rows and the dirty rectangle without emitting them; the batch
    // depth stays as it is.
    beginResetModel();
    m_rows.clear();
    m_nShownRows = 0;
    m_nDirtyTop = m_nDirtyBottom = m_nDirtyLeft = m_nDirtyRight = -1;
    endResetModel();
}

void CStringTableModel::NoteChange(int row, int firstColumn, int lastColumn)
{
    if (row >= m_nShownRows)
        return; // a row appended in this batch: its insertion will announce it whole
    if (m_nBatchDepth == 0) {
        emit dataChanged(index(row, firstColumn), index(row, lastColumn), {Qt::DisplayRole});
        return;
    }
    // Changes within a batch widen one bounding rectangle: row 5 column 1, then row 2 column 3,
    // gives rows 2 to 5 and columns 1 to 3, unchanged cells included.
    if (m_nDirtyTop < 0) {
        m_nDirtyTop = m_nDirtyBottom = row;
        m_nDirtyLeft = firstColumn;
        m_nDirtyRight = lastColumn;
        return;
    }
    m_nDirtyTop = std::min(m_nDirtyTop, row);
    m_nDirtyBottom = std::max(m_nDirtyBottom, row);
    m_nDirtyLeft = std::min(m_nDirtyLeft, firstColumn);
    m_nDirtyRight = std::max(m_nDirtyRight, lastColumn);
}

void CStringTableModel::BeginBatch()
{
    ++m_nBatchDepth;
}

void CStringTableModel::EndBatch()
{
    // An EndBatch without a matching BeginBatch is ignored; nested batches flush only when the
    // outermost one ends.
    if (m_nBatchDepth == 0)
        return;
    if (--m_nBatchDepth == 0)
        FlushBatch();
}

void CStringTableModel::FlushBatch()
{
    if (m_nDirtyTop >= 0) {
        const QModelIndex topLeft = index(m_nDirtyTop, m_nDirtyLeft);
        const QModelIndex bottomRight = index(m_nDirtyBottom, m_nDirtyRight);
        m_nDirtyTop = m_nDirtyBottom = m_nDirtyLeft = m_nDirtyRight = -1;
        emit dataChanged(topLeft, bottomRight, {Qt::DisplayRole});
    }
    if (m_nShownRows < RowCount()) {
        // Filling a row cell by cell grows its string by doubling; a list of 100,000 rows
        // would keep a third of its text memory as slack.
        for (std::size_t row = static_cast<std::size_t>(m_nShownRows); row < m_rows.size(); ++row)
            m_rows[row].squeeze();
        beginInsertRows(QModelIndex(), m_nShownRows, RowCount() - 1);
        m_nShownRows = RowCount();
        endInsertRows();
    }
}
