/*
 * Checks how CAppSettings reads settings.ini and what bytes its saves leave there. Each test makes
 * a TempDataDir first, since the bare name "settings.ini" is resolved inside it, then constructs
 * the store, which loads at once. From there a test changes the public fields, calls Save and
 * reads the file back. The later tests cover what a save does when the file is not as the store
 * last knew it, or cannot be written: the outcome is then asked for with TakeConflict or
 * SaveFailure.
 */
#include "platform/ExclusiveFile.h"
#include "settings/AppSettings.h"
#include "support/platform/TempDataDir.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives a field as text, so that one test body can check fields of different types by the name in
// its data row. Booleans come out as "1" or "0".
QString Field(const CAppSettings& settings, const QString& name)
{
    if (name == "padURL")
        return settings.padURL;
    if (name == "email")
        return settings.email;
    if (name == "categoryIndex")
        return QString::number(settings.categoryIndex);
    if (name == "delay")
        return QString::number(settings.delay);
    if (name == "logfileName")
        return settings.logfileName;
    if (name == "viewHTML")
        return QString::number(settings.viewHTML);
    if (name == "manualMode")
        return QString::number(settings.manualMode);
    // No row expects this text, so a misspelt field name in the table fails its row instead of
    // passing unnoticed.
    return QStringLiteral("<no such field>");
}

// The bytes a save writes for these values after the given lines of other content.
QByteArray SettingsLines(const CAppSettings& s)
{
    // The keys stand in the order a save gives them in a new file. The text therefore equals the
    // whole file after "[Settings]" only if the file holds these seven keys and nothing else.
    return "padURL=" + s.padURL.toUtf8() + "\nemail=" + s.email.toUtf8()
        + "\ncategoryIndex=" + QByteArray::number(s.categoryIndex) + "\ndelay=" + QByteArray::number(s.delay)
        + "\nlogfileName=" + s.logfileName.toUtf8() + "\nviewHTML=" + (s.viewHTML ? "1" : "0")
        + "\nmanualMode=" + (s.manualMode ? "1" : "0") + "\n";
}

