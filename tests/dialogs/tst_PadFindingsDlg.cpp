/*
 * Checks how the PAD findings dialog presents a fixed set of findings, and what each way of
 * leaving it returns in its two modes. The table and summary are read from a dialog that is never
 * shown, the buttons are tried inside exec() through a ModalDriver, and the layout is checked on a
 * visible window that is resized. All three tests share kFindings, so a change to its texts or
 * order reaches each of them.
 */
#include "dialogs/PadFindingsDlg.h"
#include "resources/ResourceIds.h"
#include "support/widgets/ModalDriver.h"
#include "support/widgets/WidgetShots.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Returns null when the dialog has no such child. buttons() uses that to tell which buttons a mode
// creates.
template <typename W> W* Control(QWidget* dialog, int id)
{
    return dialog->findChild<W*>(Ids::ControlName(id));
}

// Covers both severities, a finding with no path, and texts with quotes and angle brackets.
// listGrowsWithTheWindow() also needs the first sentence short enough for one line and the third
// long enough to wrap.
const std::vector<CPadFinding> kFindings {
    { CPadFinding::error, "Program_Info/Program_Name", "Program_Name is missing or empty.", "required:Program_Name" },
    { CPadFinding::error, "", "The root element is <html>, not <XML_DIZ_INFO>: this is not a PAD file.",
        "xml:not-pad" },
    { CPadFinding::warning, "Program_Info/Program_Category_Class",
        "Program_Category_Class \"Tools\" is not one of the standard category classes.", "category:not-standard" },
};

// Joins the three columns of a row into one string, so that a mismatch shows the whole row.
QStringList Rows(QTableWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->rowCount(); ++i)
        rows << list->item(i, 0)->text() + " | " + list->item(i, 1)->text() + " | " + list->item(i, 2)->text();
    return rows;
}

} // namespace

class tst_PadFindingsDlg : public QObject {
    Q_OBJECT

private slots:
    void listsEveryFinding()
    {
        CPadFindingsDlg dialog(kFindings, CPadFindingsDlg::ModeCheck);
        auto* list = Control<QTableWidget>(&dialog, Ids::IDC_PAD_FINDINGS_LIST);
        QVERIFY(list);
        // The second column shows only the last part of the path: "Program_Info/Program_Name"
        // becomes "Program_Name", and an empty path stays empty. The finding's code follows the
        // sentence in square brackets.
        QCOMPARE(Rows(list),
            (QStringList { "Error | Program_Name | Program_Name is missing or empty. [required:Program_Name]",
                "Error |  | The root element is <html>, not <XML_DIZ_INFO>: this is not a PAD file. [xml:not-pad]",
                "Warning | Program_Category_Class | Program_Category_Class \"Tools\" is not one of the "
                "standard category classes. [category:not-standard]" }));
        // The full path, which the cell shortens, is kept in the tool tip.
        QCOMPARE(list->item(2, 1)->toolTip(), QStringLiteral("Program_Info/Program_Category_Class"));
        // Two errors and one warning cover both the plural and the singular form.
        QCOMPARE(Control<QLabel>(&dialog, Ids::IDC_PAD_FINDINGS_TEXT)->text(),
            QStringLiteral("PAD check: 2 errors, 1 warning."));
    }

    // The check from the menu only shows; the one before a pass asks, and only "Start anyway"
    // starts: Enter, Escape and the close box all mean Cancel.
    void buttons_data()
    {
        // Qt Test compares the type of each value in a row with the type of its column, which is
        // why the enum values are cast to int below.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        const int before = CPadFindingsDlg::ModeBeforeStart;
        QTest::newRow("start anyway") << before << "start" << int(QDialog::Accepted);
        QTest::newRow("cancel") << before << "cancel" << int(QDialog::Rejected);
        QTest::newRow("enter") << before << "enter" << int(QDialog::Rejected);
        QTest::newRow("escape") << before << "escape" << int(QDialog::Rejected);
        QTest::newRow("close box") << before << "close" << int(QDialog::Rejected);
        QTest::newRow("check: close") << int(CPadFindingsDlg::ModeCheck) << "closeButton" << int(QDialog::Accepted);
    }
    void buttons()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(int, result);
        CPadFindingsDlg dialog(kFindings, CPadFindingsDlg::EMode(mode));
        const bool before = mode == CPadFindingsDlg::ModeBeforeStart;
        // A mode creates only its own buttons: "Start anyway" and Cancel before a start, Close for
        // a check. The lookup gives null for the others.
        QCOMPARE(Control<QPushButton>(&dialog, Ids::IDC_PAD_START_ANYWAY) != nullptr, before);
        QCOMPARE(Control<QPushButton>(&dialog, Ids::IDC_CANCEL_BUTTON) != nullptr, before);
        QCOMPARE(Control<QPushButton>(&dialog, Ids::IDC_PAD_CLOSE) != nullptr, !before);
        if (before) {
            QCOMPARE(Control<QPushButton>(&dialog, Ids::IDC_PAD_START_ANYWAY)->text(), QStringLiteral("Start anyway"));
            QVERIFY(
                Control<QLabel>(&dialog, Ids::IDC_PAD_FINDINGS_TEXT)->text().endsWith("Start the submission anyway?"));
        }

