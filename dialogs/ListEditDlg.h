#pragma once

#include <QDialog>
#include <QStringList>

class CPictureButton;
class QTableWidget;

// What the categories and servers dialogs share: a fixed frame with Add, Modify and Delete picture
// buttons along the top and a report list below, the keys Insert, Enter and Delete for the three
// commands, Modify and Delete enabled only while a row is selected, Escape ignored, and closing
// through the close box keeping every change (the collection is edited in place).
class CListEditDlg : public QDialog {
    Q_OBJECT

public:
    // Escape and Enter never end the dialog; only a close request does.
    void accept() override { }
    void reject() override { }

    QTableWidget* List() const { return m_pList; }

    // For a database whose file `fileName` could not be loaded (`loadError` says why): its changes
    // would never be saved, so the list opens read-only (Add, Modify and Delete disabled, their keys
    // doing nothing), and exec first says so in an error box.
    void SetNotLoaded(const QString& fileName, const QString& loadError);
    bool IsReadOnly() const { return !m_strNotLoaded.isEmpty(); }

    int exec() override;

protected:
    CListEditDlg(const QString& title, int listId, QWidget* parent);

    virtual void OnAdd() = 0;
    virtual void OnModify() = 0;
    virtual void OnDelete() = 0;

    // Sets up the columns (each `widths` wide; a width of 0 fills the list's client area).
    void SetColumns(const QStringList& headings, const QList<int>& widths);
    // Lets the user sort the list by a column, by clicking its heading. Sorting changes only the
    // view: every `row` below is the row's place in the collection, wherever it shows.
    void AllowSorting();
    // Fills the list with `rows` and selects row 0.
    void FillList(const QList<QStringList>& rows);
    void AppendRow(const QStringList& cells);
    // Sets the first cells.size() cells of `row`; the others stay.
    void SetRow(int row, const QStringList& cells);
    int SelectedRow() const;
    int RowCount() const;
    // Selects and focuses `row`; nothing when the list is empty.
    void SelectRow(int row);
    // Where `row` of the collection shows in the list; -1 when it does not.
    int ViewRow(int row) const;
    // The selected row once the user has confirmed deleting it; -1 when nothing is selected or
    // the answer was not Yes.
    int ConfirmedRowToDelete();
    // Removes `row` and selects the row that moved into its place, or the new last row.
    void RemoveRow(int row);

    void closeEvent(QCloseEvent* event) override;

private:
    void UpdateButtons();
    // Runs a command of the buttons or keys, unless the list is read-only.
    void RunCommand(void (CListEditDlg::*command)());

    CPictureButton* m_pAdd;
    CPictureButton* m_pModify;
    CPictureButton* m_pDelete;
    QTableWidget* m_pList;
    QString m_strNotLoaded; // the box's text; empty unless read-only
};