// A file that is replaced by a newly written one gets another inode number, so comparing numbers
// shows a replacement even when the bytes are the same. 0 means that stat failed.
ino_t Inode(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

class tst_AppSettings : public QObject {
    Q_OBJECT

private slots:
    void newFileHasDefaultsInOrder()
    {
        TempDataDir dir;
        {
            CAppSettings settings("settings.ini");
            QCOMPARE(settings.padURL, QStringLiteral("http://www.quellix.example/pad.xml"));
            QCOMPARE(settings.email, QStringLiteral("author@quellix.example"));
            QCOMPARE(settings.categoryIndex, -1);
            QCOMPARE(settings.logfileName, dir.FilePath("padlog.log"));
            QCOMPARE(settings.delay, 2);
            QCOMPARE(settings.viewHTML, true);
            QCOMPARE(settings.manualMode, false);
            QVERIFY(!QFile::exists(dir.FilePath("settings.ini"))); // loading never writes
        }
        QVERIFY(!QFile::exists(dir.FilePath("settings.ini"))); // nor does going away
        CAppSettings settings("settings.ini");
        QVERIFY(settings.Save());
        QVERIFY(!QFile::exists(dir.FilePath("settings.ini"))); // nor a save with nothing changed
        // One changed field is enough for a full file: the save below writes all seven keys, the
        // six untouched ones with their defaults.
        settings.email = QStringLiteral("me@quellix.example");
        QVERIFY(settings.Save());
        QCOMPARE(dir.Read("settings.ini"),
            "[Settings]\n"
            "padURL=http://www.quellix.example/pad.xml\n"
            "email=me@quellix.example\n"
            "categoryIndex=-1\n"
            "delay=2\n"
            "logfileName="
                + dir.FilePath("padlog.log").toUtf8()
                + "\n"
                  "viewHTML=1\n"
                  "manualMode=0\n");
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const QByteArray s = "[Settings]\r\n";
        // The delay is held within 1 to 60, so 0 and -5 both become 1, and 61 and 1000 both become
        // 60. The rows also end without a line break, so the last line must be read without one.
        QTest::newRow("delay 0") << s + "delay=0"
                                 << "delay"
                                 << "1";
        QTest::newRow("delay -5") << s + "delay=-5"
                                  << "delay"
                                  << "1";
        // Text without leading digits reads as 0, as the "category abc" row shows; for the delay
        // that 0 is then raised to 1. The default of 2 is for a missing key, not for a bad value.
        QTest::newRow("delay abc") << s + "delay=abc"
                                   << "delay"
                                   << "1";
        QTest::newRow("delay 61") << s + "delay=61"
                                  << "delay"
                                  << "60";
        QTest::newRow("delay 1000") << s + "delay=1000"
                                    << "delay"
                                    << "60";
        QTest::newRow("delay 30") << s + "delay=30"
                                  << "delay"
                                  << "30";
        // Digits count up to the first other character: "12s" gives 12.
        QTest::newRow("delay 12s") << s + "delay=12s"
                                   << "delay"
                                   << "12";
        QTest::newRow("delay blanks") << s + "delay =  7  "
                                      << "delay"
                                      << "7";
        QTest::newRow("category -1") << s + "categoryIndex=-1"
                                     << "categoryIndex"
                                     << "-1";
        QTest::newRow("category abc") << s + "categoryIndex=abc"
                                      << "categoryIndex"
                                      << "0";
        // 99999999999 does not fit a 32-bit int; it stops at the largest one, 2147483647, instead
        // of wrapping round.
        QTest::newRow("category huge") << s + "categoryIndex=99999999999"
                                       << "categoryIndex"
                                       << "2147483647";
        // Any number but 0 switches a flag on, so 2 here and -1 for manualMode both give 1, while
        // "abc" reads as 0 and gives off.
        QTest::newRow("viewHTML 2") << s + "viewHTML=2"
                                    << "viewHTML"
                                    << "1";
        QTest::newRow("viewHTML abc") << s + "viewHTML=abc"
                                      << "viewHTML"
                                      << "0";
        QTest::newRow("manualMode -1") << s + "manualMode=-1"
                                       << "manualMode"
                                       << "1";
        // Texts are cut to 259 characters: of 300 only the first 259 remain. The next row sits
        // exactly on the limit and loses nothing.
        QTest::newRow("padURL 300") << s + "padURL=" + QByteArray(300, 'u') << "padURL" << QString(259, 'u');
        QTest::newRow("email 259") << s + "email=" + QByteArray(259, 'e') << "email" << QString(259, 'e');
        QTest::newRow("other case") << QByteArray("[SETTINGS]\nPADURL=http://a.example/p.xml\n") << "padURL"
                                    << "http://a.example/p.xml";
        // The bytes c3 bc are one character in UTF-8, so a reader that took each byte for a
        // character would give two here.
        QTest::newRow("utf-8 text") << s + "email=J\xc3\xbcrgen@x.example"
                                    << "email"
                                    << "J\u00fcrgen@x.example";
        QTest::newRow("missing key") << s + "other=1"
                                     << "delay"
                                     << "2";
        QTest::newRow("other section") << QByteArray("[Elsewhere]\ndelay=30\n") << "delay"
                                       << "2";
        // A relative name is kept as written, unlike the default, which is a full path in the data
        // directory.
        QTest::newRow("relative log") << s + "logfileName=logs/run.log"
                                      << "logfileName"
                                      << "logs/run.log";
    }
    void readingRules()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        TempDataDir dir;
        dir.Write("settings.ini", file);
        CAppSettings settings("settings.ini");
        QCOMPARE(Field(settings, field), expected);
    }

    void existingFileKeepsOtherContentAndOrder()
    {
        TempDataDir dir;
        // Both line-break styles and spacing matter here: the save turns \r\n into \n and puts one
        // more blank line before the second section. "[settings]" is recognised despite its small
        // letter, so no second section is added, and the unknown key foo stays.
        dir.Write("settings.ini", "[Other]\r\nb=2\r\na=1\r\n\r\n[settings]\r\ndelay=5\r\nPADURL=x\r\nfoo=bar\r\n");
        {
            CAppSettings settings("settings.ini");
            settings.email = "me@example.org";
            settings.categoryIndex = 3;
            settings.Save();
        }
        // Known keys are updated where they stand, in their own spelling; new ones follow.
        QCOMPARE(dir.Read("settings.ini"),
            "[Other]\nb=2\na=1\n\n\n[settings]\ndelay=5\nPADURL=x\nfoo=bar\n"
            "email=me@example.org\ncategoryIndex=3\nlogfileName="
                + dir.FilePath("padlog.log").toUtf8() + "\nviewHTML=1\nmanualMode=0\n");
    }

    // Changes stay in memory until Save; the store going away saves nothing.
    void changesAreWrittenOnlyBySave()
    {
        TempDataDir dir;
        {
            CAppSettings settings("settings.ini");
            settings.delay = 9;
        }
        QVERIFY(!QFile::exists(dir.FilePath("settings.ini")));

        CAppSettings main("settings.ini");
        main.delay = 9;
        main.Save();
        QVERIFY(dir.Read("settings.ini").contains("\ndelay=9\n"));

        main.delay = 17;
        main.manualMode = true;
        const QByteArray before = dir.Read("settings.ini");
        // The store keeps the name as it was given, not the path it resolves to.
        QCOMPARE(main.m_strFileName, QStringLiteral("settings.ini"));
        QCOMPARE(dir.Read("settings.ini"), before); // in memory until a save

        main.Save();
        QCOMPARE(dir.Read("settings.ini"), "[Settings]\n" + SettingsLines(main));
    }

    // Saves of the one store follow one another's writes, and bytes the file holds already are not
    // written again.
    void savesFollowEachOther()
    {
        TempDataDir dir;
        const QString path = dir.FilePath("settings.ini");
        CAppSettings main("settings.ini");
        // Each save changes the file the store loaded or last wrote. The next one must know those
        // bytes as its own, or it would take them for someone else's change and report a conflict.
        for (int delay : { 6, 7 }) {
            main.delay = delay;
            main.Save();
        }
        main.delay = 8;
        main.Save();
        QCOMPARE(dir.Read("settings.ini"), "[Settings]\n" + SettingsLines(main));
        // Taken after the last save that had something to write, so the two saves below must leave
        // this very file in place.
        const ino_t saved = Inode(path);
        main.Save();
        main.Save();
        QCOMPARE(Inode(path), saved);
        QVERIFY(!main.TakeConflict());
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), QStringList { "settings.ini" });
    }

    // Someone else changed settings.ini after the load: it keeps their change, byte for byte; the
    // program's version goes beside it, is kept up to date silently, and the conflict is reported
    // once, however many saves met it. A null `before` stands for no file at the load.
    void fileChangedByOthersIsKeptAndReportedOnce_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("deleted");
        // The file at load holds the delay alone, while theirs and the program's version hold
        // every key, so the comparisons below can tell all three apart.
        QTest::newRow("hand edit") << QByteArray("[Settings]\ndelay=5\n") << false;
        QTest::newRow("created meanwhile") << QByteArray() << false;
        QTest::newRow("deleted") << QByteArray("[Settings]\ndelay=5\n") << true;
    }
    void fileChangedByOthersIsKeptAndReportedOnce()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, deleted);
        TempDataDir dir;
        // Every key in table order, as a save writes them: their file, and this program's version.
        auto file = [&](int delay) {
            // Only the delay varies: 7 marks their file, 9 and then 11 the program's version.
            return "[Settings]\npadURL=http://www.quellix.example/pad.xml\nemail=author@quellix.example\n"
                   "categoryIndex=-1\ndelay="
                + QByteArray::number(delay) + "\nlogfileName=" + dir.FilePath("padlog.log").toUtf8()
                + "\nviewHTML=1\nmanualMode=0\n";
        };
        // isNull, not isEmpty: an empty file at the load would be another case than no file.
        if (!before.isNull())
            dir.Write("settings.ini", before);
        // The load has to come before their change, because a conflict is a difference from what
        // the store found at this point.
        CAppSettings main("settings.ini");
        const QByteArray theirs = deleted ? QByteArray() : file(7);
        if (deleted)
            QVERIFY(QFile::remove(dir.FilePath("settings.ini")));
        else
            dir.Write("settings.ini", theirs);

        const QString copy = dir.FilePath("settings.ini.unsaved");
        main.delay = 9;
        for (int save = 0; save < 3; ++save)
            main.Save();
        QCOMPARE(dir.Read("settings.ini"), theirs);
        // Reading alone cannot tell a missing file from an empty one, so this checks that a
        // deleted file is not brought back by the saves.
        QCOMPARE(QFileInfo::exists(dir.FilePath("settings.ini")), !deleted);
        QCOMPARE(dir.Read("settings.ini.unsaved"), file(9));

        // Taking the conflict also clears it. Three saves met it, yet the second call finds
        // nothing, and neither does the one after the later save, which only refreshes the copy.
        const std::optional<CSaveConflict> conflict = main.TakeConflict();
        QVERIFY(conflict);
        QCOMPARE(conflict->GetMessage(),
            "settings.ini was changed by another program since it was loaded; your version was saved as " + copy + ".");
        QCOMPARE(conflict->GetCopyName(), copy);
        QVERIFY(!main.TakeConflict());

        main.delay = 11;
        main.Save();
        QCOMPARE(dir.Read("settings.ini"), theirs);
        QCOMPARE(dir.Read("settings.ini.unsaved"), file(11));
        QVERIFY(!main.TakeConflict());
    }

    // A save that fails says why, leaves the file as it was and is tried again at the next save.
    void failedSavesAreToldAndLeaveTheFile()
    {
        TempDataDir dir;
        {
            // The directory does not exist. Loading still works and gives the defaults, but a save
            // has nowhere to write and does not create the directory, as the check after the block
            // shows.
            CAppSettings lost(dir.FilePath("missing/settings.ini"));
            QCOMPARE(lost.delay, 2);
            QVERIFY(lost.Save()); // nothing changed: nothing to write
            lost.delay = 3;
            QVERIFY(!lost.Save());
            QVERIFY2(lost.SaveFailure().startsWith(
                         QStringLiteral("Settings file could not be saved because of this error: ")),
                qPrintable(lost.SaveFailure()));
            QVERIFY2(lost.SaveFailure().contains(dir.FilePath("missing/settings.ini")), qPrintable(lost.SaveFailure()));
            // The change is still unsaved, so this save tries again and fails again, instead of
            // reporting success because nothing is new.
            QVERIFY(!lost.Save());
            QVERIFY(!lost.SaveFailure().isEmpty());
        }
        QVERIFY(!QFile::exists(dir.FilePath("missing")));

        const QByteArray original = "[Settings]\ndelay=5\n";
        dir.Write("settings.ini", original);
        CExclusiveFile holder;
        // While the holder has the file open, the store can still load it, as the delay of 5
        // shows, but its save fails with a sharing violation.
        holder.Open(dir.FilePath("settings.ini"), CExclusiveFile::ReadCreate);
        {
            CAppSettings settings("settings.ini");
            QCOMPARE(settings.delay, 5);
            settings.delay = 40;
            QVERIFY(!settings.Save());
            QVERIFY2(settings.SaveFailure().contains(QStringLiteral("sharing violation")),
                qPrintable(settings.SaveFailure()));
            QCOMPARE(dir.Read("settings.ini"), original);
            holder.Close();
            // No field is touched after the failure: the delay of 40 is still waiting to be
            // written, and the save that succeeds also clears the failure text.
            QVERIFY(settings.Save());
            QCOMPARE(settings.SaveFailure(), QString());
        }
        QVERIFY(dir.Read("settings.ini").contains("delay=40\n"));
        // The failed save must leave neither a temporary file nor an ".unsaved" copy; that copy
        // belongs to conflicts, not to failures.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), QStringList { "settings.ini" }); // no leftovers
    }
};

// The store needs no window or screen, so a plain QCoreApplication is enough to run these tests.
QTEST_GUILESS_MAIN(tst_AppSettings)
#include "tst_AppSettings.moc"