        // Neither Rejected (0) nor Accepted (1), so it cannot be mistaken for an expected result.
        int exitCode = -1;
        {
            // Built before exec(), which blocks until the dialog is closed.
            ModalDriver driver([&](QWidget* modal) {
                QCOMPARE(modal, &dialog);
                // These two rows belong to different modes, so one picture is kept of each.
                if (how == "cancel" || how == "closeButton")
                    WidgetShots::Keep(dialog.grab().toImage(),
                        before ? QStringLiteral("dialog-pad-findings-before-start")
                               : QStringLiteral("dialog-pad-findings-check"));
                // Each branch has to close the dialog, or exec() would not return. Enter is sent
                // to the list rather than to a button.
                if (how == "start")
                    Control<QPushButton>(&dialog, Ids::IDC_PAD_START_ANYWAY)->click();
                else if (how == "cancel")
                    Control<QPushButton>(&dialog, Ids::IDC_CANCEL_BUTTON)->click();
                else if (how == "closeButton")
                    Control<QPushButton>(&dialog, Ids::IDC_PAD_CLOSE)->click();
                else if (how == "enter")
                    QTest::keyClick(Control<QTableWidget>(&dialog, Ids::IDC_PAD_FINDINGS_LIST), Qt::Key_Return);
                else if (how == "escape")
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                else
                    dialog.close();
            });
            exitCode = dialog.exec();
            QVERIFY(driver.Opened());
        }
        QCOMPARE(exitCode, result);
    }

    // Sentences are long: rows wrap them, the list takes what the user gives the window, and the
    // buttons stay in the corner.
    void listGrowsWithTheWindow()
    {
        CPadFindingsDlg dialog(kFindings, CPadFindingsDlg::ModeBeforeStart);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = Control<QTableWidget>(&dialog, Ids::IDC_PAD_FINDINGS_LIST);
        auto* cancel = Control<QPushButton>(&dialog, Ids::IDC_CANCEL_BUTTON);
        // Both positions are taken once the window is exposed and laid out, since everything below
        // is measured against them.
        const QRect listBefore = list->geometry();
        const QRect cancelBefore = cancel->geometry();
        QVERIFY(list->rowHeight(2) > list->rowHeight(0)); // the warning takes two lines

        const QSize growth(400, 100);
        dialog.resize(dialog.size() + growth);
        // Retried, because the layout may follow the resize only after some events. The list must
        // take the full 400 by 100 pixels.
        QTRY_COMPARE(list->geometry().size(), listBefore.size() + growth);
        // The button moves by the whole growth and keeps its size, which ties it to the bottom
        // right corner.
        QCOMPARE(cancel->geometry(), cancelBefore.translated(growth.width(), growth.height()));
        QTRY_COMPARE(list->rowHeight(2), list->rowHeight(0)); // now one

        // Asks for 400 by 100 less than the opening size. The dialog stops at its minimum in both
        // directions, so the opening size must lie no further than that above it.
        dialog.resize(dialog.size() - growth - growth);
        QCOMPARE(dialog.size(), dialog.minimumSize());
    }
};

// The class is defined in this .cpp file, so its moc output is included here.
QTEST_MAIN(tst_PadFindingsDlg)
#include "tst_PadFindingsDlg.moc"
