/*
 * Drives the servers dialog and its editor through real widgets and checks three things side by
 * side: the table on screen, the CServerList behind it and, in some tests, servers.dat or the
 * history on disk. Controls are found by resource id, and a table row is read back in the same
 * field order that EditServer types in, so one string list can serve as input and as expected
 * result. Modal windows are handled by a ModalDriver that is given its action before the click or
 * key that opens the window. Message boxes get their answer in advance through CMessageBox and are
 * checked afterwards from its shared record, which is emptied before each test.
 */
#include "app/MainDlg.h"
#include "dialogs/ServerEditDlg.h"
#include "dialogs/ServersDlg.h"
#include "history/History.h"
#include "resources/ResourceIds.h"
#include "storage/DatabaseFiles.h"
#include "submission/RequestMethod.h"
#include "submission/StandardMethods.h"
#include "support/app/SessionWindow.h"
#include "support/platform/TempDataDir.h"
#include "support/storage/ServerLines.h"
#include "support/widgets/ModalDriver.h"
#include "support/widgets/WidgetShots.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Looks through the dialog's children, nested ones included, for the object name made from the id.
// The result is null when no child has both that name and the type W, and the callers use it
// unchecked, so a wrong type crashes the test instead of failing a comparison.
template <typename W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(Ids::ControlName(id));
}

// Gives the first fully selected row, or -1 when there is none, as in an empty table. selectedRows
// lists a row only if all its cells are selected.
int Selected(QTableWidget* list)
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The six cells of a row that servers.dat holds (the history's two, after the script URL, left out).
QStringList Row(QTableWidget* list, int row)
{
    QStringList cells;
    // Columns 1 and 2 are the last result and the health. From column 3 on, a column lands at its
    // number less 2, so the sought substring in column 7 becomes cell 5. Each of these cells must
    // have an item, even for an empty text.
    for (int column : { 0, 3, 4, 5, 6, 7 })
        cells << list->item(row, column)->text();
    return cells;
}

// The URL is what ties a result to a server: the health test passes the same strings here and to
// Server.
CSiteResult Ended(const QString& url, ESiteOutcome outcome)
{
    CSiteResult result;
    result.scriptUrl = url;
    result.method = QStringLiteral("GET");
    result.outcome = outcome;
    result.started = QDateTime::currentDateTime();
    return result;
}

// The variable names are fixed, so tests can expect "pad", "cat" and "mail" literally. The method
// is passed as a pointer to an object of CStandardMethods, which the tests declare before the list
// so that it is destroyed after it.
CServerDescription Server(CRequestMethod* method, const QString& url, const QString& sought = QStringLiteral("thanks"))
{
    CServerDescription server;
    server.m_strScriptUrl = url;
    server.m_pMethod = method;
    server.m_strPadVar = QStringLiteral("pad");
    server.m_strCategoryVar = QStringLiteral("cat");
    server.m_strEmailVar = QStringLiteral("mail");
    server.m_strSought = sought;
    return server;
}

// Fills the open editor with `fields` (script URL, method name, three variables, sought
// substring) and presses Ok; the fields it showed first go to `shown`, its title to `title`.
std::function<void(QWidget*)> EditServer(
    const QStringList& fields, QStringList* shown = nullptr, QString* title = nullptr)
{
    // Captures by copy: the field list may be a temporary, but shown and title are copied as
    // pointers, so the variables they point to must still exist when the editor opens.
    return [=](QWidget* editor) {
        auto* method = Control<QComboBox>(editor, Ids::IDC_REQUEST_TYPE);
        const int edits[]
            = { Ids::IDC_SCRIPT_URL, Ids::IDC_PAD_VAR, Ids::IDC_CATEGORY_VAR, Ids::IDC_EMAIL_VAR, Ids::IDC_SOUGHT };
        if (title)
            *title = editor->windowTitle();
        // Must come before the fields are overwritten below, or it would record the new values.
        // The names in the method box follow as a seventh entry, joined by commas, so a test that
        // wants the six fields alone takes mid(0, 6).
        if (shown) {
            QStringList methods;
            for (int i = 0; i < method->count(); ++i)
                methods << method->itemText(i);
            *shown = { Control<QLineEdit>(editor, edits[0])->text(), method->currentText(),
                Control<QLineEdit>(editor, edits[1])->text(), Control<QLineEdit>(editor, edits[2])->text(),
                Control<QLineEdit>(editor, edits[3])->text(), Control<QLineEdit>(editor, edits[4])->text(),
                methods.join(QLatin1Char(',')) };
        }
        Control<QLineEdit>(editor, edits[0])->setText(fields.at(0));
        method->setCurrentText(fields.at(1));
        // The method sits at index 1 of the list but is not a line edit, hence the shift by one:
        // edits[1], the PAD variable, takes fields.at(2), and edits[4], the sought substring,
        // takes fields.at(5).
        for (int i = 1; i < 5; ++i)
            Control<QLineEdit>(editor, edits[i])->setText(fields.at(i + 1));
        // Pressed last, because the accepted description is made from what the fields hold at this
        // moment.
        Control<QPushButton>(editor, Ids::IDC_OK)->click();
    };
}

} // namespace

