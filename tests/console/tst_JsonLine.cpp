/*
 * Compares the text CJsonLine produces byte by byte, first for single strings and then for a whole
 * object. Quoted() is called directly, and the same text also goes through Add() and Text() and is
 * parsed by Qt's JSON reader, so the escaping is confirmed by a second implementation. The tests
 * share no state.
 */
#include "console/JsonLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The objects of --json: members in the order they were added, "event" first, and text that any
// JSON reader takes back as it was, in pure ASCII.
class tst_JsonLine : public QObject {
    Q_OBJECT

private slots:
    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << "https://a.example/x.php?a=1&b=2"
                               << QByteArray("\"https://a.example/x.php?a=1&b=2\"");
        QTest::newRow("quote and backslash") << "say \"C:\\x\"" << QByteArray("\"say \\\"C:\\\\x\\\"\"");
        QTest::newRow("line ends and tab") << "a\r\nb\tc" << QByteArray("\"a\\r\\nb\\tc\"");
        QTest::newRow("controls") << QString::fromUtf8("\x1b]0;x\x07\x7f")
                                  << QByteArray("\"\\u001b]0;x\\u0007\\u007f\"");
        QTest::newRow("accented") << QString::fromUtf8("caf\xc3\xa9") << QByteArray("\"caf\\u00e9\"");
        // U+1F600 lies above U+FFFF, so it is written as its two UTF-16 halves, d83d and de00,
        // each with its own escape.
        QTest::newRow("astral pair") << QString::fromUtf8("\xf0\x9f\x98\x80") << QByteArray("\"\\ud83d\\ude00\"");
        // Half a pair is not a character, so it becomes U+FFFD, while the "x" after it must
        // survive.
        QTest::newRow("lone high surrogate") << QString(QChar(0xd83d)) + "x" << QByteArray("\"\\ufffdx\"");
        QTest::newRow("lone low surrogate") << QString(QChar(0xde00)) << QByteArray("\"\\ufffd\"");
        QTest::newRow("high surrogate last") << "x" + QString(QChar(0xd83d)) << QByteArray("\"x\\ufffd\"");
    }
    void quoting()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, quoted);
        QCOMPARE(CJsonLine::Quoted(text), quoted);
        const QByteArray line = CJsonLine("x").Add("text", text).Text();
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // A replaced half cannot come back as it was, so those rows only have to parse. The test
        // looks at single UTF-16 units and so passes over the valid pair as well.
        if (!text.contains(QChar(0xd83d)) && !text.contains(QChar(0xde00)))
            QCOMPARE(object.value("text").toString(), text);
    }

    void membersInOrder()
    {
        // The constructor's argument becomes the "event" member. The nested object is built
        // without one and so has only its own members. A null string given to AddOrNull() and an
        // invalid time given to AddTime() both become null.
        const QByteArray line = CJsonLine("pass-ended")
                                    .Add("outcome", "finished")
                                    .AddOrNull("reason", QString())
                                    .Add("exitCode", 0)
                                    .Add("totals", CJsonLine().Add("sites", 3).Add("done", std::int64_t(3)))
                                    .Add("notSaved", QStringList { "a", "b" })
                                    .Add("resumed", false)
                                    .AddTime("time", QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC))
                                    .AddTime("none", QDateTime())
                                    .Text();
        // Compared as text because QJsonObject sorts its keys, so parsing the line would hide a
        // wrong member order.
        QCOMPARE(line,
            QByteArray("{\"event\":\"pass-ended\",\"outcome\":\"finished\",\"reason\":null,\"exitCode\":0,"
                       "\"totals\":{\"sites\":3,\"done\":3},\"notSaved\":[\"a\",\"b\"],\"resumed\":false,"
                       "\"time\":\"2026-12-01T09:30:00.000Z\",\"none\":null}"));
    }
};

QTEST_GUILESS_MAIN(tst_JsonLine)
#include "tst_JsonLine.moc"
