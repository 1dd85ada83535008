/*
 * Drives the categories dialog as a user would and checks that its table and the CCategoryList
 * behind it stay in step. A test builds a list in memory, hands it to a CCategoriesDlg, finds the
 * controls by id, then sends keys and clicks and compares the names, the rows and the selection.
 * An editor or message box opens inside the click or key press that asks for it, so its
 * ModalDriver or its answer has to be in place beforehand. The message boxes go into a record
 * shared by the whole program, which init() empties before each test.
 */
#include "data/CategoryList.h"
#include "dialogs/CategoriesDlg.h"
#include "pad/StandardCategories.h"
#include "resources/ResourceIds.h"
#include "support/widgets/ModalDriver.h"
#include "support/widgets/WidgetShots.h"
#include "widgets/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Finds a child by its object name and by its type W together. The result is null when either does
// not match, so a control whose class changes needs its callers changed too.
template <typename W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(Ids::ControlName(id));
}

// Takes the names in list order, so the result can be compared directly with Rows(), which reads
// the same names from the table.
QStringList Names(const CCategoryList& categories)
{
    QStringList names;
    for (std::int32_t i = 0; i < categories.GetCount(); ++i)
        names << categories.GetAt(i).m_strName;
    return names;
}

// Reads column 0 of every row. item() gives null for a cell that was never set, so the dialog has
// to put an item into each row.
QStringList Rows(QTableWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->rowCount(); ++i)
        rows << list->item(i, 0)->text();
    return rows;
}

// Turns the selection into one row number, or -1 when nothing is selected. Only the first selected
// row counts.
int Selected(QTableWidget* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Types `name` into the open category editor and presses its Ok button.
std::function<void(QWidget*)> EnterName(const QString& name, QString* title = nullptr, QString* shown = nullptr)
{
    // Captures by copy, since the function runs after EnterName() has returned. The strings behind
    // `title` and `shown` are still the caller's and must live until the editor has been closed.
    return [=](QWidget* editor) {
        auto* edit = Control<QLineEdit>(editor, Ids::IDC_CATEGORY_NAME);
        if (title)
            *title = editor->windowTitle();
        // Read before setText() below, so `shown` is the name the editor offered by itself and not
        // the one typed here.
        if (shown)
            *shown = edit->text();
        WidgetShots::Keep(editor->grab().toImage(), QStringLiteral("dialog-new-category"));
        edit->setText(name);
        // Comes last: a name that is accepted closes the editor, and everything read from it has
        // to be read by then.
        Control<QPushButton>(editor, Ids::IDC_OK)->click();
    };
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. init() is called before
// each of them and before each data row, and a slot ending in _data supplies the rows for the test
// of the same name.
class tst_CategoriesDlg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void emptyCollection();
    void addByKeyAndButton();
    void modify();
    void emptyNameRefused();
    void deleteSelectsNeighbour();
    void escapeIgnoredCloseKeeps();
    void notLoadedOpensReadOnly();
    void addStandardCategories_data();
    void addStandardCategories();

private:
    // Declared outside the private slots, otherwise Qt Test would look on it as a test.
    void Open(CCategoriesDlg& dialog);
};

// Takes the recorded boxes and drops them, so that a box left over from one test cannot be counted
// in the next.
void tst_CategoriesDlg::init()
{
    CMessageBox::TakeShown();
}

// Waits until the window is active, because Qt delivers shortcuts only to the active window and
// the tests press keys right afterwards. A failed QVERIFY here leaves only this helper: the
// failure is recorded, but the calling test runs on.
void tst_CategoriesDlg::Open(CCategoriesDlg& dialog)
{
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

// With no rows there is nothing to modify or delete, so those two buttons are off while Add stays
// on.
void tst_CategoriesDlg::emptyCollection()
{
    CCategoryList categories;
    CCategoriesDlg dialog(categories);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_CATEGORIES_LIST);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(Selected(list), -1);
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_DELETE)->isEnabled());
    QVERIFY(Control<QPushButton>(&dialog, Ids::IDC_ADD)->isEnabled());

    // Enter and Delete find nothing to work on.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    // The count alone could not show that Delete had been acted on, since it is 0 either way. A
    // confirmation box would give it away.
    QVERIFY(CMessageBox::TakeShown().isEmpty());
    QVERIFY(dialog.isVisible());
    QCOMPARE(categories.GetCount(), 0);
}