class tst_ServersDlg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void showsTheDatabase();
    void emptyDatabase();
    void addAndModify();
    void deleteSelectsNeighbour();
    void editorRefuses_data();
    void editorRefuses();
    void refusedInputKeepsEditorOpen();
    void addedServerReachesServersDat();
    void addedInTheMainWindowSurvivesARestart();
    void healthSortingAndSetAside();

private:
    void Open(CServersDlg& dialog);
};

// Qt Test calls this before each test function and before each data row. Taking the record empties
// it, so the tests that count the boxes shown do not see those of an earlier test.
void tst_ServersDlg::init()
{
    CMessageBox::TakeShown();
}

// Waits until the dialog is the active window, so that the key presses that follow reach a dialog
// that is ready. A failed QVERIFY returns from this helper only; the failure is still recorded for
// the running test.
void tst_ServersDlg::Open(CServersDlg& dialog)
{
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

void tst_ServersDlg::showsTheDatabase()
{
    // No history is set in this test, which is why the health cell below reads "never sent".
    CStandardMethods methods;
    CServerList servers;
    servers.Add(Server(methods.Get(), QStringLiteral("http://a.test/add.php")));
    servers.Add(Server(methods.Post(), QStringLiteral("http://b.test/submit.cgi"), QString()));
    CServersDlg dialog(servers, methods.Set());
    Open(dialog);
    WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-servers"));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Servers"));
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST);
    QStringList headings;
    QList<int> widths;
    for (int column = 0; column < list->columnCount(); ++column) {
        headings << list->horizontalHeaderItem(column)->text();
        widths << list->columnWidth(column);
    }
    QCOMPARE(headings,
        (QStringList { QStringLiteral("Script URL"), QStringLiteral("Last result"), QStringLiteral("Health"),
            QStringLiteral("Request method"), QStringLiteral("PAD variable"), QStringLiteral("Category variable"),
            QStringLiteral("E-mail variable"), QStringLiteral("Sought substring") }));
    QCOMPARE(widths, QList<int>({ 100, 140, 220, 100, 100, 100, 100, 100 }));
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->item(0, 2)->text(), QStringLiteral("never sent"));
    QCOMPARE(Row(list, 0),
        (QStringList { QStringLiteral("http://a.test/add.php"), QStringLiteral("GET"), QStringLiteral("pad"),
            QStringLiteral("cat"), QStringLiteral("mail"), QStringLiteral("thanks") }));
    QCOMPARE(
        Row(list, 1).mid(0, 2), (QStringList { QStringLiteral("http://b.test/submit.cgi"), QStringLiteral("POST") }));
    // The second server was made with an empty sought substring, and its cell must exist and be
    // empty.
    QCOMPARE(Row(list, 1).at(5), QString());
    // The first row is selected on opening, without a click.
    QCOMPARE(Selected(list), 0);

    // The buttons follow the selection.
    list->clearSelection();
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_DELETE)->isEnabled());
    list->selectRow(1);
    QVERIFY(Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
    QVERIFY(Control<QPushButton>(&dialog, Ids::IDC_DELETE)->isEnabled());
}

