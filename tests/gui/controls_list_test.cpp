// The report list: batched change signals, cell texts, fixed row height, selection and its highlight.
#include "controls/my_list_ctrl.h"
#include "controls/string_table_model.h"
#include "gui_test_main.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
// Three columns, the first zero wide, plus two recorders. Each rowsInserted and dataChanged signal
// is stored as a (first row, last row) pair.
class ListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        m_list.resize(400, 300);
        m_list.InsertColumn(0, u"", 0);
        m_list.InsertColumn(1, u"Index", 80);
        m_list.InsertColumn(2, u"IP Address", 150);
        QObject::connect(m_list.Model(), &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { m_inserted.emplace_back(first, last); });
        QObject::connect(m_list.Model(), &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                m_changed.emplace_back(topLeft.row(), bottomRight.row());
            });
    }

    // Wraps the rows in one batch so views hear a single insertion. Column 1 gets the one-based
    // row number, so row 41 reads "42".
    void Fill(int rows)
    {
        m_list.BeginUpdate();
        for (int row = 0; row < rows; ++row) {
            m_list.AppendItem(u"");
            m_list.SetItemText(row, 1, QString::number(row + 1).toStdU16String());
        }
        m_list.EndUpdate();
    }

    // Members are built in declaration order before SetUp runs, so the application must exist here
    // for m_list to be constructed.
    QApplication* const m_pApp = EnsureApplication(); // before any widget member
    CMyListCtrl m_list;
    std::vector<std::pair<int, int>> m_inserted;
    std::vector<std::pair<int, int>> m_changed;
};

TEST_F(ListFixture, BatchAnnouncesAppendedRowsAndChangedCellsOnce)
{
    Fill(100);
    // One insertion for all 100 rows, 0 to 99.
    ASSERT_EQ(m_inserted.size(), 1u);
    EXPECT_EQ(m_inserted[0], std::make_pair(0, 99));
    EXPECT_TRUE(m_changed.empty()) << "texts of new rows come with their insertion";
    EXPECT_EQ(m_list.GetItemText(41, 1), u"42");
    EXPECT_EQ(m_list.Model()->rowCount(), 100);

    m_inserted.clear();
    m_list.BeginUpdate();
    m_list.SetItemText(7, 2, u"198.18.0.7");
    m_list.SetItemText(3, 1, u"x");
    m_list.AppendItem(u"");
    EXPECT_EQ(m_list.Model()->rowCount(), 100) << "views hear of nothing inside the batch";
    m_list.EndUpdate();
    ASSERT_EQ(m_changed.size(), 1u);
    // Rows 7 and 3 were changed in that order; the single announcement spans rows 3 to 7.
    EXPECT_EQ(m_changed[0], std::make_pair(3, 7));
    ASSERT_EQ(m_inserted.size(), 1u);
    // The row appended inside the batch is announced once the batch ends, as row 100 alone.
    EXPECT_EQ(m_inserted[0], std::make_pair(100, 100));

    // Outside a batch each change is announced at once; an unchanged text is not.
    m_changed.clear();
    EXPECT_TRUE(m_list.SetItemText(5, 1, u"new"));
    // Returns true for the unchanged text too, but no second dataChanged follows it.
    EXPECT_TRUE(m_list.SetItemText(5, 1, u"new"));
    EXPECT_EQ(m_changed.size(), 1u);
}

TEST_F(ListFixture, InsertingBeforeExistingRowsInsideABatchKeepsViewsConsistent)
{
    Fill(3);
    m_list.BeginUpdate();
    m_list.AppendItem(u"tail");
    // A head insertion after an append, both in one batch; the old first row ends up at index 1
    // and the appended one at 4.
    m_list.InsertItem(0, u"head");
    m_list.EndUpdate();
    EXPECT_EQ(m_list.Model()->rowCount(), 5);
    EXPECT_EQ(m_list.GetItemText(0, 0), u"head");
    EXPECT_EQ(m_list.GetItemText(4, 0), u"tail");
    EXPECT_EQ(m_list.GetItemText(1, 1), u"1");
}