// Follows the list from 0 names to 1 by the Insert key, to 3 by the Add button, and stays at 3
// when the editor is cancelled.
void tst_CategoriesDlg::addByKeyAndButton()
{
    CCategoryList categories;
    CCategoriesDlg dialog(categories);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_CATEGORIES_LIST);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Category name"));

    // Insert adds; the editor opens titled for adding, with the default name, which is kept as is.
    QString title;
    QString shown;
    {
        // The driver must exist before the key press that opens the editor. The block ends its
        // life before the next driver is built.
        ModalDriver driver(EnterName(QStringLiteral("New category"), &title, &shown));
        QTest::keyClick(list, Qt::Key_Insert);
        // Asked directly after the key press without waiting: the editor has to be opened and
        // closed again before keyClick() returns.
        QVERIFY(driver.Opened());
    }
    QCOMPARE(title, QStringLiteral("Add New Category"));
    QCOMPARE(shown, QStringLiteral("New category"));
    QCOMPARE(Names(categories), QStringList { QStringLiteral("New category") });
    QCOMPARE(Selected(list), 0);
    QVERIFY(Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
    QVERIFY(Control<QPushButton>(&dialog, Ids::IDC_DELETE)->isEnabled());

    // Blanks only and a duplicate are both accepted; the new row is selected.
    for (const QString& name : { QStringLiteral("   "), QStringLiteral("New category") }) {
        ModalDriver driver(EnterName(name));
        Control<QPushButton>(&dialog, Ids::IDC_ADD)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(Names(categories),
        (QStringList { QStringLiteral("New category"), QStringLiteral("   "), QStringLiteral("New category") }));
    QCOMPARE(Rows(list), Names(categories));
    // The name at row 2 is also at row 0, so only the row number tells that the newly added one is
    // selected.
    QCOMPARE(Selected(list), 2);

    // Cancel adds nothing.
    {
        ModalDriver driver([](QWidget* editor) { Control<QPushButton>(editor, Ids::IDC_CANCEL_BUTTON)->click(); });
        Control<QPushButton>(&dialog, Ids::IDC_ADD)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(categories.GetCount(), 3);
    QVERIFY(CMessageBox::TakeShown().isEmpty());
}

// Changes a name in place: row 1 of three gets a new name, while the order, the count and the
// selection stay as they were.
void tst_CategoriesDlg::modify()
{
    CCategoryList categories;
    for (const char* name : { "Games", "Business", "Utilities" })
        categories.Add(CCategory(QString::fromLatin1(name)));
    CCategoriesDlg dialog(categories);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_CATEGORIES_LIST);
    // A list that is not empty opens with its first row selected. Other tests rely on this and
    // press a button without selecting a row first.
    QCOMPARE(Selected(list), 0);
    list->selectRow(1);

    // Enter means Modify.
    QString title;
    QString shown;
    {
        // The "&" has to come back unchanged in both the list and the table, although Qt reads it
        // as a shortcut mark in button and label texts.
        ModalDriver driver(EnterName(QStringLiteral("Business & Finance"), &title, &shown));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(driver.Opened());
    }
    QCOMPARE(title, QStringLiteral("Modify Category"));
    QCOMPARE(shown, QStringLiteral("Business"));
    QCOMPARE(Names(categories),
        (QStringList { QStringLiteral("Games"), QStringLiteral("Business & Finance"), QStringLiteral("Utilities") }));
    QCOMPARE(Rows(list), Names(categories));
    QCOMPARE(Selected(list), 1);

    // Cancel keeps the name and selects the row again.
    list->selectRow(2);
    {
        ModalDriver driver([](QWidget* editor) {
            Control<QLineEdit>(editor, Ids::IDC_CATEGORY_NAME)->setText(QStringLiteral("changed"));
            Control<QPushButton>(editor, Ids::IDC_CANCEL_BUTTON)->click();
        });
        Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->click();
        QVERIFY(driver.Opened());
    }
    // The editor held "changed" when it was cancelled, so the old name here shows that typing
    // alone does not reach the list.
    QCOMPARE(categories.GetAt(2).m_strName, QStringLiteral("Utilities"));
    QCOMPARE(Selected(list), 2);
}

void tst_CategoriesDlg::emptyNameRefused()
{
    CCategoryList categories;
    categories.Add(CCategory(QStringLiteral("Games")));
    CCategoriesDlg dialog(categories);
    Open(dialog);

    // Filled in while the editor is open and checked afterwards, as the editor is closed again by
    // the time Modify returns.
    bool stayedOpen = false;
    {
        ModalDriver driver([&](QWidget* editor) {
            Control<QLineEdit>(editor, Ids::IDC_CATEGORY_NAME)->clear();
            // Has to be set before Ok is clicked, because the box is raised and answered within
            // that click.
            CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
            Control<QPushButton>(editor, Ids::IDC_OK)->click();
            // Read between the refusal and the Cancel below; this is the only moment at which it
            // tells whether the empty name closed the editor.
            stayedOpen = editor->isVisible();
            // Closes the refused editor, otherwise the click on Modify that opened it would not
            // come back.
            Control<QPushButton>(editor, Ids::IDC_CANCEL_BUTTON)->click();
        });
        Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->click();
        QVERIFY(driver.Opened());
    }
    QVERIFY(stayedOpen);
    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Category name can not be empty."));
    QCOMPARE(shown.first().caption, QStringLiteral("Information"));
    QCOMPARE(categories.GetAt(0).m_strName, QStringLiteral("Games"));
}

// Walks A, B, C, D down to nothing. No leaves all four; deleting row 1 leaves A, C, D with C
// selected; deleting row 2 leaves A, C with C selected; two more deletions empty the list.
void tst_CategoriesDlg::deleteSelectsNeighbour()
{
    CCategoryList categories;
    for (const char* name : { "A", "B", "C", "D" })
        categories.Add(CCategory(QString::fromLatin1(name)));
    CCategoriesDlg dialog(categories);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_CATEGORIES_LIST);
    auto* remove = Control<QPushButton>(&dialog, Ids::IDC_DELETE);

    // Answered No: nothing happens.
    list->selectRow(1);
    CMessageBox::SetNextAnswer(CMessageBox::AnswerNo);
    remove->click();
    QCOMPARE(categories.GetCount(), 4);
    const auto asked = CMessageBox::TakeShown();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().text, QStringLiteral("Are you sure?"));
    QCOMPARE(asked.first().caption, QStringLiteral("Confirmation"));
    QCOMPARE(asked.first().buttons, CMessageBox::YesNo);

    // A middle row: the row that moves into its place is selected. The Delete key does the same.
    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    // Row 1 is not selected again after the refused deletion, so this also shows that answering No
    // kept the selection.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Names(categories), (QStringList { QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D") }));
    QCOMPARE(Selected(list), 1);

    // The last row: the new last row is selected.
    list->selectRow(2);
    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    remove->click();
    QCOMPARE(Names(categories), (QStringList { QStringLiteral("A"), QStringLiteral("C") }));
    QCOMPARE(Selected(list), 1);

    // Nothing is selected by hand here. C at row 1 goes first, the selection falls back to A at
    // row 0, and the second round deletes that. Every deletion asks again, so each round sets its
    // own answer.
    for (int i = 0; i < 2; ++i) {
        CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
        remove->click();
    }
    QCOMPARE(categories.GetCount(), 0);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(Selected(list), -1);
    // Deleting the last name has to switch the buttons off, just as if the dialog had been opened
    // on an empty list.
    QVERIFY(!remove->isEnabled());
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
}