void tst_ServersDlg::emptyDatabase()
{
    CStandardMethods methods;
    CServerList servers;
    CServersDlg dialog(servers, methods.Set());
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(Selected(list), -1);
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->isEnabled());
    QVERIFY(!Control<QPushButton>(&dialog, Ids::IDC_DELETE)->isEnabled());
    // With no row there is nothing to modify or delete, so neither key may bring up a window or a
    // question. Escape would close a plain QDialog; here the dialog has to stay visible.
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(CMessageBox::TakeShown().isEmpty());
}

void tst_ServersDlg::addAndModify()
{
    CStandardMethods methods;
    CServerList servers;
    servers.Add(Server(methods.Get(), QStringLiteral("http://a.test/add.php")));
    servers.Add(Server(methods.Get(), QStringLiteral("http://b.test/add.php")));
    CServersDlg dialog(servers, methods.Set());
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST);

    // Insert: the editor opens for a new description, offering the set's methods.
    const QStringList added { QStringLiteral("http://new.test/pad.php"), QStringLiteral("POST"), QStringLiteral("u"),
        QStringLiteral("c"), QStringLiteral("e"), QString() };
    QStringList shown;
    QString title;
    {
        // The driver has to exist before the key press: the editor is modal, so the press returns
        // only when the editor is gone. Opened then tells whether a window came up at all, which
        // keeps the checks below from passing over an editor that never appeared.
        ModalDriver driver(EditServer(added, &shown, &title));
        QTest::keyClick(list, Qt::Key_Insert);
        QVERIFY(driver.Opened());
    }
    QCOMPARE(title, QStringLiteral("Add New Server Description"));
    // A default description supplies the expected first values, so the test follows a change of
    // the defaults. Only the method, GET, and the offered list, GET and POST in that order, are
    // spelled out.
    const CServerDescription fresh;
    QCOMPARE(shown,
        (QStringList { fresh.m_strScriptUrl, QStringLiteral("GET"), fresh.m_strPadVar, fresh.m_strCategoryVar,
            fresh.m_strEmailVar, fresh.m_strSought, QStringLiteral("GET,POST") }));
    QCOMPARE(servers.GetCount(), 3);
    // Compares pointers: the new entry must refer to the method object of the set itself, not
    // merely to one of the same name.
    QCOMPARE(servers.GetAt(2).m_pMethod, methods.Post());
    // The empty sought substring leaves the entry ending in a bar, since the fifth separator is
    // still written.
    QCOMPARE(ServerEntries(servers).at(2), QStringLiteral("http://new.test/pad.php|POST|u|c|e|"));
    QCOMPARE(Row(list, 2), added);
    QCOMPARE(Selected(list), 2);

    // Enter modifies the selected row; the editor shows its fields.
    Open(dialog);
    // The dialog was opened again above because the editor had taken the activation. Selecting row
    // 0 moves the selection away from the row just added, so the editor must show the fields of
    // the first server.
    list->selectRow(0);
    const QStringList changed { QStringLiteral("http://a.test/v2.php"), QStringLiteral("POST"), QStringLiteral("p"),
        QStringLiteral("k"), QStringLiteral("m"), QStringLiteral("a | b") };
    {
        ModalDriver driver(EditServer(changed, &shown, &title));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(driver.Opened());
    }
    QCOMPARE(title, QStringLiteral("Modify Server Description"));
    // The seventh entry, the list of methods, was checked for the new description and is cut off
    // here.
    QCOMPARE(shown.mid(0, 6),
        (QStringList { QStringLiteral("http://a.test/add.php"), QStringLiteral("GET"), QStringLiteral("pad"),
            QStringLiteral("cat"), QStringLiteral("mail"), QStringLiteral("thanks") }));
    // A bar is allowed in the sought substring because it is the last field: the first five bars
    // separate the fields and what follows them, "a | b", belongs to the substring.
    QCOMPARE(ServerEntries(servers).at(0), QStringLiteral("http://a.test/v2.php|POST|p|k|m|a | b"));
    QCOMPARE(Row(list, 0), changed);
    QCOMPARE(Selected(list), 0);

    // Cancel changes nothing and selects the row again.
    list->selectRow(1);
    {
        // Types a new URL before cancelling, so the check below would notice an edit that reached
        // the list in spite of Cancel.
        ModalDriver driver([](QWidget* editor) {
            Control<QLineEdit>(editor, Ids::IDC_SCRIPT_URL)->setText(QStringLiteral("http://x.test/"));
            Control<QPushButton>(editor, Ids::IDC_CANCEL_BUTTON)->click();
        });
        Control<QPushButton>(&dialog, Ids::IDC_MODIFY)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(servers.GetAt(1).m_strScriptUrl, QStringLiteral("http://b.test/add.php"));
    QCOMPARE(Selected(list), 1);
    QVERIFY(CMessageBox::TakeShown().isEmpty());
}

