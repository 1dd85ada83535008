/*
 * Checks the CSV rules that CCsvFile::Line() and CCsvFile::Read() have to agree on. Rows of fields
 * are written, compared byte by byte, and read back into the same fields. Further tables give
 * Read() text that other programs might write: loose line ends, which it accepts, and misplaced
 * quotes, which it refuses by returning false.
 */
#include "report/CsvFile.h"

#include <QtTest>

class tst_CsvFile : public QObject {
    Q_OBJECT

private slots:
    void writesAndReadsBack_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringList { "1", "http://127.0.0.1/a.php", "GET" }
                               << QByteArray("1,http://127.0.0.1/a.php,GET\r\n");
        QTest::newRow("comma") << QStringList { "a,b", "c" } << QByteArray("\"a,b\",c\r\n");
        // A quote inside a field is doubled and the field then quoted, so a field of one quote
        // becomes four: opening, two for the quote, closing.
        QTest::newRow("quotes") << QStringList { "say \"hi\"", "\"" } << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\r\n");
        QTest::newRow("line ends") << QStringList { "a\r\nb", "c\nd", "e\rf" }
                                   << QByteArray("\"a\r\nb\",\"c\nd\",\"e\rf\"\r\n");
        QTest::newRow("empty fields") << QStringList { "", "x", "" } << QByteArray(",x,\r\n");
        // An empty line is thus a row with one empty field, not a missing row.
        QTest::newRow("one empty field") << QStringList { "" } << QByteArray("\r\n");
        QTest::newRow("utf-8, no quoting")
            << QStringList { QStringLiteral("Caf\u00e9 \u2713 <&>") } << QByteArray("Caf\xc3\xa9 \xe2\x9c\x93 <&>\r\n");
    }
    void writesAndReadsBack()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, line);
        QCOMPARE(CCsvFile::Line(fields), line);

        // Twice in a row: a line end inside a field must not end the first row.
        QList<QStringList> rows;
        // Line() gives UTF-8 bytes while Read() takes decoded text.
        QVERIFY(CCsvFile::Read(QString::fromUtf8(line + line), rows));
        QCOMPARE(rows, (QList<QStringList> { fields, fields }));
    }

    void readsLooseLineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("no final line end") << "a,b\r\nc,d" << QList<QStringList> { { "a", "b" }, { "c", "d" } };
        // Inside quotes the line feed is part of the field; outside it ends the row.
        QTest::newRow("bare LF") << "a,\"b\nc\"\nd\n" << QList<QStringList> { { "a", "b\nc" }, { "d" } };
        // A comma always opens another field, even when the text ends right after it.
        QTest::newRow("trailing comma at the end") << "a," << QList<QStringList> { { "a", "" } };
        // Unlike a lone line end, no text at all gives no row.
        QTest::newRow("empty") << "" << QList<QStringList> {};
    }
    void readsLooseLineEnds()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, rows);
        QList<QStringList> read;
        QVERIFY(CCsvFile::Read(text, read));
        QCOMPARE(read, rows);
    }

    void refusesMisplacedQuotes_data()
    {
        QTest::addColumn<QString>("text");
        // The open quote takes in the comma and line ends after it, so the text ends inside the
        // field.
        QTest::newRow("never closed") << "a,\"b\r\nc,d\r\n";
        QTest::newRow("quote inside an unquoted field") << "a,b\"c\r\n";
        QTest::newRow("text after the closing quote") << "\"a\"b,c\r\n";
        // Outside quotes a CR counts only as the first half of a CR LF pair.
        QTest::newRow("lone CR outside quotes") << "a\rb\r\n";
    }
    void refusesMisplacedQuotes()
    {
        QFETCH(QString, text);
        QList<QStringList> rows;
        QVERIFY(!CCsvFile::Read(text, rows));
    }
};

QTEST_GUILESS_MAIN(tst_CsvFile)
#include "tst_CsvFile.moc"
