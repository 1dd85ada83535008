/*
 * Checks the encoding of a category name and the list that holds categories by position. Entries
 * are handled as values: a changed copy reaches the list only through SetAt(), and a position
 * outside the list throws and leaves the entries as they were.
 */
#include "data/CategoryList.h"
#include "platform/Failure.h"

#include <QtTest>

class tst_CategoryList : public QObject {
    Q_OBJECT

private slots:
    void encodedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("all three") << "A B&C:D"
                                   << "A%20B%26C%3aD";
        QTest::newRow("percent stays") << "50%"
                                       << "50%";
        // Every occurrence is replaced, not just the first: "::" gives %3a%3a and " & " gives
        // %20%26%20.
        QTest::newRow("repeated") << "Tools::Net & Web"
                                  << "Tools%3a%3aNet%20%26%20Web";
        QTest::newRow("mixed") << "Home & Hobby: Misc"
                               << "Home%20%26%20Hobby%3a%20Misc";
        QTest::newRow("lowercase hex") << "a:b"
                                       << "a%3ab";
        // Characters with a meaning in addresses, and letters outside ASCII, go through unchanged.
        // Only space, "&" and ":" are escaped.
        QTest::newRow("others pass") << "+=?/#\u00e9"
                                     << "+=?/#\u00e9";
        QTest::newRow("empty") << ""
                               << "";
    }
    void encodedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, encoded);
        QCOMPARE(CCategory(name).GetEncodedName(), encoded);
    }

    void newCategoryHasDefaultName() { QCOMPARE(CCategory().m_strName, QStringLiteral("New category")); }

    void addRemoveKeepsOrder()
    {
        CCategoryList list;
        // Add() returns the position of the new entry, which is the count before the call.
        QCOMPARE(list.Add(CCategory("A")), 0);
        QCOMPARE(list.Add(CCategory("B")), 1);
        QCOMPARE(list.Add(CCategory("B")), 2); // duplicates are separate entries
        QCOMPARE(list.Add(CCategory("")), 3);
        // The later entries move down by one: A, B, B and the empty name become B, B and the empty
        // name, now at positions 0 to 2.
        list.RemoveAt(0);
        QCOMPARE(list.GetCount(), 3);
        QCOMPARE(list.GetAt(0).m_strName, QStringLiteral("B"));
        QCOMPARE(list.GetAt(2).m_strName, QString());
    }

    void copiesAreIndependent()
    {
        CCategoryList list;
        list.Add(CCategory("Games"));
        CCategory copy = list.GetAt(0);
        copy.m_strName = "Tools";
        // Still the old name, since only the copy was edited. SetAt() is what writes it back.
        QCOMPARE(list.GetAt(0).m_strName, QStringLiteral("Games"));
        list.SetAt(0, copy);
        QCOMPARE(list.GetAt(0).m_strName, QStringLiteral("Tools"));
    }

    void badPositionsFailAndChangeNothing_data()
    {
        // The list holds two entries, so 0 and 1 are valid. The rows take the position just below,
        // the one just past the end and one far beyond.
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        QTest::newRow("count") << 2;
        QTest::newRow("far") << 1000;
    }
    void badPositionsFailAndChangeNothing()
    {
        QFETCH(int, index);
        CCategoryList list;
        list.Add(CCategory("A"));
        list.Add(CCategory("B"));
        QVERIFY_THROWS_EXCEPTION(CInvalidArgException, list.GetAt(index));
        QVERIFY_THROWS_EXCEPTION(CInvalidArgException, list.SetAt(index, CCategory("X")));
        QVERIFY_THROWS_EXCEPTION(CInvalidArgException, list.RemoveAt(index));
        // Checked after all three calls, so a SetAt() or RemoveAt() that changed something before
        // throwing would show up here.
        QCOMPARE(list.GetCount(), 2);
        QCOMPARE(list.GetAt(0).m_strName, QStringLiteral("A"));
        QCOMPARE(list.GetAt(1).m_strName, QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(tst_CategoryList)
#include "tst_CategoryList.moc"