void tst_ServersDlg::deleteSelectsNeighbour()
{
    CStandardMethods methods;
    CServerList servers;
    for (const char* url : { "http://a.test/", "http://b.test/", "http://c.test/" })
        servers.Add(Server(methods.Get(), QString::fromLatin1(url)));
    CServersDlg dialog(servers, methods.Set());
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST);

    list->selectRow(0);
    // The answer is set before the key because the question is asked and answered within the key
    // press. With No the list keeps its three servers.
    CMessageBox::SetNextAnswer(CMessageBox::AnswerNo);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(servers.GetCount(), 3);

    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(ServerEntries(servers).join(QLatin1Char(' ')),
        QStringLiteral("http://b.test/|GET|pad|cat|mail|thanks http://c.test/|GET|pad|cat|mail|thanks"));
    // Row 0 was deleted, so the next server moves up and the selection stays at 0, now on b.
    QCOMPARE(Selected(list), 0);
    QCOMPARE(list->item(0, 0)->text(), QStringLiteral("http://b.test/"));

    // The other end of the list: with b and c left, deleting row 1 leaves no row below, and the
    // selection falls back to row 0.
    list->selectRow(1);
    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    Control<QPushButton>(&dialog, Ids::IDC_DELETE)->click();
    QCOMPARE(servers.GetCount(), 1);
    QCOMPARE(Selected(list), 0);

    // One box for each delete, the refused one included, so three in all.
    const auto asked = CMessageBox::TakeShown();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked.first().text, QStringLiteral("Are you sure?"));
    QCOMPARE(asked.first().caption, QStringLiteral("Confirmation"));

    // Closing keeps the changes.
    QVERIFY(dialog.close());
    // A plain QDialog ends as rejected when its window is closed. This one reports Accepted, as
    // its changes are already in the list.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(servers.GetCount(), 1);
}

// Each row puts one text into one field of an otherwise valid description. An empty message means
// that the description is accepted.
void tst_ServersDlg::editorRefuses_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // The values are indexes into the pointer array in editorRefuses, so both must keep the same
    // order. They are cast to int because a value must have exactly the type of its column.
    enum { Url, Pad, Category, Email, Sought };
    QTest::newRow("empty URL") << int(Url) << QString() << QStringLiteral("Script URL can not be empty.");
    QTest::newRow("empty PAD variable") << int(Pad) << QString() << QStringLiteral("PAD variable can not be empty.");
    QTest::newRow("empty category variable")
        << int(Category) << QString() << QStringLiteral("Category variable can not be empty.");
    QTest::newRow("empty e-mail variable")
        << int(Email) << QString() << QStringLiteral("E-mail variable can not be empty.");
    QTest::newRow("empty sought substring") << int(Sought) << QString() << QString();
    QTest::newRow("bar in the URL") << int(Url) << QStringLiteral("http://a|b")
                                    << QStringLiteral("Script URL can not contain \"|\" or a line break.");
    QTest::newRow("line break in a variable") << int(
        Email) << QStringLiteral("e\nmail") << QStringLiteral("E-mail variable can not contain \"|\" or a line break.");
    // Accepted here though refused in the URL, since only the last field of an entry can hold a
    // bar and still be told apart.
    QTest::newRow("bar in the sought substring") << int(Sought) << QStringLiteral("a|b") << QString();
    QTest::newRow("line break in the sought substring")
        << int(Sought) << QStringLiteral("a\r\nb") << QStringLiteral("Success substring can not contain a line break.");
    // The URL begins an entry and the sought substring ends it, so these two blanks would stand at
    // the outer edges of the line. Blanks around a variable lie between bars and pass, as the last
    // row shows.
    QTest::newRow("blank before the URL")
        << int(Url) << QStringLiteral(" http://a.test/") << QStringLiteral("Script URL can not begin with a blank.");
    QTest::newRow("blank after the sought substring")
        << int(Sought) << QStringLiteral("thanks ") << QStringLiteral("Success substring can not end with a blank.");
    QTest::newRow("blanks inside") << int(Pad) << QStringLiteral(" p a d ") << QString();
}

