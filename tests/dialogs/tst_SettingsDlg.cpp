/*
 * Checks the settings dialog from opening to closing: what it shows for the stored settings, what
 * it refuses, and that settings and categories change on OK only. A test fills a CAppSettings and
 * a CCategoryList, builds a CSettingsDlg on both, works the controls and compares the settings
 * with a snapshot taken earlier. The tests for "Fill from PAD" run a local TestHttpServer, which
 * can hold a reply back so that the busy state can be looked at. Message boxes are answered in
 * advance and read back from a shared record, which init() empties.
 */
#include "data/CategoryList.h"
#include "dialogs/SettingsDlg.h"
#include "resources/ResourceIds.h"
#include "settings/AppSettings.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"
#include "support/widgets/ModalDriver.h"
#include "support/widgets/WidgetShots.h"
#include "widgets/HoverTipComboBox.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// The type has to fit as well as the id. The delay, for one, has two controls: a QSpinBox under
// IDC_DELAY_SPIN and a QLineEdit under IDC_DELAY.
template <typename W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(Ids::ControlName(id));
}

// A snapshot of the settings, compared member by member through the defaulted operator. It leaves
// out siteTimeout and parallelSites, so a test that touches those has to check them separately.
struct Values {
    QString padURL, email, logfileName;
    int categoryIndex, delay;
    bool viewHTML, manualMode;
    bool operator==(const Values&) const = default;
};

// The values must follow the order of the members in Values. Neighbours share a type, so two that
// were swapped would still compile.
Values Read(const CAppSettings& s)
{
    return { s.padURL, s.email, s.logfileName, s.categoryIndex, s.delay, s.viewHTML, s.manualMode };
}

// Gives each category its index as a name: a count of 3 makes "Category 0" to "Category 2", so a
// text shown by the dialog also tells the index.
void Fill(CCategoryList& categories, int count)
{
    for (int i = 0; i < count; ++i)
        categories.Add(CCategory(QStringLiteral("Category %1").arg(i)));
}

QStringList Names(const CCategoryList& categories)
{
    QStringList names;
    for (std::int32_t i = 0; i < categories.GetCount(); ++i)
        names << categories.GetAt(i).m_strName;
    return names;
}

// Builds a small PAD with just the fields the dialog reads in these tests. All three values go
// into one arg() call, so a "%1" inside a value would not be replaced again. Only the category is
// escaped, turning "&" into "&amp;"; the addresses must not contain markup characters.
std::string Pad(const QString& authorEmail, const QString& contactEmail, const QString& category)
{
    return QStringLiteral("<?xml version=\"1.0\"?><XML_DIZ_INFO><Company_Info><Contact_Info>"
                          "<Author_Email>%1</Author_Email><Contact_Email>%2</Contact_Email></Contact_Info>"
                          "</Company_Info><Program_Info><Program_Category_Class>%3</Program_Category_Class>"
                          "</Program_Info></XML_DIZ_INFO>")
        .arg(authorEmail, contactEmail, category.toHtmlEscaped())
        .toStdString();
}

} // namespace

class tst_SettingsDlg : public QObject {
    Q_OBJECT

private slots:
    void init();
    void opensWithTheSettings();
    void categorySelection_data();
    void categorySelection();
    void missingInputRefused_data();
    void missingInputRefused();
    void confirmStoresEverything();
    void numberField_data();
    void numberField();
    void logfileNotice_data();
    void logfileNotice();
    void chooserPutsThePath();
    void leavingWithoutOk_data();
    void leavingWithoutOk();
    void noCategoriesHint_data();
    void noCategoriesHint();
    void fillFromPad_data();
    void fillFromPad();
    void fillFromPadFailure_data();
    void fillFromPadFailure();
    void fillFromPadCancelled();

private:
    // Replaced by every init(), so no test sees files that an earlier one left behind.
    std::unique_ptr<TempDataDir> m_dir;
};

void tst_SettingsDlg::init()
{
    m_dir = std::make_unique<TempDataDir>();
    CMessageBox::TakeShown();
}

