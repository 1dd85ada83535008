/*
 * Feeds argument lists to CCommandLine and compares the result of Parse, the error text and the
 * stored values. The two table-driven tests get their rows from the matching _data method, and an
 * empty error or a non-zero site count marks a row that must parse. Each row uses a new parser, so
 * nothing carries over between rows. The last test covers the help and version output.
 */
#include "app/CommandLine.h"
#include "resources/Version.h"

#include <QtTest>

// The parser as main() uses it: values in either form, and each usage error worded by the first
// argument the program does not take.
class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    // In rows with an error the last three columns are only fillers: parse() returns before it
    // reads them.
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("headless");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("source");
        QTest::newRow("nothing") << QStringList() << QString() << false << QString() << QString();
        QTest::newRow("headless, folder after")
            << QStringList { "--headless", "--data-dir", "/d" } << QString() << true << "/d" << QString();
        // The value is everything after the equals sign, so the space in "/d e" is kept.
        QTest::newRow("folder after =") << QStringList { "--data-dir=/d e", "--headless" } << QString() << true
                                        << "/d e" << QString();
        // "-d" starts with a dash and is still taken as the folder, because it follows --data-dir.
        QTest::newRow("update, both forms")
            << QStringList { "--update-servers=http://x/l.txt", "--data-dir", "-d" } << QString() << false << "-d"
            << "http://x/l.txt";
        // Only the first unknown argument is reported: --headless is accepted, --fast is named,
        // and x is not mentioned.
        QTest::newRow("unknown option") << QStringList { "--headless", "--fast", "x" } << "unknown argument: --fast"
                                        << false << QString() << QString();
        QTest::newRow("positional first")
            << QStringList { "x", "--fast" } << "unknown argument: x" << false << QString() << QString();
        // The message quotes the argument whole, "=1" included.
        QTest::newRow("value on a switch")
            << QStringList { "--headless=1" } << "unknown argument: --headless=1" << false << QString() << QString();
        QTest::newRow("long form of a short name")
            << QStringList { "--h" } << "unknown argument: --h" << false << QString() << QString();
        // A bare "--" gets no special meaning as an end-of-options mark.
        QTest::newRow("lone double dash")
            << QStringList { "--" } << "unknown argument: --" << false << QString() << QString();
        QTest::newRow("folder missing") << QStringList { "--headless", "--data-dir" } << "--data-dir needs a folder"
                                        << false << QString() << QString();
        // An empty value after the equals sign gives the same message as no value at all.
        QTest::newRow("folder empty") << QStringList { "--data-dir=" } << "--data-dir needs a folder" << false
                                      << QString() << QString();
        // Both forms count as the same option, and both values are in range, so only the
        // repetition can cause the error.
        QTest::newRow("option twice") << QStringList { "--headless", "--parallel", "2", "--parallel=3" }
                                      << "--parallel is given more than once" << false << QString() << QString();
        QTest::newRow("switch twice") << QStringList { "--headless", "--headless" }
                                      << "--headless is given more than once" << false << QString() << QString();
        // 2 is within 1 to 8, so the space alone must cause the refusal. A plain QString::toInt
        // would skip it and accept the value.
        QTest::newRow("number with a space")
            << QStringList { "--parallel", " 2" } << "--parallel needs a number of sites from 1 to 8" << false
            << QString() << QString();
        // 5 lies within 0 to 3600; it is the plus sign that is refused.
        QTest::newRow("number with a sign")
            << QStringList { "--site-timeout=+5" } << "--site-timeout needs a number of seconds from 0 to 3600" << false
            << QString() << QString();
        // The path is looked up on disk: /dev/null exists but is not a folder, and the message
        // quotes it.
        QTest::newRow("folder is a file")
            << QStringList { "--data-dir", "/dev/null" } << "--data-dir needs a folder: \"/dev/null\" is a file"
            << false << QString() << QString();
        // Unlike "-d" above, an argument that is itself one of the program's options is not
        // swallowed as the value.
        QTest::newRow("source is an option")
            << QStringList { "--update-servers", "--data-dir", "/d" }
            << "--update-servers needs a file or an http(s) address" << false << QString() << QString();
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QFETCH(bool, headless);
        QFETCH(QString, dataDir);
        QFETCH(QString, source);
        CCommandLine commandLine;
        // The list starts with the program name, as argv does, so the row's own arguments begin at
        // index 1.
        QCOMPARE(commandLine.Parse(QStringList { "quellix" } + arguments), error.isEmpty());
        QCOMPARE(commandLine.ErrorText(), error);
        if (!error.isEmpty())
            return;
        QCOMPARE(commandLine.IsSet(CCommandLine::Headless), headless);
        QCOMPARE(commandLine.Value(CCommandLine::DataDir), dataDir);
        QCOMPARE(commandLine.Value(CCommandLine::UpdateServers), source);
    }

    // --parallel: a whole number of sites from 1 to 8, with or without --headless; anything else is
    // a usage error.
    void parallel_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The same number serves as the expected result and as the success flag, which works
        // because 0 is outside the accepted range.
        QTest::addColumn<int>("sites"); // 0: a usage error
        QTest::newRow("window") << QStringList { "--parallel", "4" } << 4;
        QTest::newRow("headless, =") << QStringList { "--headless", "--parallel=8" } << 8;
        QTest::newRow("one") << QStringList { "--parallel", "1", "--headless" } << 1;
        // 0 and 9 are the nearest values outside the range; the rows with 1 and 8 hold its two
        // ends.
        QTest::newRow("zero") << QStringList { "--parallel", "0" } << 0;
        QTest::newRow("nine") << QStringList { "--headless", "--parallel=9" } << 0;
        QTest::newRow("not a number") << QStringList { "--parallel", "two" } << 0;
        QTest::newRow("negative") << QStringList { "--parallel=-2" } << 0;
        QTest::newRow("missing") << QStringList { "--headless", "--parallel" } << 0;
    }
    void parallel()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, sites);
        CCommandLine commandLine;
        QCOMPARE(commandLine.Parse(QStringList { "quellix" } + arguments), sites != 0);
        QCOMPARE(commandLine.ErrorText(),
            sites ? QString() : QStringLiteral("--parallel needs a number of sites from 1 to 8"));
        // ParallelSites is optional, and an absent value reads as 0 here. For "--parallel=9" this
        // also requires that the refused 9 is not handed out.
        QCOMPARE(commandLine.ParallelSites().value_or(0), sites);
        // A successful parse without the option must leave the value empty, so a caller can tell
        // "not given" from a number.
        CCommandLine without;
        QVERIFY(without.Parse({ "quellix", "--headless" }));
        QVERIFY(!without.ParallelSites());
    }

    void helpAndVersion()
    {
        CCommandLine commandLine;
        // The program name comes with a path here, yet the usage line checked below must say just
        // "quellix".
        QVERIFY(commandLine.Parse({ "/usr/bin/quellix", "-h" }));
        QVERIFY(commandLine.IsSet(CCommandLine::Help));
        QVERIFY(!commandLine.IsSet(CCommandLine::Version));
        const QString help = commandLine.HelpText();
        QVERIFY2(help.startsWith("Usage: quellix [options]\n"), qPrintable(help));
        // simplified() turns line breaks and column padding into single spaces, so a phrase is
        // found even where the help text wraps it.
        for (const char* expected : { "--headless", "--data-dir <DIR>", "--update-servers <SOURCE>", "-h, --help",
                 "--version", "130 when interrupted by Ctrl-C", "(also QUELLIX_DATA_DIR)", "--no-sandbox",
                 "(also QTWEBENGINE_DISABLE_SANDBOX=1)", "--parallel <N>", "send to up to N sites at once (1 to 8)",
                 "143 by SIGTERM or SIGHUP", "--json" })
            QVERIFY2(help.simplified().contains(QLatin1String(expected)), expected);
        // Parses again with the same object, so the earlier -h must not make this call fail.
        QVERIFY(commandLine.Parse({ "quellix", "--version" }));
        QVERIFY(commandLine.IsSet(CCommandLine::Version));
        // QUELLIX_VERSION has to be a string literal, since it is joined to the text at compile
        // time.
        QCOMPARE(CCommandLine::VersionText(), QStringLiteral("Norvane Quellix " QUELLIX_VERSION));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The .moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_CommandLine.moc"