void tst_ServersDlg::editorRefuses()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CStandardMethods methods;
    CServerDescription server = Server(methods.Get(), QStringLiteral("http://a.test/"));
    // Pointers to the members let the row's index choose the field to overwrite; the other four
    // keep the valid values from Server.
    QString* fields[] = { &server.m_strScriptUrl, &server.m_strPadVar, &server.m_strCategoryVar, &server.m_strEmailVar,
        &server.m_strSought };
    *fields[field] = text;
    // The check is called without making an editor, so no message box is involved and the text
    // comes back as the result.
    QCOMPARE(CServerEditDlg::CheckDescription(server), message);
}

void tst_ServersDlg::refusedInputKeepsEditorOpen()
{
    CStandardMethods methods;
    CServerDescription server = Server(methods.Post(), QStringLiteral("http://a.test/"));
    // Shown without a modal loop, so the test can press Ok itself and look at the editor
    // afterwards; no driver is needed.
    CServerEditDlg editor(server, methods.Set(), CServerEditDlg::ModeModify);
    editor.show();
    QCOMPARE(Control<QComboBox>(&editor, Ids::IDC_REQUEST_TYPE)->currentText(), QStringLiteral("POST"));
    WidgetShots::Keep(editor.grab().toImage(), QStringLiteral("dialog-server-editor"));

    Control<QLineEdit>(&editor, Ids::IDC_CATEGORY_VAR)->clear();
    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    Control<QPushButton>(&editor, Ids::IDC_OK)->click();
    // The refusal shows exactly one box and leaves the editor open, and the caller's description
    // still holds "cat", not the cleared text.
    QVERIFY(editor.isVisible());
    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Category variable can not be empty."));
    QCOMPARE(shown.first().caption, QStringLiteral("Information"));
    QCOMPARE(server.m_strCategoryVar, QStringLiteral("cat"));
}

void tst_ServersDlg::addedServerReachesServersDat()
{
    // The servers database of a start, a server added in the dialog, the save at exit, the load
    // of the next start.
    TempDataDir dir;
    CStandardMethods methods;
    const QString name = QStringLiteral("servers.dat");
    const QString first = QStringLiteral("http://one.test/a.php|GET|pad|cat|mail|ok");
    // The file is written and read by its bare name, both here and through CDatabaseFiles, so the
    // temporary folder has to be set up before anything is loaded.
    dir.Write(name, ServerLines({ first }));

    CServerList servers;
    {
        // The block stands for one run of the program: its file object and dialog are gone before
        // the next load. The list outlives it, but the second half loads into a fresh one, so what
        // it shows can only come from the file.
        CDatabaseFiles files;
        files.LoadServers(name, methods.Set(), servers);
        CServersDlg dialog(servers, methods.Set());
        Open(dialog);
        ModalDriver driver(EditServer({ QStringLiteral("http://two.test/b.cgi"), QStringLiteral("POST"),
            QStringLiteral("p"), QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("Thank you") }));
        Control<QPushButton>(&dialog, Ids::IDC_ADD)->click();
        QVERIFY(driver.Opened());
        dialog.close();
        // Closing the dialog changes the list only in memory; this call is what writes
        // servers.dat.
        files.SaveServers(name, servers);
    }
    const QString second = QStringLiteral("http://two.test/b.cgi|POST|p|c|e|Thank you");
    // Compares the whole file: the old line is unchanged and the new one follows it.
    QCOMPARE(dir.Read(name), ServerLines({ first, second }));

    CServerList next;
    CDatabaseFiles files;
    files.LoadServers(name, methods.Set(), next);
    QCOMPARE(ServerEntries(next), (QStringList { first, second }));
    CServersDlg dialog(next, methods.Set());
    QCOMPARE(Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST)->item(1, 0)->text(),
        QStringLiteral("http://two.test/b.cgi"));
}