void tst_SettingsDlg::opensWithTheSettings()
{
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.padURL = QStringLiteral("http://example.test/pad.xml");
    settings.email = QStringLiteral("me@example.test");
    settings.logfileName = QStringLiteral("/tmp/pad.log");
    settings.categoryIndex = 1;
    settings.delay = 17;
    settings.viewHTML = false;
    settings.manualMode = true;
    CCategoryList categories;
    Fill(categories, 3);

    // The constructor fills the controls: everything up to show() is checked on a dialog that has
    // not been shown yet.
    CSettingsDlg dialog(settings, categories);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_PAD_URL)->text(), settings.padURL);
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->text(), settings.email);
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->text(), settings.logfileName);
    QVERIFY(Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->isReadOnly());
    auto* combo = Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QStringLiteral("Category 2"));
    QCOMPARE(combo->currentIndex(), 1);
    auto* spin = Control<QSpinBox>(&dialog, Ids::IDC_DELAY_SPIN);
    QCOMPARE(spin->value(), 17);
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 60);
    // Typing is blocked in this field, so the delay changes only through the spin box. That keeps
    // it between 1 and 60.
    QVERIFY(Control<QLineEdit>(&dialog, Ids::IDC_DELAY)->isReadOnly());
    QVERIFY(!Control<QCheckBox>(&dialog, Ids::IDC_VIEW_HTML)->isChecked());
    QVERIFY(Control<QCheckBox>(&dialog, Ids::IDC_MANUAL_MODE)->isChecked());

    // The arrows and arrow keys still step the read-only delay.
    dialog.show();
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 18);
    // The separate text field has to follow the spin box from 17 to 18.
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_DELAY)->text(), QStringLiteral("18"));
    WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-settings"));
}

// A stored index counts only when it points into the list. With 3 categories, 2 is the last valid
// one; 3 and -1 both show no selection, and so does 0 when the list is empty.
void tst_SettingsDlg::categorySelection_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("first start") << 3 << -1 << -1;
    QTest::newRow("past the end") << 3 << 3 << -1;
    QTest::newRow("last") << 3 << 2 << 2;
    QTest::newRow("empty database") << 0 << 0 << -1;
}

void tst_SettingsDlg::categorySelection()
{
    QFETCH(int, categories);
    QFETCH(int, stored);
    QFETCH(int, shown);
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.categoryIndex = stored;
    CCategoryList list;
    Fill(list, categories);
    CSettingsDlg dialog(settings, list);
    QCOMPARE(Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES)->currentIndex(), shown);
}

// `emptied` is the id of the field to clear. 0 clears none, and the missing input is then the
// category.
void tst_SettingsDlg::missingInputRefused_data()
{
    QTest::addColumn<int>("emptied");
    QTest::addColumn<int>("categories");
    QTest::newRow("PAD URL") << Ids::IDC_PAD_URL << 2;
    QTest::newRow("e-mail") << Ids::IDC_EMAIL << 2;
    QTest::newRow("log file") << Ids::IDC_LOGFILE << 2;
    QTest::newRow("no category chosen") << 0 << 2;
    QTest::newRow("no categories at all") << 0 << 0;
}

void tst_SettingsDlg::missingInputRefused()
{
    QFETCH(int, emptied);
    QFETCH(int, categories);
    CAppSettings settings(QStringLiteral("settings.ini"));
    // Set so that the log file is missing only in the row that clears it. The PAD URL and e-mail
    // keep their defaults, with which logfileNotice() gets through OK.
    settings.logfileName = QStringLiteral("pad.log");
    CCategoryList list;
    Fill(list, categories);
    // Leaves exactly one thing missing: with a field to clear, category 0 is chosen; without one,
    // -1 means that no category is.
    settings.categoryIndex = emptied ? 0 : -1;
    const Values before = Read(settings);

    CSettingsDlg dialog(settings, list);
    dialog.show();
    // clear() also works on the log file field, since read-only stops the user's typing and not a
    // call from code.
    if (emptied)
        Control<QLineEdit>(&dialog, emptied)->clear();
    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    Control<QPushButton>(&dialog, Ids::IDC_OK)->click();

    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Please specify all application options."));
    QCOMPARE(shown.first().caption, QStringLiteral("Information"));
    QCOMPARE(shown.first().icon, CMessageBox::IconInformation);
    // After the refusal the dialog stays open for correction, and none of the settings has been
    // touched, not even the valid ones.
    QVERIFY(dialog.isVisible());
    QVERIFY(Read(settings) == before);
}

