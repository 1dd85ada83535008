/*
 * Runs a table of category, message and expected verdict through MessageFilter::IsNotice, one row
 * at a time, where true means the message counts as a notice.
 */
#include "app/MessageFilter.h"

#include <QtTest>

// Which messages stay off stderr: the engine's notices the user can do nothing about, by their
// category or, in the default category, by their text; real warnings still show.
class tst_MessageFilter : public QObject {
    Q_OBJECT

private slots:
    void notices_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("notice");
        QTest::newRow("the engine's set-up") << QByteArray("qt.webenginecontext")
                                             << "\n\nGL Type: disabled\nSurface Type: DefaultRenderableType" << true;
        QTest::newRow("GL type") << QByteArray("default") << "\n\nGL Type: disabled\n" << true;
        QTest::newRow("sandbox off") << QByteArray("default") << "Sandboxing disabled by user." << true;
        QTest::newRow("no graphics back end") << QByteArray("default") << "No suitable graphics backend found" << true;
        QTest::newRow("no runtime folder")
            << QByteArray("default") << "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'"
            << true;
        // Also from QStandardPaths under the default category, but expected false: the sender's
        // name at the start of the text is not enough to make a notice.
        QTest::newRow("runtime folder open to others")
            << QByteArray("default")
            << "QStandardPaths: wrong permissions on runtime directory /run/user/1000, 0755 instead of 0700" << false;
        QTest::newRow("a page left behind")
            << QByteArray("default")
            << "Release of profile requested but WebEnginePage still not deleted. Expect troubles !" << false;
        // The same sentence is a notice under "default" a few rows up, so the text counts only
        // together with its category.
        QTest::newRow("same text, other category")
            << QByteArray("qt.qpa.xcb") << "Sandboxing disabled by user." << false;
        QTest::newRow("no display") << QByteArray("qt.qpa.xcb") << "could not connect to display :9" << false;
    }
    void notices()
    {
        // QFETCH finds a column by the variable's name, so these names and types must match the
        // addColumn calls.
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(bool, notice);
        QCOMPARE(MessageFilter::IsNotice(category.constData(), message), notice);
    }
};

// Only strings are compared, so a core application without a display is enough.
QTEST_GUILESS_MAIN(tst_MessageFilter)
#include "tst_MessageFilter.moc"
