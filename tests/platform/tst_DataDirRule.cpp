#include "platform/DataDirRule.h"

#include <QtTest>

class tst_DataDirRule : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void tst_DataDirRule::choose_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("userDir");
    QTest::addColumn<QString>("expected");

    const QString home = QStringLiteral("/home/ann/.local/share/quellix");
    QTest::newRow("portable copy") << QString() << QString() << true << home << "/opt/q";
    QTest::newRow("installed copy") << QString() << QString() << false << home << home;
    QTest::newRow("--data-dir wins over all") << "/d" << "/e" << false << home << "/d";
    QTest::newRow("--data-dir, writable program folder") << "/d" << QString() << true << home << "/d";
    QTest::newRow("environment over program folder") << QString() << "/e" << true << home << "/e";
    QTest::newRow("environment over user folder") << QString() << "/e" << false << home << "/e";
    QTest::newRow("no user folder known") << QString() << QString() << false << QString() << "/opt/q";
}

void tst_DataDirRule::choose()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(bool, writable);
    QFETCH(QString, userDir);
    QFETCH(QString, expected);

    CDataDirFacts facts;
    facts.commandLineDir = commandLine;
    facts.environmentDir = environment;
    facts.programDir = QStringLiteral("/opt/q");
    facts.programDirWritable = writable;
    facts.userDataDir = userDir;
    QCOMPARE(ChooseDataDir(facts), expected);
}

QTEST_GUILESS_MAIN(tst_DataDirRule)
#include "tst_DataDirRule.moc"
