/*
 * Runs a list dialog whose derived class owns the data and supplies the three commands. Buttons
 * and keys both go through RunCommand, which calls the derived OnAdd, OnModify or OnDelete; these
 * change the collection and then call AppendRow, SetRow or RemoveRow to keep the view in step.
 * Each row carries its collection index in its first cell, and ViewRow and SelectedRow translate
 * between that index and the place on screen, so a sorted view does not disturb the commands.
 * SetNotLoaded has to come before exec, which shows its message.
 */
#include "dialogs/ListEditDlg.h"

#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureButton.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QShortcut>
#include <QTableWidget>

#include <algorithm>

namespace {

// Bitmaps 161 to 163 hold no pixel of this colour, so they are drawn opaque.
const QColor s_smallPictureMask(255, 1, 1);

// The row's place in the collection, kept in its first cell: the view may be sorted.
constexpr int kRowRole = Qt::UserRole + 1;

} // namespace

CListEditDlg::CListEditDlg(const QString& title, int listId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(title);
    setFixedSize(DialogUnits::ToPixels(font(), 313, 204));

    auto button = [this](int id, const QString& text, int bitmapId, int x) {
        auto* b = DialogUnits::PlaceControl(new CPictureButton(text, this), id, x, 7, 55, 18);
        b->setAutoDefault(false);
        b->LoadPicture(bitmapId, s_smallPictureMask);
        return b;
    };
    m_pAdd = button(Ids::IDC_ADD, QStringLiteral("Add"), Ids::IDB_ADD, 7);
    m_pModify = button(Ids::IDC_MODIFY, QStringLiteral("Modify"), Ids::IDB_MODIFY, 66);
    m_pDelete = button(Ids::IDC_DELETE, QStringLiteral("Delete"), Ids::IDB_DELETE, 125);
    // The pointers name pure virtual methods, but nothing is called until a click, when the
    // derived object is complete and its override runs.
    connect(m_pAdd, &QPushButton::clicked, this, [this] { RunCommand(&CListEditDlg::OnAdd); });
    connect(m_pModify, &QPushButton::clicked, this, [this] { RunCommand(&CListEditDlg::OnModify); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { RunCommand(&CListEditDlg::OnDelete); });

    m_pList = DialogUnits::PlaceControl(new QTableWidget(this), listId, 7, 30, 299, 167);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(true);
    m_pList->setSortingEnabled(false);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->horizontalHeader()->setSectionsClickable(false);
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    connect(m_pList, &QTableWidget::itemSelectionChanged, this, &CListEditDlg::UpdateButtons);

    // Accelerator table 135: plain keys, so Enter always means Modify here.
    const std::pair<int, void (CListEditDlg::*)()> keys[] = {
        { Qt::Key_Insert, &CListEditDlg::OnAdd },
        { Qt::Key_Return, &CListEditDlg::OnModify },
        { Qt::Key_Enter, &CListEditDlg::OnModify },
        { Qt::Key_Delete, &CListEditDlg::OnDelete },
    };
    for (const auto& [key, command] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // A held key runs its command once instead of, say, asking again and again about deleting.
        shortcut->setAutoRepeat(false);
        // The init-capture copies the pointer into the lambda: C++17 cannot capture a structured
        // binding by name, and the keys array is gone once the constructor returns.
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { RunCommand(command); });
    }
    UpdateButtons();
}

void CListEditDlg::SetNotLoaded(const QString& fileName, const QString& loadError)
{
    m_strNotLoaded = fileName + QStringLiteral(" could not be loaded at start:\n") + loadError
        + QStringLiteral("\n\nThe list is shown read-only, since changes to it would not be saved.");
    UpdateButtons();
}

int CListEditDlg::exec()
{
    // The message belongs to the parent window, since this dialog is not on screen yet.
    if (IsReadOnly())
        CMessageBox::Error(parentWidget(), m_strNotLoaded);
    return QDialog::exec();
}

void CListEditDlg::RunCommand(void (CListEditDlg::*command)())
{
    // Disabled buttons cannot be clicked, but the shortcuts stay active, so this test is what
    // stops the keys.
    if (!IsReadOnly())
        (this->*command)();
}

void CListEditDlg::SetColumns(const QStringList& headings, const QList<int>& widths)
{
    m_pList->setColumnCount(static_cast<int>(headings.size()));
    m_pList->setHorizontalHeaderLabels(headings);
    const int client = m_pList->width() - 2 * m_pList->frameWidth();
    // value() gives 0 for an index beyond the list, so a column without a width is treated like
    // one of width 0.
    for (int column = 0; column < headings.size(); ++column)
        m_pList->setColumnWidth(column, widths.value(column) > 0 ? widths.value(column) : client);
}

void CListEditDlg::AllowSorting()
{
    // No column is sorted until the user clicks one: the list opens in the collection's order.
    m_pList->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_pList->horizontalHeader()->setSortIndicatorShown(true);
    m_pList->horizontalHeader()->setSectionsClickable(true);
    m_pList->setSortingEnabled(true);
}