// Changes the controls, confirms with Enter and compares all of Values. The odd inputs show that
// the dialog takes text as typed.
void tst_SettingsDlg::confirmStoresEverything()
{
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.logfileName = QStringLiteral("pad.log");
    settings.delay = 99; // outside the range: shown and stored as 60
    CCategoryList list;
    Fill(list, 3);
    CSettingsDlg dialog(settings, list);
    dialog.show();

    // The blanks around the URL are stored too, and the e-mail below needs no "@". Only empty
    // fields are refused.
    Control<QLineEdit>(&dialog, Ids::IDC_PAD_URL)->setText(QStringLiteral(" http://x.test/p.xml "));
    Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->setText(QStringLiteral("not an address"));
    Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES)->setCurrentIndex(2);
    Control<QCheckBox>(&dialog, Ids::IDC_VIEW_HTML)->setChecked(false);
    Control<QCheckBox>(&dialog, Ids::IDC_MANUAL_MODE)->setChecked(true);
    QCOMPARE(Control<QSpinBox>(&dialog, Ids::IDC_DELAY_SPIN)->value(), 60);
    // Enter is the OK command.
    QTest::keyClick(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL), Qt::Key_Return);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The log file was left as it was, so the notice about a new one does not appear.
    QVERIFY(CMessageBox::TakeShown().isEmpty());
    const Values expected { QStringLiteral(" http://x.test/p.xml "), QStringLiteral("not an address"),
        QStringLiteral("pad.log"), 2, 60, false, true };
    QVERIFY(Read(settings) == expected);
}

// The number fields: a stored value outside the range shows, and is stored on OK, as the nearest
// end of the range; a value set in the field is stored.
void tst_SettingsDlg::numberField_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("set"); // -1: left as shown
    QTest::addColumn<int>("after");
    // 5000 is cut to 3600 on opening, then 45 is set and stored.
    QTest::newRow("site time-out, above") << Ids::IDC_SITE_TIMEOUT_SPIN << 5000 << 3600 << 0 << 3600 << 45 << 45;
    QTest::newRow("sites at once") << Ids::IDC_PARALLEL_SITES_SPIN << 1 << 1 << 1 << 8 << 4 << 4;
    // Left untouched, the limited value is what OK writes back: 12 becomes 8, and in the row below
    // 0 becomes 1.
    QTest::newRow("sites at once, above") << Ids::IDC_PARALLEL_SITES_SPIN << 12 << 8 << 1 << 8 << -1 << 8;
    QTest::newRow("sites at once, below") << Ids::IDC_PARALLEL_SITES_SPIN << 0 << 1 << 1 << 8 << -1 << 1;
}

void tst_SettingsDlg::numberField()
{
    QFETCH(int, id);
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, set);
    QFETCH(int, after);
    CAppSettings settings(QStringLiteral("settings.ini"));
    // Refers to the setting itself, so it holds the new value once OK has stored it. Any id other
    // than the site time-out means parallelSites; a row for a third field needs a case here.
    std::int32_t& field = id == Ids::IDC_SITE_TIMEOUT_SPIN ? settings.siteTimeout : settings.parallelSites;
    field = stored;
    CCategoryList list;
    Fill(list, 1);
    // A category has to be chosen, or OK would refuse and nothing would be stored.
    settings.categoryIndex = 0;
    CSettingsDlg dialog(settings, list);
    dialog.show();
    auto* spin = Control<QSpinBox>(&dialog, id);
    QVERIFY(spin);
    QCOMPARE(spin->value(), shown);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    // Skipped for -1, which leaves the limited value to be stored without any user input.
    if (set >= 0)
        spin->setValue(set);
    QTest::keyClick(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL), Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(field, after);
}