// The dialog works on the caller's list directly, so a deletion stands however the dialog is left.
// Escape does nothing, and closing the window counts as Accepted.
void tst_CategoriesDlg::escapeIgnoredCloseKeeps()
{
    CCategoryList categories;
    categories.Add(CCategory(QStringLiteral("Games")));
    categories.Add(CCategory(QStringLiteral("Business")));
    CCategoriesDlg dialog(categories);
    Open(dialog);
    WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-categories"));

    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    // Deletes "Games", the row selected on opening, which leaves "Business" for the check at the
    // end.
    Control<QPushButton>(&dialog, Ids::IDC_DELETE)->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());

    QVERIFY(dialog.close());
    QVERIFY(!dialog.isVisible());
    // QDialog by itself gives Rejected when its window is closed, so the dialog has to set this
    // result on purpose.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Names(categories), QStringList { QStringLiteral("Business") });
}

void tst_CategoriesDlg::notLoadedOpensReadOnly()
{
    // Every box is answered (No to "Are you sure?"), so a command that slipped through shows up
    // in the record instead of waiting on the screen.
    CMessageBox::SetHandler([](QWidget*, const CMessageBox::Box& box) {
        return box.buttons == CMessageBox::YesNo ? CMessageBox::AnswerNo : CMessageBox::AnswerOk;
    });
    CCategoryList categories;
    categories.Add(CCategory(QStringLiteral("Games")));
    CCategoriesDlg dialog(categories);
    // Called before the dialog is shown. The file name and the reason given here both appear in
    // the error text checked below.
    dialog.SetNotLoaded(QStringLiteral("categories.dat"), QStringLiteral("Access to /data/categories.dat was denied."));
    QVERIFY(dialog.IsReadOnly());

    QList<bool> enabled;
    QStringList rows;
    bool editorOpened = false;
    // exec() does not return until the dialog is closed, so the checks on the open dialog run in
    // here. They only collect values, which are compared after exec().
    ModalDriver driver([&](QWidget* shown) {
        auto* list = Control<QTableWidget>(shown, Ids::IDC_CATEGORIES_LIST);
        rows = Rows(list);
        for (int id : { Ids::IDC_ADD, Ids::IDC_MODIFY, Ids::IDC_DELETE })
            enabled << Control<QPushButton>(shown, id)->isEnabled();
        {
            // An editor that opens after all is noted and dismissed, so the test goes on.
            ModalDriver editor(
                [&](QWidget* opened) {
                    editorOpened = true;
                    qobject_cast<QDialog*>(opened)->done(QDialog::Rejected);
                },
                500);
            for (Qt::Key key : { Qt::Key_Insert, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete })
                QTest::keyClick(list, key);
            // Gives an editor that opens with a delay the time to appear while the inner driver is
            // still there to catch it.
            QTest::qWait(100);
        }
        // Ends exec(); without it the test would hang.
        shown->close();
    });
    dialog.exec();
    // Removed before the first check, because a failed check returns at once and would leave the
    // handler in force for the tests that follow.
    CMessageBox::SetHandler({});

    QVERIFY(driver.Opened());
    const QList<CMessageBox::Box> shown = CMessageBox::TakeShown();
    // Exactly one box, the load error. A Delete key that got through would have added its
    // confirmation as a second.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().caption, QStringLiteral("Error"));
    QCOMPARE(shown.first().text,
        QStringLiteral("categories.dat could not be loaded at start:\n"
                       "Access to /data/categories.dat was denied.\n\n"
                       "The list is shown read-only, since changes to it would not be saved."));
    QCOMPARE(rows, QStringList { QStringLiteral("Games") });
    QCOMPARE(enabled, QList<bool>({ false, false, false }));
    QVERIFY(!editorOpened);
    QCOMPARE(Names(categories), QStringList { QStringLiteral("Games") });
}

