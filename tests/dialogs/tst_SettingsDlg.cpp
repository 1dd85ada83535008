#include "widgets/MessageBox.h"
#include "data/CategoryList.h"
#include "dialogs/SettingsDlg.h"
#include "resources/ResourceIds.h"
#include "settings/AppSettings.h"
#include "support/platform/TempDataDir.h"
#include "support/widgets/ModalDriver.h"
#include "support/widgets/WidgetShots.h"
#include "widgets/HoverTipComboBox.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

template <typename W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(Ids::ControlName(id));
}

struct Values {
    QString padURL, email, logfileName;
    int categoryIndex, delay;
    bool viewHTML, manualMode;
    bool operator==(const Values&) const = default;
};

Values Read(const CAppSettings& s)
{
    return { s.padURL, s.email, s.logfileName, s.categoryIndex, s.delay, s.viewHTML, s.manualMode };
}

void Fill(CCategoryList& categories, int count)
{
    for (int i = 0; i < count; ++i)
        categories.Add(CCategory(QStringLiteral("Category %1").arg(i)));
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
    void logfileNotice_data();
    void logfileNotice();
    void chooserPutsThePath();
    void leavingWithoutOk_data();
    void leavingWithoutOk();

private:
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
    QVERIFY(Control<QLineEdit>(&dialog, Ids::IDC_DELAY)->isReadOnly());
    QVERIFY(!Control<QCheckBox>(&dialog, Ids::IDC_VIEW_HTML)->isChecked());
    QVERIFY(Control<QCheckBox>(&dialog, Ids::IDC_MANUAL_MODE)->isChecked());

    // The arrows and arrow keys still step the read-only delay.
    dialog.show();
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->value(), 18);
    QCOMPARE(Control<QLineEdit>(&dialog, Ids::IDC_DELAY)->text(), QStringLiteral("18"));
    WidgetShots::Keep(dialog.grab().toImage(), QStringLiteral("dialog-settings"));
}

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
    settings.logfileName = QStringLiteral("pad.log");
    CCategoryList list;
    Fill(list, categories);
    settings.categoryIndex = emptied ? 0 : -1;
    const Values before = Read(settings);

    CSettingsDlg dialog(settings, list);
    dialog.show();
    if (emptied)
        Control<QLineEdit>(&dialog, emptied)->clear();
    CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    Control<QPushButton>(&dialog, Ids::IDC_OK)->click();

    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().text, QStringLiteral("Please specify all application options."));
    QCOMPARE(shown.first().caption, QStringLiteral("Information"));
    QCOMPARE(shown.first().icon, CMessageBox::IconInformation);
    QVERIFY(dialog.isVisible());
    QVERIFY(Read(settings) == before);
}

void tst_SettingsDlg::confirmStoresEverything()
{
    CAppSettings settings(QStringLiteral("settings.ini"));
    settings.logfileName = QStringLiteral("pad.log");
    settings.delay = 99; // outside the range: shown and stored as 60
    CCategoryList list;
    Fill(list, 3);
    CSettingsDlg dialog(settings, list);
    dialog.show();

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
    QVERIFY(CMessageBox::TakeShown().isEmpty());
    const Values expected { QStringLiteral(" http://x.test/p.xml "), QStringLiteral("not an address"),
        QStringLiteral("pad.log"), 2, 60, false, true };
    QVERIFY(Read(settings) == expected);
}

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

    Control<QLineEdit>(&dialog, Ids::IDC_LOGFILE)->setText(chosen);
    if (notice)
        CMessageBox::SetNextAnswer(CMessageBox::AnswerOk);
    Control<QPushButton>(&dialog, Ids::IDC_OK)->click();

    const auto shown = CMessageBox::TakeShown();
    QCOMPARE(shown.size(), notice ? 1 : 0);
    if (notice)
        QCOMPARE(shown.first().text, QStringLiteral("Specified logfile will be created at the next startup."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.logfileName, chosen);
}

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
        ModalDriver driver([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            QVERIFY(chooser);
            filter = chooser->nameFilters().join(QLatin1Char(';'));
            suffix = chooser->defaultSuffix();
            chooser->selectFile(target);
            QMetaObject::invokeMethod(chooser, "accept");
        });
        Control<QPushButton>(&dialog, Ids::IDC_BROWSE_LOGFILE)->click();
        QVERIFY(driver.Opened());
    }
    QCOMPARE(filter, QStringLiteral("Log files (*.log)"));
    QCOMPARE(suffix, QStringLiteral("log"));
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
    QVERIFY(CMessageBox::TakeShown().isEmpty());
}

QTEST_MAIN(tst_SettingsDlg)
#include "tst_SettingsDlg.moc"
