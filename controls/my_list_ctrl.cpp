// The report list and the painting of its cells.
#include "controls/my_list_ctrl.h"

#include "controls/fit_text.h"
#include "controls/string_table_model.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kFixedRowHeight = 45;
constexpr int kCellIndent = 4;
constexpr int kFitMargin = 4;

// Draws one cell: highlight of the selected row, then the text centred in the cell moved 4 px
// right and shortened to its width.
class CCenteredCellDelegate : public QStyledItemDelegate {
public:
    explicit CCenteredCellDelegate(CMyListCtrl* list)
        : QStyledItemDelegate(list)
        , m_pList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const bool highlighted = selected && (m_pList->hasFocus() || m_pList->m_bShowSelectionAlways);
        const QPalette& palette = option.palette;
        if (highlighted)
            painter->fillRect(option.rect, palette.brush(QPalette::Active, QPalette::Highlight));
        const QRect textRect = option.rect.adjusted(kCellIndent, 0, 0, 0);
        if (textRect.width() <= 0)
            return;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString shown = FitTextToWidth(option.fontMetrics, text, textRect.width(), kFitMargin);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(palette.color(QPalette::Active, highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
        painter->restore();
    }

private:
    CMyListCtrl* m_pList;
};
} // namespace

CMyListCtrl::CMyListCtrl(QWidget* parent)
    : QTableView(parent)
    , m_pModel(new CStringTableModel(this))
{
    setModel(m_pModel);
    setItemDelegate(new CCenteredCellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Widths and heights are the owner's; measuring contents would cost a pass over every row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowClicked(index.row());
    });
}

int CMyListCtrl::InsertColumn(int column, const std::u16string& heading, int width)
{
    const int at = m_pModel->InsertColumn(column, QString::fromStdU16String(heading));
    setColumnWidth(at, width);
    return at;
}

int CMyListCtrl::InsertItem(int row, const std::u16string& text)
{
    return m_pModel->InsertRow(row, QString::fromStdU16String(text));
}

bool CMyListCtrl::SetItemText(int row, int column, const std::u16string& text)
{
    return m_pModel->SetText(row, column, QString::fromStdU16String(text));
}

std::u16string CMyListCtrl::GetItemText(int row, int column) const
{
    return m_pModel->Text(row, column).toStdU16String();
}

int CMyListCtrl::GetItemCount() const
{
    return m_pModel->RowCount();
}

int CMyListCtrl::GetColumnCount() const
{
    return m_pModel->columnCount();
}

bool CMyListCtrl::DeleteItem(int row)
{
    return m_pModel->RemoveRow(row);
}

void CMyListCtrl::DeleteAllItems()
{
    m_pModel->RemoveAllRows();
}

void CMyListCtrl::BeginUpdate()
{
    m_pModel->BeginBatch();
}

void CMyListCtrl::EndUpdate()
{
    m_pModel->EndBatch();
}

int CMyListCtrl::GetSelectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CMyListCtrl::SelectRow(int row)
{
    if (row < 0 || row >= m_pModel->rowCount()) {
        clearSelection();
        return;
    }
    selectRow(row);
}

void CMyListCtrl::SetRowHeight()
{
    m_nRowHeight = kFixedRowHeight;
    verticalHeader()->setMinimumSectionSize(m_nRowHeight);
    verticalHeader()->setMaximumSectionSize(m_nRowHeight);
    verticalHeader()->setDefaultSectionSize(m_nRowHeight);
}
