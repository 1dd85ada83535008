/*
 * Checks the built-in server list and the text form of a server description against each other. An
 * entry is six fields joined by bars; it is parsed into a CServerDescription, whose method pointer
 * is looked up in the set of a CStandardMethods, and formatted back to the same text. The lenient
 * parser, the checked one and the parser of many lines are tested with their separate rules for
 * bad input, and the storable check is tested as the guard for what the text form can hold. No
 * state is shared between the tests, so they need no order.
 */
#include "data/BuiltInServers.h"
#include "platform/FileException.h"
#include "storage/ServerEntry.h"
#include "submission/RequestMethod.h"
#include "submission/StandardMethods.h"

#include <QSet>
#include <QUrl>
#include <QtTest>

namespace {

// The script path of each entry (1-based) that does not use "/addpad.php".
QString ExpectedPath(int entry)
{
    switch (entry) {
    case 1:
        return "/padsubmit.html";
    case 16:
    case 25:
        return "/pad/addpad.php";
    case 20:
        return "/downloads/addpad.php";
    case 22:
        return "/store/addpad.php";
    case 24:
    case 43:
        return "/padsite/addpad.php";
    case 26:
        return "/software/pad/addpad.php";
    case 30:
        return "/shareware/addpad.php";
    case 32:
        return "/PADProject/addpad.php";
    case 35:
        return "/wplist/addpad.php";
    case 37:
    case 45:
        return "/software/addpad.php";
    case 39:
        return "/SWG/addpad.php";
    default:
        return "/addpad.php";
    }
}

QString HostOf(const QString& entry)
{
    return QUrl(entry.section('|', 0, 0)).host();
}

} // namespace