// Paths that differ only in upper and lower case count as the same file and bring no notice.
void tst_SettingsDlg::logfileNotice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("notice");
    QTest::newRow("same") << QStringLiteral("/data/PadLog.log") << false;
    QTest::newRow("other case only") << QStringLiteral("/DATA/padlog.LOG") << false;
    QTest::newRow("other file") << QStringLiteral("/data/other.log") << true;
}

void tst_SettingsDlg::logfileNotice()
{
    QFETCH(QString, chosen);
    QFETCH(bool, notice);
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.logfileName = QStringLiteral("/data/PadLog.log");
    settings.categoryIndex = 0;
    CCategoryList list;
    Fill(list, 1);
    CSettingsDlg dialog(settings, list);
    dialog.show();

    // Puts the path in directly, as the field is read-only for the user. chooserPutsThePath()
    // covers the way through the file dialog.
    Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->setText(chosen);
    // An answer is prepared only when a box is expected, to go with the count of 0 or 1 checked
    // below.
    if (notice)
        CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    Control<QPushButton>(&dialog, Ids::IDC_OK)->click();

    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), notice ? 1 : 0);
    if (notice)
        QCOMPARE(shown.first().text, QStringLiteral("Specified logfile will be created at the next startup."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The path is stored exactly as chosen even when no notice appeared, so "/DATA/padlog.LOG"
    // replaces "/data/PadLog.log".
    QCOMPARE(settings.logfileName, chosen);
}

// Picks a path in the file dialog, then opens it a second time and cancels. The field must keep
// the first path.
void tst_SettingsDlg::chooserPutsThePath()
{
    CAppSettings settings(QStringLiteral("settings.ini"));
    CCategoryList list;
    CSettingsDlg dialog(settings, list);
    dialog.show();
    const QString target = m_dir->FilePath(QStringLiteral("chosen.log"));

    QString filter;
    QString suffix;
    {
        // Runs while the chooser is open inside the click below. The filter and suffix are copied
        // out, because the chooser cannot be asked after it has closed.
        ModalDriver driver([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser);
            filter = chooser->nameFilters().join(QLatin1Char(';'));
            suffix = chooser->defaultSuffix();
            // The chooser's file name box takes the keyboard focus once the chooser is active, and
            // from then on selectFile() leaves the box as it is: wait for that, then type the path
            // into the box as a user does.
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // This child belongs to Qt's own file dialog. A native one has no such widget, and the
            // test would stop here.
            QVERIFY(name);
            QTRY_VERIFY(name->hasFocus());
            name->setText(target);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        Control<QPushButton>(&dialog, Ids::IDC_BROWSE_LOGFILE)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(filter, QStringLiteral("Log files (*.log)"));
    QCOMPARE(suffix, QStringLiteral("log"));
    // The field shows the path with the platform's separators, while Qt uses "/" internally, so
    // the expected text is converted.
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->text(), QDir::toNativeSeparators(target));

    // Cancelling the chooser changes nothing.
    {
        ModalDriver driver([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
        Control<QPushButton>(&dialog, Ids::IDC_BROWSE_LOGFILE)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->text(), QDir::toNativeSeparators(target));
}

void tst_SettingsDlg::leavingWithoutOk_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << QStringLiteral("cancel");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

// Changes every kind of control and then leaves in one of three ways. Each must give Rejected and
// leave the settings alone.
void tst_SettingsDlg::leavingWithoutOk()
{
    QFETCH(QString, how);
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.categoryIndex = 0;
    settings.delay = 5;
    CCategoryList list;
    Fill(list, 2);
    const Values before = Read(settings);
    CSettingsDlg dialog(settings, list);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    Control<QLineEdit>(&dialog, Ids::IDC_PAD_URL)->setText(QStringLiteral("http://changed.test/"));
    Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->setText(QStringLiteral("/elsewhere/new.log"));
    Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES)->setCurrentIndex(1);
    Control<QSpinBox>(&dialog, Ids::IDC_DELAY_SPIN)->setValue(30);
    Control<QSpinBox>(&dialog, Ids::IDC_PARALLEL_SITES_SPIN)->setValue(6);
    // Toggled rather than set, so that the value differs from the stored one whatever the default
    // is.
    Control<QCheckBox>(&dialog, Ids::IDC_VIEW_HTML)->toggle();
    Control<QCheckBox>(&dialog, Ids::IDC_MANUAL_MODE)->toggle();

    if (how == QLatin1String("cancel"))
        Control<QPushButton>(&dialog, Ids::IDC_CANCEL_BUTTON)->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(Read(settings) == before);
    // Checked on its own because Values does not hold it. 1 is the value it had before the spin
    // box was set to 6.
    QCOMPARE(settings.parallelSites, 1);
    // Although the log file path was changed, no notice may appear, as that belongs to OK.
    QVERIFY(CMessageBox::TakeShown().isEmpty());
}

// Neither row has a category chosen, so the hint has to depend on the list being empty and not on
// the missing selection.
void tst_SettingsDlg::noCategoriesHint_data()
{
    QTest::addColumn<int>("categories");
    QTest::addColumn<bool>("hint");
    QTest::newRow("no categories") << 0 << true;
    QTest::newRow("some, none chosen") << 2 << false;
}

void tst_SettingsDlg::noCategoriesHint()
{
    QFETCH(int, categories);
    QFETCH(bool, hint);
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.categoryIndex = -1;
    CCategoryList list;
    Fill(list, categories);
    CSettingsDlg dialog(settings, list);
    auto* combo = Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES);
    // The same sentence stands in the empty combo box and in the note line; with categories in the
    // list both are empty.
    QCOMPARE(combo->placeholderText(), hint ? CSettingsDlg::NoCategoriesHint() : QString());
    QCOMPARE(
        Control<QLabel>(&dialog, Ids::IDC_SETTINGS_NOTE)->text(), hint ? CSettingsDlg::NoCategoriesHint() : QString());
    // The hint sends the user to a button in the categories dialog, so it must contain that
    // button's text. Renaming the button means changing the hint as well.
    QVERIFY(CSettingsDlg::NoCategoriesHint().contains(QStringLiteral("Add standard categories")));
    if (hint) {
        dialog.show();
        WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-settings-no-categories"));
    }
}

// "Fill from PAD" puts the PAD's e-mail address and category into the dialog, and nothing into the
// settings or the categories before OK; a category the list lacks is appended on OK only.
void tst_SettingsDlg::fillFromPad_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("after"); // the categories once the dialog is closed
    QTest::addColumn<QString>("status");
    const QStringList two { QStringLiteral("Category 0"), QStringLiteral("Category 1") };
    const QString cls = QStringLiteral("Business::Office Suites & Tools");
    QTest::newRow("listed category") << "a@quill.example.com"
                                     << "c@quill.example.com"
                                     << "Category 1" << true << "a@quill.example.com" << 1 << two
                                     << "Filled in from the PAD.";
    // With no author address the contact address is used. The category is not listed, so it is
    // appended to the two existing ones and gets index 2.
    QTest::newRow("contact e-mail, new category")
        << ""
        << "c@quill.example.com" << cls << true << "c@quill.example.com" << 2 << (two + QStringList { cls })
        << "Filled in from the PAD. New category \"" + cls + "\": it is added to the categories on OK.";
    QTest::newRow("new category, Cancel") << "a@quill.example.com"
                                          << "" << cls << false << "old@example.com" << 0 << two << "New category";
    // An empty address in the PAD does not wipe the field: the old one stays, and the status line
    // says so.
    QTest::newRow("no e-mail") << ""
                               << ""
                               << "Category 1" << true << "old@example.com" << 1 << two
                               << "Filled in from the PAD. The PAD gives no e-mail address.";
}

// Looks at the dialog at three points: while the reply is held back, after it has been filled in,
// and after OK or Cancel. Settings and categories may change only at the last one.
void tst_SettingsDlg::fillFromPad()
{
    QFETCH(QString, author);
    QFETCH(QString, contact);
    QFETCH(QString, category);
    QFETCH(bool, ok);
    QFETCH(QString, email);
    QFETCH(int, index);
    QFETCH(QStringList, after);
    QFETCH(QString, status);
    TestHttpServer server;
    // The last value makes the server hold the reply until ReleaseHeld(), so the busy state lasts
    // as long as the checks need.
    server.SetHandler("/pad.xml", { 200, "text/xml", Pad(author, contact, category), {}, 0, true });
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.padURL = server.Url("/pad.xml");
    settings.email = QStringLiteral("old@example.com");
    settings.logfileName = QStringLiteral("pad.log");
    settings.categoryIndex = 0;
    CCategoryList list;
    Fill(list, 2);
    const Values before = Read(settings);
    CSettingsDlg dialog(settings, list);
    dialog.show();

    auto* fill = Control<QPushButton>(&dialog, Ids::IDC_FILL_FROM_PAD);
    auto* line = Control<QLabel>(&dialog, Ids::IDC_SETTINGS_NOTE);
    QCOMPARE(fill->text(), QStringLiteral("Fill from PAD"));
    fill->click();
    // Waits until the request has reached the server, which makes it certain that the fetch is
    // under way.
    QTRY_COMPARE(server.HeldCount("/pad.xml"), 1);
    // Busy: the button waits, the line says why.
    QVERIFY(!fill->isEnabled());
    QCOMPARE(line->text(), QStringLiteral("Reading the PAD file..."));
    server.ReleaseHeld();
    // The button coming back is the sign that the fetch has ended and the fields are filled.
    QTRY_VERIFY(fill->isEnabled());

    // Looks for a part of the line, since the Cancel row gives only its beginning words.
    QVERIFY2(line->text().contains(status), qPrintable(line->text()));
    // Only the row that confirms a new category ends with three names, so one picture is kept.
    if (ok && after.size() > 2)
        WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-settings-filled"));
    auto* combo = Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES);
    // In the Cancel row `email` holds the old address, while the open dialog already shows the one
    // from the PAD, which is `author` there.
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->text(), ok ? email : author);
    QCOMPARE(combo->currentText(), category);
    QVERIFY(Read(settings) == before);
    // The combo box may already show the new category, but the list behind it still has its two
    // names.
    QCOMPARE(Names(list), (QStringList { QStringLiteral("Category 0"), QStringLiteral("Category 1") }));
    QVERIFY(CMessageBox::TakeShown().isEmpty());

    Control<QPushButton>(&dialog, ok ? Ids::IDC_OK : Ids::IDC_CANCEL_BUTTON)->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(Names(list), after);
    QCOMPARE(settings.email, email);
    QCOMPARE(settings.categoryIndex, index);
}

