// The report list and the painting of its cells.
#include "controls/my_list_ctrl.h"

#include "controls/fit_text.h"
#include "controls/focus_mark.h"
#include "controls/string_table_model.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <utility>

namespace {
constexpr int kFixedRowHeight = 45;
constexpr int kCellIndent = 4;
constexpr int kFitMargin = 4;
constexpr int kFocusMarkInset = 2;
constexpr int kMarkSize = 10;
constexpr int kMarkInset = 6;
const QColor kGreyedTextColor(150, 150, 150);
const QColor kMarkColor(232, 120, 0);

// A small filled triangle at the cell's left, clear of its centred text.
void DrawWarningMark(QPainter& painter, const QRect& cell)
{
    const int left = cell.left() + kMarkInset;
    const int top = cell.center().y() - kMarkSize / 2;
    const QPointF corners[3] = {QPointF(left + kMarkSize / 2.0, top), QPointF(left + kMarkSize, top + kMarkSize),
        QPointF(left, top + kMarkSize)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkColor);
    painter.drawPolygon(corners, 3);
    painter.restore();
}

// The text as a cell of `cellWidth` pixels shows it.
QString ShownCellText(const QFontMetrics& metrics, const QString& text, int cellWidth)
{
    return FitTextToWidth(metrics, text, cellWidth - kCellIndent, kFitMargin);
}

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
        const QString shown
            = ShownCellText(option.fontMetrics, index.data(Qt::DisplayRole).toString(), option.rect.width());
        const LIST_ROW_LOOK_T look = m_pList->RowLook(index.row());
        QColor textColor = palette.color(QPalette::Active, highlighted ? QPalette::HighlightedText : QPalette::Text);
        if (look.bGreyed && !highlighted)
            textColor = kGreyedTextColor;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(textColor);
        painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
        painter->restore();
        if (look.nMarkColumn == index.column())
            DrawWarningMark(*painter, option.rect);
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
    // The user may drag a column's edge; the list's own resizing stretches them all alike.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    // Tab and Shift+Tab leave the list for the next control, as the platform's list does; the
    // arrow keys move within it.
    setTabKeyNavigation(false);
    // A column dragged wider or narrower sets the shares the list stretches by from then on.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { NoteColumnWidths(); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowClicked(index.row());
    });
}

int CMyListCtrl::InsertColumn(int column, const std::u16string& heading, int width)
{
    const int at = m_pModel->InsertColumn(column, QString::fromStdU16String(heading));
    setColumnWidth(at, width);
    // A column of no width only helps to centre the others: it stays out of reach.
    if (width == 0)
        horizontalHeader()->setSectionResizeMode(at, QHeaderView::Fixed);
    NoteColumnWidths();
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

bool CMyListCtrl::SetItemTexts(int row, int firstColumn, std::span<const std::u16string_view> texts)
{
    // Views, not copies: a row of the device list is written without an allocation per cell.
    std::vector<QStringView> views;
    views.reserve(texts.size());
    for (const std::u16string_view text : texts)
        views.emplace_back(text.data(), static_cast<qsizetype>(text.size()));
    return m_pModel->SetTexts(row, firstColumn, views);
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

int CMyListCtrl::CurrentRow() const
{
    const int selected = GetSelectedRow();
    return selected >= 0 ? selected : currentIndex().row();
}

void CMyListCtrl::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers().testFlag(Qt::ControlModifier);
    if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (const int row = GetSelectedRow(); row >= 0)
            emit copyRequested(row);
        return;
    }
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), mapToGlobal(QPoint()));
        contextMenuEvent(&request);
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // What a click on the row does.
        if (const int row = CurrentRow(); row >= 0) {
            SelectRow(row);
            emit rowClicked(row);
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void CMyListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    int row = -1;
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        row = indexAt(event->pos()).row();
    } else {
        // From the keyboard the menu belongs to the selected row and opens beside it.
        row = CurrentRow();
        if (row >= 0) {
            scrollTo(m_pModel->index(row, 0));
            at = QPoint(viewport()->width() / 4, rowViewportPosition(row) + rowHeight(row) / 2);
        }
    }
    if (row < 0) {
        event->ignore();
        return;
    }
    SelectRow(row);
    emit rowMenuRequested(row, viewport()->mapToGlobal(at));
}

void CMyListCtrl::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!ShowsFocusMark(*this))
        return;
    QPainter painter(viewport());
    const int row = currentIndex().row();
    const int right = horizontalHeader()->length() - horizontalOffset();
    if (row < 0) {
        DrawFocusMark(painter, viewport()->rect(), palette().color(QPalette::Active, QPalette::Text), 1);
        return;
    }
    const QRect rowRect(-horizontalOffset(), rowViewportPosition(row), right + horizontalOffset(), rowHeight(row));
    const bool selected = selectionModel()->isRowSelected(row, QModelIndex());
    const QColor color = palette().color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
    DrawFocusMark(painter, rowRect.intersected(viewport()->rect()), color, kFocusMarkInset);
}

void CMyListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // The focus mark spans the whole row, not only the cell the view repaints.
    viewport()->update();
}

bool CMyListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    // The row's own tooltip, and the whole text of a cell cut short with "...".
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? CellToolTip(index.row(), index.column()) : QString();
    if (!tip.isEmpty())
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void CMyListCtrl::SetRowLook(RowLookFn look)
{
    m_rowLook = std::move(look);
    viewport()->update();
}

LIST_ROW_LOOK_T CMyListCtrl::RowLook(int row) const
{
    if (!m_rowLook || row < 0 || row >= GetItemCount())
        return {};
    return m_rowLook(row);
}

QString CMyListCtrl::CellToolTip(int row, int column) const
{
    const QString rowTip = RowLook(row).strToolTip;
    const QString cutTip = CutCellToolTip(row, column);
    if (rowTip.isEmpty() || cutTip.isEmpty())
        return rowTip + cutTip;
    return rowTip + QLatin1Char('\n') + cutTip;
}

QString CMyListCtrl::CutCellToolTip(int row, int column) const
{
    const QString text = m_pModel->Text(row, column);
    return ShownCellText(fontMetrics(), text, columnWidth(column)) != text ? text : QString();
}

void CMyListCtrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    StretchColumns();
}

void CMyListCtrl::NoteColumnWidths()
{
    if (m_bStretching)
        return;
    m_baseWidths.clear();
    for (int column = 0; column < GetColumnCount(); ++column)
        m_baseWidths.push_back(columnWidth(column));
    m_nBaseListWidth = width();
}

void CMyListCtrl::StretchColumns()
{
    // Every column keeps its share of the widths last set (by the owner or by dragging), measured
    // from the list's width then; the last visible column takes what rounding leaves. The same
    // list width thus always gives the same widths.
    if (m_baseWidths.size() != static_cast<std::size_t>(GetColumnCount()))
        return;
    long long total = 0;
    int last = -1;
    for (std::size_t column = 0; column < m_baseWidths.size(); ++column) {
        total += m_baseWidths[column];
        if (m_baseWidths[column] > 0)
            last = static_cast<int>(column);
    }
    const long long target = total + width() - m_nBaseListWidth;
    if (total <= 0 || target <= 0 || last < 0)
        return;
    m_bStretching = true;
    long long given = 0;
    for (int column = 0; column < last; ++column) {
        const long long scaled = m_baseWidths[static_cast<std::size_t>(column)] * target / total;
        setColumnWidth(column, static_cast<int>(scaled));
        given += scaled;
    }
    setColumnWidth(last, static_cast<int>(target - given));
    m_bStretching = false;
}