class tst_BuiltInServers : public QObject {
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sought");
        // Entries are numbered from 1 as in ExpectedPath. Entry 1 is the one that uses POST and
        // looks for a capital S.
        for (int entry = 1; entry <= 60; ++entry) {
            QTest::addRow("entry %d", entry) << entry << (entry == 1 ? "POST" : "GET") << ExpectedPath(entry)
                                             << (entry == 1 ? "Successfully" : "successfully");
        }
    }
    void entries()
    {
        QFETCH(int, entry);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, sought);
        const QStringList entries = CBuiltInServers::GetEntries();
        QCOMPARE(entries.size(), 60);
        const QString text = entries.at(entry - 1);
        // Five bars make six fields. The built-in list has no bar inside a sought text, though the
        // format would allow one.
        QCOMPARE(text.count('|'), 5);
        for (const QString& field : text.split('|')) {
            QVERIFY2(!field.isEmpty(), qPrintable(text));
            QCOMPARE(field, field.trimmed());
        }

        CStandardMethods methods;
        const CServerDescription description = ParseServerEntry(text, methods.Set());
        const QUrl url(description.m_strScriptUrl);
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QVERIFY(url.host().endsWith(".example"));
        // Rebuilding the URL from scheme, host and path shows that it has no port, query or
        // fragment.
        QCOMPARE(description.m_strScriptUrl, "http://" + url.host() + path);
        // Pointers are compared: the description must refer to the method object of this very set,
        // which therefore has to outlive it.
        QCOMPARE(description.m_pMethod, method == "POST" ? methods.Post() : methods.Get());
        QCOMPARE(description.m_strPadVar, QStringLiteral("padurl"));
        QCOMPARE(description.m_strCategoryVar, QStringLiteral("padcat"));
        QCOMPARE(description.m_strEmailVar, QStringLiteral("email"));
        QCOMPARE(description.m_strSought, sought);
        // The text form is exact: formatting the description gives the entry back.
        QCOMPARE(FormatServerEntry(description), text);
        QVERIFY(IsStorableServerEntry(description));
    }

    void hostsAreDistinctAndFiveAndTwentyEightAreOneSite()
    {
        const QStringList entries = CBuiltInServers::GetEntries();
        QSet<QString> hosts, sites;
        for (const QString& entry : entries) {
            const QString host = HostOf(entry);
            hosts.insert(host);
            sites.insert(host.startsWith("www.") ? host.mid(4) : host);
        }
        QCOMPARE(hosts.size(), 60);
        QCOMPARE(sites.size(), 59);
        const QString five = HostOf(entries.at(4));
        const QString twentyEight = HostOf(entries.at(27));
        QVERIFY(five != twentyEight);
        QCOMPARE(five, "www." + twentyEight);
        QCOMPARE(QSet<QString>(entries.begin(), entries.end()).size(), 60);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields"); // url, method name found, pad, category, e-mail, sought
        QTest::newRow("plain") << "http://a.example/x|POST|p|c|e|ok"
                               << QStringList { "http://a.example/x", "POST", "p", "c", "e", "ok" };
        // Trimming comes first and takes only the ends of the text. The blank before the first bar
        // is inside it and stays in the URL, as does the one after the fifth bar in the sought
        // text.
        QTest::newRow("whole text trimmed, fields not")
            << " \t http://a.example/x |GET| p |c|e| ok \r\n"
            << QStringList { "http://a.example/x ", "GET", " p ", "c", "e", " ok" };
        // Only the first five bars separate fields; "a|b||" after them is taken whole.
        QTest::newRow("sought keeps further bars")
            << "u|GET|p|c|e|a|b||" << QStringList { "u", "GET", "p", "c", "e", "a|b||" };
        QTest::newRow("method name exact: lower case gives GET")
            << "u|post|p|c|e|s" << QStringList { "u", "GET", "p", "c", "e", "s" };
        // " POST" with its blank is not the name POST, so the fallback GET is taken.
        QTest::newRow("method name not trimmed") << "u| POST|p|c|e|s" << QStringList { "u", "GET", "p", "c", "e", "s" };
        QTest::newRow("empty fields") << "|GET||||" << QStringList { "", "GET", "", "", "", "" };
        QTest::newRow("missing fields stay empty") << "u|POST|p" << QStringList { "u", "POST", "p", "", "", "" };
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        CStandardMethods methods;
        const CServerDescription d = ParseServerEntry(text, methods.Set());
        // The method pointer can be used without a null check, since each row must give either a
        // match or the GET fallback.
        QCOMPARE((QStringList { d.m_strScriptUrl, d.m_pMethod->GetName(), d.m_strPadVar, d.m_strCategoryVar,
                     d.m_strEmailVar, d.m_strSought }),
            fields);
    }

    void parseChecked_data()
    {
        QTest::addColumn<QString>("text");
        // The enum travels as an int, so it needs no metatype declaration to be a column.
        QTest::addColumn<int>("fault");
        QTest::newRow("good GET") << "u|GET|p|c|e|s" << int(EServerEntryFault::none);
        // Six bars are enough too: too few is fewer than five, and the extra bar goes to the
        // sought text.
        QTest::newRow("good POST, bar in sought") << "u|POST|p|c|e|s|t" << int(EServerEntryFault::none);
        QTest::newRow("four separators") << "u|GET|p|c|e" << int(EServerEntryFault::tooFewFields);
        QTest::newRow("no separator") << "http://a.example/addpad.php" << int(EServerEntryFault::tooFewFields);
        QTest::newRow("empty") << "" << int(EServerEntryFault::tooFewFields);
        // The lenient parser takes this for GET; the checked one compares names just as exactly
        // but reports the miss.
        QTest::newRow("lower case") << "u|get|p|c|e|s" << int(EServerEntryFault::unknownMethod);
        QTest::newRow("other method") << "u|PUT|p|c|e|s" << int(EServerEntryFault::unknownMethod);
        QTest::newRow("empty method") << "u||p|c|e|s" << int(EServerEntryFault::unknownMethod);
    }
    void parseChecked()
    {
        QFETCH(QString, text);
        QFETCH(int, fault);
        CStandardMethods methods;
        CServerDescription d;
        // A marker: on a fault the output must be left as it was, with this text and the null
        // method it started with.
        d.m_strScriptUrl = "untouched";
        QCOMPARE(int(ParseServerEntryChecked(text, methods.Set(), d)), fault);
        if (fault == int(EServerEntryFault::none)) {
            QCOMPARE(FormatServerEntry(d), text);
        } else {
            QCOMPARE(d.m_strScriptUrl, QStringLiteral("untouched"));
            QCOMPARE(d.m_pMethod, nullptr);
        }
    }

    void storable_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pad");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("withMethod");
        QTest::addColumn<bool>("storable");
        QTest::newRow("ordinary") << "http://a.example/"
                                  << "padurl"
                                  << "ok" << true << true;
        // A bar is allowed here because the sought text is last. In the URL it would move the
        // fields: with "?a|b" the parser would read "b" as the method name.
        QTest::newRow("bar in sought") << "http://a.example/"
                                       << "padurl"
                                       << "a|b" << true << true;
        QTest::newRow("inner blanks") << "http://a.example/"
                                      << "pad url"
                                      << "all ok" << true << true;
        QTest::newRow("bar in url") << "http://a.example/?a|b"
                                    << "padurl"
                                    << "ok" << true << false;
        QTest::newRow("bar in variable") << "http://a.example/"
                                         << "pad|url"
                                         << "ok" << true << false;
        QTest::newRow("line feed") << "http://a.example/"
                                   << "padurl"
                                   << "o\nk" << true << false;
        QTest::newRow("carriage return") << "http://a.example/\r"
                                         << "padurl"
                                         << "ok" << true << false;
        // Loading trims the whole entry, so a blank at the start of the URL or the end of the
        // sought text would not come back.
        QTest::newRow("leading blank") << " http://a.example/"
                                       << "padurl"
                                       << "ok" << true << false;
        QTest::newRow("trailing blank") << "http://a.example/"
                                        << "padurl"
                                        << "ok " << true << false;
        QTest::newRow("no method") << "http://a.example/"
                                   << "padurl"
                                   << "ok" << false << false;
    }
    void storable()
    {
        QFETCH(QString, url);
        QFETCH(QString, pad);
        QFETCH(QString, sought);
        QFETCH(bool, withMethod);
        QFETCH(bool, storable);
        CStandardMethods methods;
        // Category and e-mail variable stay empty in every row, so empty fields do not make a
        // description unstorable.
        CServerDescription d;
        d.m_strScriptUrl = url;
        d.m_pMethod = withMethod ? methods.Post() : nullptr;
        d.m_strPadVar = pad;
        d.m_strSought = sought;
        QCOMPARE(IsStorableServerEntry(d), storable);
    }

    void parseEntries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("error"); // after "Line N of src is not a valid server description: "
        QTest::newRow("CR LF") << QByteArray("a|GET|p|c|e|s\r\nb|POST|p|c|e|s\r\n") << QStringList { "a", "b" }
                               << QString();
        QTest::newRow("LF only, no last line end")
            << QByteArray("a|GET|p|c|e|s\nb|POST|p|c|e|s") << QStringList { "a", "b" } << QString();
        // A line of blanks only counts as blank too and gives no description.
        QTest::newRow("blank lines skipped")
            << QByteArray("\r\na|GET|p|c|e|s\r\n  \t\r\n\r\n") << QStringList { "a" } << QString();
        // The byte order mark is dropped, not taken into the URL. The h after it ends the escape
        // \xBF, as h is no hexadecimal digit.
        QTest::newRow("UTF-8 and BOM") << QByteArray("\xEF\xBB\xBFh\xC3\xBC|GET|p|c|e|s\r\n")
                                       << QStringList { QString::fromUtf8("h\xC3\xBC") } << QString();
        QTest::newRow("empty") << QByteArray() << QStringList() << QString();
        QTest::newRow("too few fields on line 3")
            << QByteArray("a|GET|p|c|e|s\r\n\r\nb|GET|p|c|e\r\nc|GET|p|c|e|s\r\n") << QStringList()
            << "Line 3 of src is not a valid server description: it has fewer than six fields separated by \"|\".";
        QTest::newRow("unknown method on line 2")
            << QByteArray("a|GET|p|c|e|s\nb|Get|p|c|e|s\n") << QStringList()
            << "Line 2 of src is not a valid server description: its request method is neither \"GET\" nor \"POST\".";
        // The byte FF occurs nowhere in UTF-8.
        QTest::newRow("bad UTF-8 on line 1")
            << QByteArray("\xFF|GET|p|c|e|s\r\n") << QStringList()
            << "Line 1 of src is not a valid server description: it is not UTF-8 text.";
    }
    void parseEntries()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, urls);
        QFETCH(QString, error);
        CStandardMethods methods;
        try {
            // The text comes in as bytes; "src" is the name that messages and GetFileName() give
            // back.
            const std::vector<CServerDescription> parsed = ParseServerEntries(text, methods.Set(), "src");
            QVERIFY2(error.isEmpty(), "no failure raised");
            QStringList got;
            for (const CServerDescription& d : parsed)
                got.append(d.m_strScriptUrl);
            QCOMPARE(got, urls);
        } catch (const CFileException& e) {
            // Also catches a failure in a row that expects none: its message is then compared with
            // an empty string.
            QCOMPARE(e.GetMessage(), error);
            QCOMPARE(e.GetFileName(), QStringLiteral("src"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_BuiltInServers)
#include "tst_BuiltInServers.moc"