void tst_SettingsDlg::fillFromPadFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    // No page is set up under this path, so the server answers 404.
    QTest::newRow("not found") << "/missing.xml"
                               << "The PAD cannot be fetched: the server answered 404 Not Found.";
    QTest::newRow("not XML") << "/page.html"
                             << "The PAD file is not well-formed XML at line 1";
    QTest::newRow("never ends") << "/endless.xml"
                                << "The PAD cannot be fetched: the server sent no data for 0.5 seconds.";
}

// Each failure must give one error box and leave the e-mail, the categories and the note line as
// they were before the click.
void tst_SettingsDlg::fillFromPadFailure()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    TestHttpServer server;
    server.SetPage("/page.html", "<html><body><p>Moved<br></body></html>");
    TestHttpServer::Response endless { 200, "text/xml", "<?xml version=\"1.0\"?><XML_DIZ", {}, 0, false };
    endless.endless = true;
    server.SetHandler("/endless.xml", endless);
    CAppSettings settings(QStringLiteral("settings.ini"));
    CCategoryList list;
    Fill(list, 2);
    CSettingsDlg dialog(settings, list);
    // These 500 milliseconds are the "0.5 seconds" in the message of the "never ends" row, so the
    // two change together.
    dialog.SetPadTimeout(std::chrono::milliseconds(500));
    dialog.show();
    // Typed into the dialog and not put into the settings: the fetch has to use what the field
    // shows now.
    Control<QLineEdit>(&dialog, Ids::IDC_PAD_URL)->setText(server.Url(path.toStdString()));
    Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->setText(QStringLiteral("me@example.com"));

    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    auto* fill = Control<QPushButton>(&dialog, Ids::IDC_FILL_FROM_PAD);
    fill->click();
    // Allows more than the 5 seconds QTRY_VERIFY waits by default.
    QTRY_VERIFY_WITH_TIMEOUT(fill->isEnabled(), 10000);
    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().icon, CMessageBox::IconError);
    // Compares only the beginning, as the text for malformed XML goes on after the line number.
    QVERIFY2(shown.first().text.startsWith(message), qPrintable(shown.first().text));
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->text(), QStringLiteral("me@example.com"));
    QCOMPARE(Control<CHoverTipComboBox>(&dialog, Ids::IDC_CATEGORIES)->count(), 2);
    QVERIFY(Control<QLabel>(&dialog, Ids::IDC_SETTINGS_NOTE)->text().isEmpty());
}

