/*
 * Passes strings to EscapeControls and compares the whole result, with rows at both edges of each
 * control range; an escape is a backslash, an x and two upper-case hex digits.
 */
#include "platform/ControlEscape.h"

#include <QtTest>

// Control characters from outside become visible escapes; everything else is left as it is.
class tst_ControlEscape : public QObject {
    Q_OBJECT

private slots:
    void escapes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Not Found"
                               << "Not Found";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("terminal title and colour") << "Not Found \x1b]0;OWNED\x07 \x1b[31m"
                                                   << "Not Found \\x1B]0;OWNED\\x07 \\x1B[31m";
        // Line ends and tabs are escaped too, so the result stays on one line.
        QTest::newRow("line ends and tab") << "a\tb\r\nc\n"
                                           << "a\\x09b\\x0D\\x0Ac\\x0A";
        // Built from QChar because a literal would end at the NUL and arrive empty.
        QTest::newRow("nul and unit separator") << QString(QChar(0)) + QChar(0x1F) << "\\x00\\x1F";
        QTest::newRow("delete") << "a\x7f"
                                << "a\\x7F";
        QTest::newRow("C1 controls") << QString(QChar(0x80)) + QChar(0x85) + QChar(0x9B) + QChar(0x9F)
                                     << "\\x80\\x85\\x9B\\x9F";
        // 0x20, 0x7E and 0xA0 border the escaped ranges. A backslash already in the text is not
        // doubled.
        QTest::newRow("printable neighbours stay")
            << QString(QChar(0x20)) + QChar(0x7E) + QChar(0xA0) + QChar(0xFF) + QStringLiteral("é€\\x41")
            << QString(QChar(0x20)) + QChar(0x7E) + QChar(0xA0) + QChar(0xFF) + QStringLiteral("é€\\x41");
    }
    void escapes()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(EscapeControls(value), expected);
    }
};

QTEST_APPLESS_MAIN(tst_ControlEscape)
#include "tst_ControlEscape.moc"