void tst_ServersDlg::addedInTheMainWindowSurvivesARestart()
{
    // The program's own road: the Servers command of the main window, the editor, the save when
    // the window goes, the load at the next start.
    TempDataDir dir;
    const QStringList fields { QStringLiteral("http://added.test/pad.php"), QStringLiteral("POST"), QStringLiteral("p"),
        QStringLiteral("c"), QStringLiteral("e"), QStringLiteral("Thank you") };
    // The trigger returns only after the servers dialog has closed, so the action has done its
    // work by the time Opened is asked.
    auto openServers = [](CMainDlg& window, const std::function<void(QWidget*)>& action) {
        ModalDriver driver(action);
        window.Action(Ids::ID_SERVERS)->trigger();
        return driver.Opened();
    };
    int rows = 0;
    {
        SessionWindow window;
        window.show();
        QVERIFY(openServers(window, [&](QWidget* dialog) {
            // A second driver inside the action of the first: the editor opens on top of the
            // servers dialog. The click returns once the editor is done, so the row count read
            // next includes the new server.
            ModalDriver editor(EditServer(fields));
            Control<QPushButton>(dialog, Ids::IDC_ADD)->click();
            rows = Control<QTableWidget>(dialog, Ids::IDC_SERVERS_LIST)->rowCount();
            dialog->close();
        }));
    }
    // More than one row means the database held servers before this one was added. The check on
    // the file relies on it, because it expects a line break before the added line.
    QVERIFY(rows > 1);
    const QByteArray saved = dir.Read(QStringLiteral("servers.dat"));
    // The leading line break shows that the entry is a line of its own at the end, not the tail of
    // a longer one.
    QVERIFY(saved.endsWith("\r\nhttp://added.test/pad.php|POST|p|c|e|Thank you\r\n"));

    SessionWindow window;
    window.show();
    QStringList last;
    int rowsAtStart = 0;
    QVERIFY(openServers(window, [&](QWidget* dialog) {
        auto* list = Control<QTableWidget>(dialog, Ids::IDC_SERVERS_LIST);
        rowsAtStart = list->rowCount();
        // Added servers go to the end, so the last row is the one to compare. Its six cells come
        // in the order of the fields typed in, which lets the same list be the expected value.
        last = Row(list, list->rowCount() - 1);
        dialog->close();
    }));
    QCOMPARE(rowsAtStart, rows);
    QCOMPARE(last, fields);
}

