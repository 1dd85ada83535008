/*
 * Checks which folder ChooseDataDir() picks for the program's data. Qt Test runs choose() once for
 * each row that choose_data() lays down; choose() copies the row into a CDataDirFacts and compares
 * the answer with the last column. The facts are plain values, so a case such as root's needs no
 * real folder or privilege. Together the rows fix the order: command line, environment, a writable
 * program folder that is not a system one, then the user folder.
 */
#include "platform/DataDirRule.h"

#include <QtTest>

class tst_DataDirRule : public QObject {
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
};

void tst_DataDirRule::choose_data()
{
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("userDir");
    QTest::addColumn<QString>("expected");

    const QString home = QStringLiteral("/home/ann/.local/share/quellix");
    const QString opt = QStringLiteral("/opt/q");
    // A null string stands for a fact that is not given.
    const QString none;
    QTest::newRow("portable copy") << opt << none << none << true << home << opt;
    QTest::newRow("installed copy") << opt << none << none << false << home << home;
    QTest::newRow("--data-dir wins over all") << opt << "/d"
                                              << "/e" << false << home << "/d";
    QTest::newRow("--data-dir, writable program folder") << opt << "/d" << none << true << home << "/d";
    QTest::newRow("environment over program folder") << opt << none << "/e" << true << home << "/e";
    QTest::newRow("environment over user folder") << opt << none << "/e" << false << home << "/e";
    // The program folder is the answer here although it is not writable: without a user folder
    // nothing else is left.
    QTest::newRow("no user folder known") << opt << none << none << false << none << opt;
    // Root may write everywhere, yet a packaged or `make install` copy must not fill the system's
    // program folder with its files (dpkg -r would leave them there).
    QTest::newRow("root, packaged copy") << "/usr/bin" << none << none << true << home << home;
    // The trailing slash must not keep /usr/local/bin from being recognised as a system folder.
    QTest::newRow("root, /usr/local install") << "/usr/local/bin/" << none << none << true << home << home;
    QTest::newRow("root, own folder under /usr/local")
        << "/usr/local/quellix" << none << none << true << home << "/usr/local/quellix";
    QTest::newRow("--data-dir, packaged copy") << "/usr/bin"
                                               << "/d" << none << true << home << "/d";
}

void tst_DataDirRule::choose()
{
    QFETCH(QString, programDir);
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(bool, writable);
    QFETCH(QString, userDir);
    QFETCH(QString, expected);

    CDataDirFacts facts;
    facts.commandLineDir = commandLine;
    facts.environmentDir = environment;
    facts.programDir = programDir;
    facts.programDirWritable = writable;
    facts.userDataDir = userDir;
    QCOMPARE(ChooseDataDir(facts), expected);
}

QTEST_GUILESS_MAIN(tst_DataDirRule)
#include "tst_DataDirRule.moc"