TEST_F(ListFixture, OutOfRangeCellsAreRefusedWithoutHarm)
{
    Fill(2);
    // Row 2 is past two rows, column 3 past three columns, and row -1 is negative; all are
    // refused.
    EXPECT_FALSE(m_list.SetItemText(2, 1, u"x"));
    EXPECT_FALSE(m_list.SetItemText(0, 3, u"x"));
    EXPECT_FALSE(m_list.SetItemText(-1, 0, u"x"));
    // Reading an absent cell gives an empty string.
    EXPECT_EQ(m_list.GetItemText(5, 5), u"");
    EXPECT_FALSE(m_list.DeleteItem(2));
    EXPECT_TRUE(m_list.DeleteItem(0));
    // Deleting row 0 moves the row holding "2" up to index 0.
    EXPECT_EQ(m_list.GetItemText(0, 1), u"2");
    m_list.DeleteAllItems();
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

// Each row keeps its cells in one string: any text, of any length up to the cell's limit, reads
// back as written, whatever its neighbours hold, also after a column is inserted between them.
TEST_F(ListFixture, CellsReadBackAsWrittenWhateverTheirContent)
{
    Fill(2);
    // Built with an explicit length of 3 so the embedded NUL is kept, followed by a control
    // character, U+FFFF and a surrogate pair.
    const std::u16string withControls = std::u16string(u"a\0b", 3) + u"\x1f\xffff\U0001F600";
    const std::u16string longest(static_cast<std::size_t>(CStringTableModel::kMaxCellLength), u'x');
    ASSERT_TRUE(m_list.SetItemText(0, 0, withControls));
    // Three characters past the limit; the read gives back exactly kMaxCellLength characters.
    ASSERT_TRUE(m_list.SetItemText(0, 2, longest + u"cut"));
    ASSERT_TRUE(m_list.SetItemText(1, 2, u"198.18.0.2"));
    EXPECT_EQ(m_list.GetItemText(0, 0), withControls);
    EXPECT_EQ(m_list.GetItemText(0, 1), u"1");
    EXPECT_EQ(m_list.GetItemText(0, 2), longest);

    // Shorter, longer and emptied again: the cells after it move with it.
    for (const std::u16string& text : {std::u16string(u"198.18.255.254"), std::u16string(), std::u16string(u"z")}) {
        ASSERT_TRUE(m_list.SetItemText(1, 1, text));
        EXPECT_EQ(m_list.GetItemText(1, 1), text);
        EXPECT_EQ(m_list.GetItemText(1, 2), u"198.18.0.2");
    }

    // The new column 1 is empty, and the old columns 1 and 2 are now read at 2 and 3.
    m_list.InsertColumn(1, u"MAC", 100);
    EXPECT_EQ(m_list.GetItemText(0, 0), withControls);
    EXPECT_EQ(m_list.GetItemText(0, 1), u"");
    EXPECT_EQ(m_list.GetItemText(0, 2), u"1");
    EXPECT_EQ(m_list.GetItemText(1, 3), u"198.18.0.2");
    m_list.InsertColumn(4, u"Model", 100);
    ASSERT_TRUE(m_list.SetItemText(1, 4, u"Beryl"));
    EXPECT_EQ(m_list.GetItemText(1, 3), u"198.18.0.2");
    EXPECT_EQ(m_list.GetItemText(1, 4), u"Beryl");
}

// Cells written together, as the device list writes a row, read back as if written one by one,
// leave the cells around them as they were, and are announced as one change over their columns.
TEST_F(ListFixture, CellsWrittenTogetherReadBackAndAreAnnouncedOnce)
{
    m_list.InsertColumn(3, u"MAC", 100);
    Fill(2);
    ASSERT_TRUE(m_list.SetItemText(0, 3, u"after"));
    const std::u16string longest(static_cast<std::size_t>(CStringTableModel::kMaxCellLength), u'x');
    const std::u16string longer = longest + u"cut";
    // Two texts starting at column 1 fill columns 1 and 2; the second is cut to the limit, as a
    // single write would be.
    const std::u16string_view texts[] = {u"198.18.0.1", longer};
    m_changed.clear();
    ASSERT_TRUE(m_list.SetItemTexts(0, 1, texts));
    ASSERT_EQ(m_changed.size(), 1u);
    EXPECT_EQ(m_list.GetItemText(0, 0), u"");
    EXPECT_EQ(m_list.GetItemText(0, 1), u"198.18.0.1");
    EXPECT_EQ(m_list.GetItemText(0, 2), longest);
    EXPECT_EQ(m_list.GetItemText(0, 3), u"after");
    EXPECT_EQ(m_list.GetItemText(1, 1), u"2");
    ASSERT_TRUE(m_list.SetItemTexts(0, 1, texts));
    EXPECT_EQ(m_changed.size(), 1u) << "the same texts again change nothing";

    const std::u16string_view shorter[] = {u"", u"z"};
    // Shorter texts from column 2 write columns 2 and 3, leaving column 1 as it was.
    ASSERT_TRUE(m_list.SetItemTexts(0, 2, shorter));
    EXPECT_EQ(m_list.GetItemText(0, 1), u"198.18.0.1");
    EXPECT_EQ(m_list.GetItemText(0, 2), u"");
    EXPECT_EQ(m_list.GetItemText(0, 3), u"z");

    EXPECT_FALSE(m_list.SetItemTexts(2, 1, texts));
    // Starting at column 3 with two texts needs a column 4, which does not exist. An empty span is
    // refused too, and column 3 keeps "z".
    EXPECT_FALSE(m_list.SetItemTexts(0, 3, texts)) << "past the last column";
    EXPECT_FALSE(m_list.SetItemTexts(0, 1, {}));
    EXPECT_EQ(m_list.GetItemText(0, 3), u"z");
}

TEST_F(ListFixture, RowsAreFortyFivePixelsWhateverTheFont)
{
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(60);
    m_list.setFont(large);
    Fill(3);
    m_list.SetRowHeight();
    // 45 pixels even with a 60-pixel font, and setting the row height leaves the 80-pixel column
    // alone.
    EXPECT_EQ(m_list.m_nRowHeight, 45);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(m_list.rowHeight(row), 45);
    EXPECT_EQ(m_list.columnWidth(1), 80);
}

TEST_F(ListFixture, ColumnsStretchWithTheListKeepTheirDraggedShareAndCutCellsHaveTooltips)
{
    // The zero-width column cannot be dragged open; the others can.
    EXPECT_EQ(m_list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(m_list.horizontalHeader()->sectionResizeMode(1), QHeaderView::Interactive);

    m_list.show();
    m_list.resize(400 + 230, 300);
    EXPECT_EQ(m_list.columnWidth(0), 0);
    // Widening by 230, the columns' total at 400, doubles each stretchable column: 80 becomes 160
    // and 150 becomes 300, while column 0 stays at 0.
    EXPECT_EQ(m_list.columnWidth(1), 80 * 460 / 230);
    EXPECT_EQ(m_list.columnWidth(2), 460 - 80 * 460 / 230);
    m_list.resize(400, 300);
    EXPECT_EQ(m_list.columnWidth(1), 80) << "back at the first width the columns are not as they were";
    EXPECT_EQ(m_list.columnWidth(2), 150);

    // A drag sets the shares from then on.
    m_list.horizontalHeader()->resizeSection(1, 30);
    // After the drag the columns total 30 + 150 = 180; widening by 180 doubles them to 60 and 300.
    m_list.resize(400 + 180, 300);
    EXPECT_EQ(m_list.columnWidth(1), 30 * 360 / 180);
    EXPECT_EQ(m_list.columnWidth(2), 360 - 30 * 360 / 180);

    Fill(1);
    const std::u16string whole = u"BERYL INDOOR PANEL 10 WITH A NAME FAR TOO LONG";
    m_list.SetItemText(0, 1, whole);
    m_list.SetItemText(0, 2, u"7");
    // The long name is cut in its column, so the tooltip gives the whole text; "7" fits and gets
    // an empty string.
    EXPECT_EQ(m_list.CutCellToolTip(0, 1), QString::fromStdU16String(whole));
    EXPECT_EQ(m_list.CutCellToolTip(0, 2), QString()) << "a cell shown whole needs no tooltip";
}

TEST_F(ListFixture, ClickSelectsTheWholeRowAndTheHighlightStaysWithoutFocus)
{
    Fill(3);
    m_list.SetRowHeight();
    m_list.show();
    int clickedRow = -1;
    QObject::connect(&m_list, &CMyListCtrl::rowClicked, [&clickedRow](int row) { clickedRow = row; });
    EXPECT_EQ(m_list.GetSelectedRow(), -1);

    // Centre of row 1, column 2. The events go to the viewport, where a table view takes its mouse
    // input.
    const QRect cell = m_list.visualRect(m_list.Model()->index(1, 2));
    const QPointF at = cell.center();
    QWidget* viewport = m_list.viewport();
    QMouseEvent press(
        QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QCoreApplication::sendEvent(viewport, &release);
    EXPECT_EQ(clickedRow, 1);
    EXPECT_EQ(m_list.GetSelectedRow(), 1);

    m_list.clearFocus();
    ASSERT_FALSE(m_list.hasFocus());
    // The Active-group highlight is read after focus is gone, so the selected row must keep the
    // focused colour.
    const QColor highlight = m_list.palette().color(QPalette::Active, QPalette::Highlight);
    const QImage shot = m_list.viewport()->grab().toImage();
    // A corner of the selected row's cell, away from the centred text.
    EXPECT_EQ(shot.pixelColor(cell.left() + 6, cell.top() + 3), highlight);
    const QRect other = m_list.visualRect(m_list.Model()->index(2, 2));
    // Row 2 is not selected, so the same spot in its cell must not show the highlight.
    EXPECT_NE(shot.pixelColor(other.left() + 6, other.top() + 3), highlight);
}
} // namespace