// With the history: each site's last result and health. Sorting by a column changes only the view
// (the commands act on the site they show, the database keeps its order); a site set aside is
// greyed and marked, and taken back; one command sets aside the sites with no page in their last
// three passes.
void tst_ServersDlg::healthSortingAndSetAside()
{
    TempDataDir dir;
    CHistory history(dir.Path());
    QVERIFY(history.Open());
    const QString a = QStringLiteral("http://a.test/"), b = QStringLiteral("http://b.test/"),
                  c = QStringLiteral("http://c.test/"), d = QStringLiteral("http://d.test/");
    // Three equal passes, as many as the health text and the set-aside command look back on. Site
    // c is left out of all of them and stands for a server never sent to.
    for (int i = 0; i < 3; ++i) {
        CHistory::Pass pass;
        pass.start = QDateTime::currentDateTime();
        pass.programVersion = QStringLiteral("2.1");
        const qint64 id = history.BeginPass(pass);
        QVERIFY(history.AddSite(id, Ended(a, ESiteOutcome::accepted)));
        QVERIFY(history.AddSite(id, Ended(b, ESiteOutcome::noAnswer)));
        QVERIFY(history.AddSite(id, Ended(d, ESiteOutcome::rejected)));
        history.EndPass(id, QStringLiteral("finished"));
    }
    CStandardMethods methods;
    CServerList servers;
    for (const QString& url : { a, b, c, d })
        servers.Add(Server(methods.Get(), url));
    CServersDlg dialog(servers, methods.Set());
    // Given before the dialog is shown, so that the first look at the table already has the
    // results. The history is declared earlier and so outlives the dialog that uses it.
    dialog.SetHistory(&history);
    Open(dialog);
    auto* list = Control<QTableWidget>(&dialog, Ids::IDC_SERVERS_LIST);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Reads the table anew at each call: URL, last result and health of each row, in the order
    // shown.
    const auto health = [&] {
        QStringList rows;
        for (int row = 0; row < list->rowCount(); ++row)
            rows << list->item(row, 0)->text() + " | " + list->item(row, 1)->text() + " | "
                    + list->item(row, 2)->text();
        return rows;
    };
    QCOMPARE(health(),
        QStringList({ a + " | accepted 2.1 on " + today + " | accepted 2.1 on " + today,
            b + " | no-answer on " + today + " | no page in its last 3 passes, since " + today,
            c + " | never sent | never sent", d + " | rejected on " + today + " | answers, never accepted" }));

    // The database order is a, b, c, d. Sorted downwards by health, "no page" puts b at the top
    // and "accepted" puts a at the bottom, so row numbers no longer match positions in the list.
    list->sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(list->item(0, 0)->text(), b);
    QCOMPARE(list->item(3, 0)->text(), a);
    // Set aside the site shown first (b, the second of the database) and take it back.
    list->selectRow(0);
    auto* setAside = Control<QPushButton>(&dialog, Ids::IDC_SET_ASIDE);
    QCOMPARE(setAside->text(), QStringLiteral("Set aside"));
    setAside->click();
    QCOMPARE(history.SetAsideSites(), QSet<QString>({ b }));
    // Setting b aside changes its health text, the very column the table is sorted by, so its row
    // is looked up by URL instead of being taken as 0.
    const int shown = [&] {
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->item(row, 0)->text() == b)
                return row;
        }
        return -1;
    }();
    QVERIFY(list->item(shown, 2)->text().endsWith(QStringLiteral(" (set aside)")));
    // Compares with the next row to see that b is drawn in another colour. The remainder wraps
    // round: if b were in row 3, the neighbour would be row 0.
    QVERIFY(list->item(shown, 0)->foreground() != list->item((shown + 1) % 4, 0)->foreground());
    QCOMPARE(setAside->text(), QStringLiteral("Take back"));
    setAside->click();
    QVERIFY(history.SetAsideSites().isEmpty());

    // The command: only b brought no page in its last 3 passes.
    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    // Site d was refused each time but did answer, and c has no passes to judge by, so neither is
    // set aside and the count is 1.
    Control<QPushButton>(&dialog, Ids::IDC_SET_ASIDE_NO_PAGE)->click();
    QCOMPARE(history.SetAsideSites(), QSet<QString>({ b }));
    QCOMPARE(CMessageBox::TakeShown().last().text, QStringLiteral("1 sites set aside."));

    // Delete the site shown last (a): the database keeps its order and loses only a.
    list->selectRow(3);
    QCOMPARE(list->item(3, 0)->text(), a);
    CMessageBox::SetNextAnswer(CMessageBox::AnswerYes);
    // View row 3 is a, which is entry 0 of the database. Taking the row number as a position would
    // delete d instead, and the check of the three URLs left would show it.
    Control<QPushButton>(&dialog, Ids::IDC_DELETE)->click();
    QCOMPARE(servers.GetCount(), 3);
    QCOMPARE(QStringList(
                 { servers.GetAt(0).m_strScriptUrl, servers.GetAt(1).m_strScriptUrl, servers.GetAt(2).m_strScriptUrl }),
        QStringList({ b, c, d }));
    QCOMPARE(list->rowCount(), 3);
    // The command follows the site selected after the delete (d, not set aside).
    QVERIFY(setAside->isEnabled());
    QCOMPARE(setAside->text(), QStringLiteral("Set aside"));
    WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-servers-health"));
}

// The tests create widgets, so this main sets up a full QApplication.
QTEST_MAIN(tst_ServersDlg)
#include "tst_ServersDlg.moc"
