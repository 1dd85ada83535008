/*
 * Exercises the two steps of a servers update: checking the bytes of a list, then merging the
 * checked result into a list in memory or into servers.dat. A check either yields an update that a
 * merge can take or throws a CFailure whose message names the list and, for a faulty line, its
 * number. The merge matches servers by script URL and returns counts, which also make up the
 * sentence shown to the user. The file cases run in a temporary data directory and compare the
 * file byte for byte, for a merge that succeeds and for one that throws.
 */
#include "data/BuiltInServers.h"
#include "platform/Failure.h"
#include "storage/ServerEntry.h"
#include "storage/ServersUpdate.h"
#include "submission/RequestMethod.h"
#include "submission/StandardMethods.h"
#include "support/platform/TempDataDir.h"
#include "support/storage/ServerLines.h"

#include <QtTest>

namespace {

// Keeps the order of the entries, because the merge test checks servers by position. The methods
// are looked up in the given set, so that set has to live as long as the servers that point into
// it.
void Fill(CServerList& servers, const CRequestMethodSet& methods, const QStringList& entries)
{
    for (const QString& entry : entries)
        servers.Add(ParseServerEntry(entry, methods));
}

const QString kA = QStringLiteral("http://a.example/addpad.php|GET|padurl|padcat|email|successfully");
const QString kB = QStringLiteral("http://b.example/addpad.php|GET|padurl|padcat|email|successfully");
const QString kC = QStringLiteral("http://c.example/addpad.php|GET|padurl|padcat|email|successfully");
// Has the script URL of kB and differs in every other field. Its sought text contains a "|"
// itself, so it has seven parts, and the merge test expects the whole text back.
const QString kBNew = QStringLiteral("http://b.example/addpad.php|POST|pad|cat|mail|Thank you|really");
const QString kD = QStringLiteral("https://d.example/pad/addpad.php|GET|padurl|padcat|email|accepted");

} // namespace

class tst_ServersUpdate : public QObject {
    Q_OBJECT

private slots:
    void mergeReplacesAppendsAndKeeps()
    {
        CStandardMethods methods;
        CServerList servers;
        Fill(servers, methods.Set(), { kA, kB, kC });

        // kD stands before kBNew here on purpose: in the result the replacement still takes the
        // place of kB at index 1, and the new server goes to the end.
        const auto update = CServersUpdate::Check(ServerLines({ kD, kBNew }), methods.Set(), "list.txt");
        const CServersUpdateCounts counts = CServersUpdate::Merge(servers, update);

        QCOMPARE(counts.added, 1);
        QCOMPARE(counts.replaced, 1);
        // kA and kC are kept; with one replaced and one added that accounts for all four servers
        // of the result.
        QCOMPARE(counts.kept, 2);
        QCOMPARE(ServerEntries(servers), (QStringList { kA, kBNew, kC, kD }));
        // Compares pointers: the replaced server must refer to the POST object of this very set,
        // not to an equal one.
        QCOMPARE(servers.GetAt(1).m_pMethod, methods.Post());
        QCOMPARE(CServersUpdate::Describe(counts), QString("Servers database updated: 1 added, 1 replaced, 2 kept."));
    }

    void badListRefused_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("message");

        const QByteArray good = ServerLines({ kA, kB });
        QTest::newRow("too few fields")
            << good + "http://x.example/a.php|GET|padurl\r\n"
            << "Line 3 of list.txt is not a valid server description: it has fewer than six fields separated by \"|\".";
        QTest::newRow("unknown method") << ServerLines({ kA }) + "\r\nhttp://x.example/a.php|PUT|p|c|e|ok\r\n"
                                        << "Line 3 of list.txt is not a valid server description: its request method "
                                           "is neither \"GET\" nor \"POST\".";
        QTest::newRow("web page")
            << QByteArray("<!DOCTYPE html>\n<html><body>Not found</body></html>\n")
            << "Line 1 of list.txt is not a valid server description: it has fewer than six fields separated by \"|\".";
        // The first line also has too few fields, so the expected message shows that the encoding
        // is judged before the fields are.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\xff\xfe", 10)
                                << "Line 1 of list.txt is not a valid server description: it is not UTF-8 text.";
        QTest::newRow("script URL not a web address")
            << ServerLines({ kA, "ftp://x.example/a|GET|p|c|e|ok" })
            << "Line 2 of list.txt is not a valid server description: its script URL is not an http or https address.";
        // There are six fields here, the first of them empty, so the entry gets past the field
        // count and is refused for its URL.
        QTest::newRow("empty script URL")
            << ServerLines({ "|GET|p|c|e|ok" })
            << "Line 1 of list.txt is not a valid server description: its script URL is not an http or https address.";
        QTest::newRow("repeated script URL")
            << ServerLines({ kA, kB, "", kBNew })
            << "Line 4 of list.txt is not a valid server description: it repeats the script URL of line 2.";
        // Lines with nothing but white space are not faulty, yet a list made only of them is
        // refused as a whole, without a line number.
        QTest::newRow("empty") << QByteArray("\r\n  \r\n") << "list.txt holds no server descriptions.";
    }

    void badListRefused()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, message);
        CStandardMethods methods;
        try {
            CServersUpdate::Check(list, methods.Set(), "list.txt");
            // Reached only when Check returns normally; QFAIL then records the failure and leaves
            // the function.
            QFAIL("the list was accepted");
        } catch (const CFailure& failure) {
            QCOMPARE(failure.GetMessage(), message);
        }
    }

    // Without servers.dat the database is the built-in list; the update writes the merged list.
    void mergeIntoFileWritesServersDat()
    {
        TempDataDir dir;
        CStandardMethods methods;
        QStringList builtIn = CBuiltInServers::GetEntries();
        // Takes the part before the first "|", the script URL, of the third built-in entry, so the
        // merge sees a replacement for index 2.
        const QString replacement = builtIn.at(2).section('|', 0, 0) + "|POST|a|b|c|Done";
        const auto update = CServersUpdate::Check(ServerLines({ kD, replacement }), methods.Set(), "list.txt");

        const CServersUpdateCounts counts = CServersUpdate::MergeIntoFile("servers.dat", methods.Set(), update);

        QCOMPARE(counts.added, 1);
        QCOMPARE(counts.replaced, 1);
        // 59 kept and 1 replaced come to 60 built-in servers; with the added one the file must
        // hold 61 lines.
        QCOMPARE(counts.kept, 59);
        builtIn[2] = replacement;
        builtIn << kD;
        QCOMPARE(dir.Read("servers.dat"), ServerLines(builtIn));
    }

    void mergeIntoBadFileChangesNothing()
    {
        TempDataDir dir;
        CStandardMethods methods;
        // The first line is valid and only the second is not, so the merge has to refuse the file
        // even though part of it can be read.
        const QByteArray broken = ServerLines({ kA }) + "nonsense\r\n";
        dir.Write("servers.dat", broken);
        const auto update = CServersUpdate::Check(ServerLines({ kD }), methods.Set(), "list.txt");

        QVERIFY_THROWS_EXCEPTION(CFailure, CServersUpdate::MergeIntoFile("servers.dat", methods.Set(), update));
        QCOMPARE(dir.Read("servers.dat"), broken);
    }
};

QTEST_GUILESS_MAIN(tst_ServersUpdate)
#include "tst_ServersUpdate.moc"
