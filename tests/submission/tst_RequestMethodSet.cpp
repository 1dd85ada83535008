/*
 * Checks how a set of request methods finds a method by name, refuses a second one of the same
 * name and shares its objects with copies, and what a default server description holds. The set
 * takes over each method passed to Add, even a refused one, and DeleteAll ends the life of those
 * it kept.
 */
#include "data/ServerDescription.h"
#include "platform/Failure.h"
#include "submission/GetMethod.h"
#include "submission/PostMethod.h"
#include "submission/RequestMethodSet.h"

#include <QtTest>

class tst_RequestMethodSet : public QObject {
    Q_OBJECT

private slots:
    void findByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("POST") << "POST"
                              << "POST";
        QTest::newRow("GET") << "GET"
                             << "GET";
        // The match is exact in case: "post" does not find POST but falls back to GET, as an empty
        // name does.
        QTest::newRow("post") << "post"
                              << "GET";
        QTest::newRow("Get") << "Get"
                             << "GET";
        QTest::newRow("empty") << ""
                               << "GET";
    }
    void findByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, found);
        CRequestMethodSet set;
        // Add returns the index given to the method, or -1 when it refuses one.
        QCOMPARE(set.Add(new CGetMethod), 0);
        QCOMPARE(set.Add(new CPostMethod), 1);
        QCOMPARE(set.FindByName(name)->GetName(), found);
        set.DeleteAll();
    }

    void secondMethodOfANameIsRefused()
    {
        CRequestMethodSet set;
        set.Add(new CGetMethod);
        set.Add(new CPostMethod);
        // The pointers are kept to show that the refused Add neither replaces nor moves the
        // objects already there.
        CRequestMethod* get = set.GetAt(0);
        CRequestMethod* post = set.GetAt(1);
        QCOMPARE(set.Add(new CGetMethod), -1); // deleted by Add; ASan would see a leak otherwise
        QCOMPARE(set.GetCount(), 2);
        QCOMPARE(set.GetAt(0), get);
        QCOMPARE(set.GetAt(1), post);
        // Copies share the objects.
        const CRequestMethodSet copy(set);
        QCOMPARE(copy.FindByName(QStringLiteral("POST")), post);
        // The copy still holds the same pointers, which are dangling from here on, so it must not
        // be used any more.
        set.DeleteAll();
        QCOMPARE(set.GetCount(), 0);
        // With the set empty there is no GET to fall back on, so the lookup throws instead of
        // returning null.
        QVERIFY_THROWS_EXCEPTION(CInvalidArgException, set.FindByName(QStringLiteral("GET")));
    }

    void serverDescriptionDefaults()
    {
        const CServerDescription server;
        QVERIFY(server.m_strScriptUrl.startsWith(QStringLiteral("http://")));
        QVERIFY(server.m_strScriptUrl.endsWith(QStringLiteral(".example/addpad.php")));
        QCOMPARE(server.m_pMethod, nullptr);
        QCOMPARE(server.m_strPadVar, QStringLiteral("padurl"));
        QCOMPARE(server.m_strCategoryVar, QStringLiteral("cat"));
        QCOMPARE(server.m_strEmailVar, QStringLiteral("email"));
        QCOMPARE(server.m_strSought, QStringLiteral("successfully updated"));
    }
};

QTEST_GUILESS_MAIN(tst_RequestMethodSet)
#include "tst_RequestMethodSet.moc"