// A PAD server that never answers: the fetch's box appears, and its Cancel ends the fetch with
// nothing filled in and nothing shown.
void tst_SettingsDlg::fillFromPadCancelled()
{
    TestHttpServer server;
    // Held back and not released until the end, so from the dialog's side the server never
    // answers.
    server.SetHandler("/pad.xml", { 200, "text/xml", "", {}, 0, true });
    CAppSettings settings(QStringLiteral("settings.ini"));
    CCategoryList list;
    Fill(list, 2);
    CSettingsDlg dialog(settings, list);
    dialog.show();
    Control<QLineEdit>(&dialog, Ids::IDC_PAD_URL)->setText(server.Url("/pad.xml"));
    Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->setText(QStringLiteral("me@example.com"));

    auto* fill = Control<QPushButton>(&dialog, Ids::IDC_FILL_FROM_PAD);
    // Returns while the fetch is still running, so the box can be worked from here and needs no
    // ModalDriver.
    fill->click();
    auto* box = dialog.findChild<QDialog*>(Ids::ControlName(Ids::IDD_PAD_FETCH));
    QVERIFY(box);
    // The box exists right after the click but may become visible a little later, hence the retry.
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(server.HeldCount("/pad.xml"), 1);
    // The box has to be modal, which keeps the user out of the settings dialog while the fetch
    // runs.
    QCOMPARE(QApplication::activeModalWidget(), box);
    QCOMPARE(Control<QLabel>(box, Ids::IDC_PAD_FETCH_STATUS)->text(), QStringLiteral("Reading the PAD file..."));
    WidgetShots::Keep(box->grab().toImage(), QStringLiteral("dialog-pad-fetch"));
    Control<QPushButton>(box, Ids::IDC_PAD_FETCH_CANCEL)->click();

    // Checked without a retry: Cancel must close the box and free the button before its click
    // returns.
    QVERIFY(!box->isVisible());
    QVERIFY(fill->isEnabled());
    QVERIFY(dialog.isVisible());
    // A fetch the user stopped is not a failure, so no error box may follow.
    QCOMPARE(CMessageBox::TakeShown().size(), 0);
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_EMAIL)->text(), QStringLiteral("me@example.com"));
    QVERIFY(Control<QLabel>(&dialog, Ids::IDC_SETTINGS_NOTE)->text().isEmpty());
    server.ReleaseHeld();
}

QTEST_MAIN(tst_SettingsDlg)
#include "tst_SettingsDlg.moc"