void CListEditDlg::FillList(const QList<QStringList>& rows)
{
    m_pList->setUpdatesEnabled(false);
    // Must come before the rows are added, because AppendRow numbers each row by the current
    // count.
    m_pList->setRowCount(0);
    for (const QStringList& row : rows)
        AppendRow(row);
    SelectRow(0);
    m_pList->setUpdatesEnabled(true);
}

void CListEditDlg::AppendRow(const QStringList& cells)
{
    const int row = m_pList->rowCount();
    const bool sorting = m_pList->isSortingEnabled();
    // With sorting on, the row could move between insertRow and setItem, and the number would land
    // in another row.
    m_pList->setSortingEnabled(false);
    m_pList->insertRow(row);
    auto* first = new QTableWidgetItem;
    // The number is the count before the insertion, so the collection's new element has to be at
    // its end as well.
    first->setData(kRowRole, row);
    m_pList->setItem(row, 0, first);
    m_pList->setSortingEnabled(sorting);
    // Turning sorting back on may have moved the new row; SetRow finds it again by its number.
    SetRow(row, cells);
}

void CListEditDlg::SetRow(int row, const QStringList& cells)
{
    const int at = ViewRow(row);
    if (at < 0)
        return;
    // An item set while sorting is on would move its row at once, under the cells still to set.
    const bool sorting = m_pList->isSortingEnabled();
    m_pList->setSortingEnabled(false);
    for (int column = 0; column < cells.size(); ++column) {
        if (QTableWidgetItem* item = m_pList->item(at, column))
            item->setText(cells.at(column));
        else
            m_pList->setItem(at, column, new QTableWidgetItem(cells.at(column)));
    }
    m_pList->setSortingEnabled(sorting);
}

int CListEditDlg::ViewRow(int row) const
{
    // Unsorted, a row shows in its own place.
    if (const QTableWidgetItem* same = m_pList->item(row, 0); same && same->data(kRowRole).toInt() == row)
        return row;
    // Example: collection C, A, B sorted by name shows the numbers 1, 2, 0. Row 0 is not in place
    // 0, so the search goes on and finds it in place 2.
    for (int at = 0; at < m_pList->rowCount(); ++at) {
        const QTableWidgetItem* first = m_pList->item(at, 0);
        if (first && first->data(kRowRole).toInt() == row)
            return at;
    }
    return -1;
}

int CListEditDlg::SelectedRow() const
{
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    // The number sits in column 0 whichever column the view is sorted by.
    const QTableWidgetItem* first = m_pList->item(rows.first().row(), 0);
    return first ? first->data(kRowRole).toInt() : -1;
}

int CListEditDlg::RowCount() const
{
    return m_pList->rowCount();
}

void CListEditDlg::SelectRow(int row)
{
    const int at = ViewRow(row);
    if (at < 0) {
        m_pList->clearSelection();
        UpdateButtons();
        return;
    }
    m_pList->setCurrentCell(at, 0);
    m_pList->selectRow(at);
    m_pList->scrollToItem(m_pList->item(at, 0));
    m_pList->setFocus();
    UpdateButtons();
}

int CListEditDlg::ConfirmedRowToDelete()
{
    const int row = SelectedRow();
    // The question is asked only when a row is selected.
    if (row < 0 || CMessageBox::Confirm(this, QStringLiteral("Are you sure?")) != CMessageBox::AnswerYes)
        return -1;
    return row;
}

void CListEditDlg::RemoveRow(int row)
{
    const int at = ViewRow(row);
    if (at < 0)
        return;
    m_pList->removeRow(at);
    // The rows after it in the collection move up one place.
    for (int other = 0; other < m_pList->rowCount(); ++other) {
        // Example: C, A, B are 0, 1, 2 and show sorted as A, B, C. Deleting A (1) leaves B with 2
        // and C with 0; B drops to 1 and C stays, which matches the collection after its own
        // removal. Without this step, later commands would reach the wrong element.
        QTableWidgetItem* first = m_pList->item(other, 0);
        if (first && first->data(kRowRole).toInt() > row)
            first->setData(kRowRole, first->data(kRowRole).toInt() - 1);
    }
    // The row that took its place in the view, or the new last one.
    if (m_pList->rowCount() == 0)
        return SelectRow(-1);
    // In that example the place was 0, where B now shows, so row 1 gets selected. If the last
    // place was removed, std::min steps back to the new last one.
    const QTableWidgetItem* next = m_pList->item(std::min(at, m_pList->rowCount() - 1), 0);
    SelectRow(next ? next->data(kRowRole).toInt() : -1);
}

// The handler of QDialog would call reject, which does nothing in this class, and the box would
// stay open. Calling done directly ends exec with Accepted.
void CListEditDlg::closeEvent(QCloseEvent* event)
{
    // A close request is the dialog's ordinary OK: everything is already in the collection.
    QDialog::done(QDialog::Accepted);
    event->accept();
}

void CListEditDlg::UpdateButtons()
{
    const bool selected = SelectedRow() >= 0 && !IsReadOnly();
    m_pAdd->setEnabled(!IsReadOnly());
    m_pModify->setEnabled(selected);
    m_pDelete->setEnabled(selected);
}
