/*
 * Shows the error box with text that looks like markup and checks that the box and its label both
 * keep it as plain text. The callback given to ModalDriver reads format and text from the open box
 * and closes it; the comparisons run once CMessageBox::Error has returned.
 */
#include "support/widgets/ModalDriver.h"
#include "widgets/MessageBox.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>

// The box on screen shows its text as written: a text that quotes a site or a PAD is never taken
// for markup.
class tst_MessageBox : public QObject {
    Q_OBJECT

private slots:
    void showsPlainText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("tag names") << "The root element is <html>, not <XML_DIZ_INFO>: this is not a PAD file.";
        QTest::newRow("a link") << "<a href=\"http://x.example/\">Click here</a> to claim your prize";
    }
    void showsPlainText()
    {
        QFETCH(QString, text);
        QString shown;
        // Starts as AutoText, so the comparison with PlainText fails if the callback finds no
        // message box.
        Qt::TextFormat format = Qt::AutoText;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box) {
                format = box->textFormat();
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                    shown = label->text();
                    if (label->textFormat() != Qt::PlainText)
                        format = label->textFormat();
                }
            }
            // Runs even when the cast fails.
            modal->close();
        });
        CMessageBox::Error(nullptr, text);
        QVERIFY(driver.Opened());
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