// "Games" is not a standard category and "Business::Accounting & Finance" is. The test counts on
// exactly one standard name in every row that is not empty.
void tst_CategoriesDlg::addStandardCategories_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::newRow("empty") << QStringList();
    // A standard class already there keeps its place and is not added twice; others stay first.
    QTest::newRow("some present") << QStringList { QStringLiteral("Games"),
        QStringLiteral("Business::Accounting & Finance") };
}

// The expected list is the names already present, followed by the missing standard ones in the
// order of GetAll().
void tst_CategoriesDlg::addStandardCategories()
{
    QFETCH(QStringList, present);
    CCategoryList categories;
    for (const QString& name : present)
        categories.Add(CCategory(name));
    CCategoriesDlg dialog(categories);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_CATEGORIES_LIST);
    auto* button = Control<QPushButton>(&dialog, Ids::IDC_ADD_STANDARD);
    QCOMPARE(button->text(), QStringLiteral("Add standard categories"));

    button->click();
    QStringList expected = present;
    for (const QString& name : CStandardCategories::GetAll()) {
        if (!present.contains(name))
            expected << name;
    }
    // Guards the test data itself: with 2 names present and N standard ones the result must have 2
    // + N - 1 names. If the standard name in the data row were renamed, this would fail before the
    // dialog is judged.
    QCOMPARE(expected.size(), present.size() + CStandardCategories::GetAll().size() - (present.isEmpty() ? 0 : 1));
    QCOMPARE(Names(categories), expected);
    QCOMPARE(Rows(list), expected);
    QCOMPARE(Selected(list), int(present.size())); // the first one added
    QVERIFY(CMessageBox::TakeShown().isEmpty());

    // Nothing is missing any more: said so, nothing changes.
    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    // The second click meets a full list. It has to say so in one box and leave the names and the
    // rows alone.
    button->click();
    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Every standard category is already in the list."));
    QCOMPARE(Names(categories), expected);
    QCOMPARE(list->rowCount(), int(expected.size()));
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_CategoriesDlg)
#include "tst_CategoriesDlg.moc"
