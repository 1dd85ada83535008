/*
 * Runs the main window on real files in a temporary directory and checks three things: what is
 * left on disk, which boxes were shown and what the log says. A test writes a starting set of
 * files, opens a SessionWindow, and changes data through the session or through menu commands.
 * Destroying the window is what triggers the saves at closing, so the final checks come after
 * that. Boxes are answered by a handler that stays installed for the whole run, and TakeShown
 * hands over the boxes collected so far and empties the list, so where it is called decides which
 * boxes a check covers.
 */
#include "app/MainDlg.h"
#include "pad/StandardCategories.h"
#include "platform/ExclusiveFile.h"
#include "resources/ResourceIds.h"
#include "support/app/SessionWindow.h"
#include "support/platform/HeadlessProcess.h"
#include "support/platform/LogMessages.h"
#include "support/platform/RunFiles.h"
#include "support/platform/TempDataDir.h"
#include "support/storage/ServerLines.h"
#include "support/widgets/ModalDriver.h"
#include "widgets/MessageBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <mutex>

namespace {

// These names are also the data values of the tests, which compare against them to choose a
// branch.
const QString kServers = QStringLiteral("servers.dat");
const QString kCategories = QStringLiteral("categories.dat");
const QString kSettings = QStringLiteral("settings.ini");

// Joins caption and text, as in "Error: ...", so one comparison covers the number, order, kind and
// wording of the boxes.
QStringList Texts(const QList<CMessageBox::Box>& boxes)
{
    QStringList texts;
    for (const CMessageBox::Box& box : boxes)
        texts << box.caption + QStringLiteral(": ") + box.text;
    return texts;
}

} // namespace

// What the main window does with its files when someone else changed one while it was open, and
// with a database it could not load.
class tst_MainDlgFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_dir;

    // Two servers are needed: tests remove the one at index 1, and the update command is expected
    // to report "2 kept".
    void WriteFiles()
    {
        RunFiles files;
        files.scriptUrls = QStringList { "http://one.example/add.php", "http://two.example/add.php" };
        files.Write(*m_dir);
    }
    // Reads the file again at each call, so a list taken earlier can serve as a snapshot. After
    // closing, the last entry is an empty string, which is why expected lists end with "".
    QStringList Log() const { return LogMessages(m_dir->FilePath(RunFiles::LogName())); }

private slots:
    void initTestCase()
    {
        // Answers in place of a user: No to a yes/no question, OK to the rest.
        CMessageBox::SetHandler([](QWidget*, const CMessageBox::Box& box) {
            return box.buttons == CMessageBox::YesNo ? CMessageBox::AnswerNo : CMessageBox::AnswerOk;
        });
    }
    void cleanupTestCase() { CMessageBox::SetHandler({}); }
    // Runs before each data row, so a row starts with its own directory. Emptying the box list
    // matters because a failed check returns early and can leave boxes behind.
    void init()
    {
        m_dir = std::make_unique<TempDataDir>();
        CMessageBox::TakeShown();
    }
    // The window is local to the test function and is gone by now, so its closing still finds the
    // directory.
    void cleanup() { m_dir.reset(); }

    void changeMadeElsewhereIsKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changedHere"); // the window changed the file too
        // Only the servers branch looks at changedHere when it makes the window's change; the
        // other two always change their file, so their rows must pass true.
        QTest::newRow("servers.dat, quellix --update-servers") << kServers << true;
        QTest::newRow("servers.dat, quellix --update-servers, nothing changed here") << kServers << false;
        QTest::newRow("categories.dat, hand edit") << kCategories << true;
        QTest::newRow("settings.ini, hand edit") << kSettings << true;
    }
    void changeMadeElsewhereIsKept()
    {
        QFETCH(QString, name);
        QFETCH(bool, changedHere);
        WriteFiles();
        const QByteArray loaded = m_dir->Read(name);
        auto window = std::make_unique<SessionWindow>();
        window->show();
        // Drops boxes from opening, so the later comparison covers closing only.
        CMessageBox::TakeShown();
        // The window's version, as a save gives it.
        QByteArray ours;
        if (name == kServers) {
            if (changedHere)
                window->Session().Servers().RemoveAt(1);
            // With the second server removed, the first line remains; the + 2 keeps its "\r\n".
            ours = loaded.left(loaded.indexOf("\r\n") + 2);
        } else if (name == kCategories) {
            window->Session().Categories().Add(CCategory(QStringLiteral("Puzzles")));
            ours = loaded + "Puzzles\r\n";
        } else {
            CAppSettings& settings = window->Session().Settings();
            // The guard ends with this branch, so the lock is free again before the window closes.
            std::scoped_lock guard(settings.GetLock());
            settings.delay = 3;
            // The window's copy is expected with bare "\n" line ends, whatever the loaded file
            // had. The replacements work on a temporary copy, so loaded stays intact for the edit
            // made below.
            ours = QByteArray(loaded).replace("\r\n", "\n").replace("delay=1", "delay=3");
        }

        if (name == kServers) {
            const QString added = QStringLiteral("http://three.example/add.php|POST|pad|cat|mail|Thank you");
            m_dir->Write("list.txt", ServerLines({ added }));
            QProcess update;
            // A separate process changes the file while the window is still open. It must have
            // finished before the file is read back; the window has not saved yet, so the result
            // is the loaded content plus the new line.
            update.start(HeadlessProcess::Program(),
                { "--update-servers", m_dir->FilePath("list.txt"), "--data-dir", m_dir->Path() });
            QVERIFY(update.waitForFinished(60000));
            QCOMPARE(update.exitCode(), 0);
            QCOMPARE(m_dir->Read(name), loaded + ServerLines({ added }));
        } else if (name == kCategories) {
            m_dir->Write(name, "Games\r\nTools\r\n");
        } else {
            // 7 differs from both the loaded 1 and the window's 3, so the value found at the end
            // tells whose version survived.
            m_dir->Write(name, QByteArray(loaded).replace("delay=1", "delay=7"));
        }
        const QByteArray theirs = m_dir->Read(name);
        // Closes the window and so runs the saves; the disk, box and log checks below depend on
        // it.
        window.reset();

        QCOMPARE(m_dir->Read(name), theirs);
        // Expected end of the log when both databases go well. The "saved" line is expected even
        // for a database that had no change to write.
        QStringList tail { "Servers description database saved", "Categories database saved" };
        if (!changedHere) {
            // A file the window did not change is not written at all: no conflict.
            QVERIFY(!QFile::exists(m_dir->FilePath(name + ".unsaved")));
            QCOMPARE(Texts(CMessageBox::TakeShown()), QStringList());
            tail << "Application closed"
                 << "";
            const QStringList log = Log();
            // Compares only the last entries, as many as tail holds, since the lines from opening
            // come before them.
            QCOMPARE(log.mid(log.size() - tail.size()), tail);
            return;
        }
        QCOMPARE(m_dir->Read(name + ".unsaved"), ours);
        const QString message = name + " was changed by another program since it was loaded; your version was saved as "
            + m_dir->FilePath(name + ".unsaved") + ".";
        QCOMPARE(Texts(CMessageBox::TakeShown()), QStringList { "Error: " + message });
        // The settings error comes after both database lines, so it is appended. A database error
        // takes the place of that database's own "saved" line: index 0 for servers, 1 for
        // categories.
        if (name == kSettings)
            tail << "Error: " + message;
        else
            tail[name == kServers ? 0 : 1] = "Error: " + message;
        tail << "Application closed"
             << "";
        const QStringList log = Log();
        QCOMPARE(log.mid(log.size() - tail.size()), tail);
    }

    // A command that changes a file saves it when it ends, long before the window closes, and says
    // nothing about it in the log; closing still logs the saves.
    void commandsSaveTheirFiles()
    {
        WriteFiles();
        auto window = std::make_unique<SessionWindow>();
        window->show();
        const QStringList logAtStart = Log();

        // The driver has to exist before the command is triggered, because it operates the dialog
        // while trigger is still running. Opened then confirms that the dialog really appeared.
        ModalDriver categories([](QWidget* dialog) {
            dialog->findChild<QPushButton*>(Ids::ControlName(Ids::IDC_ADD_STANDARD))->click();
            dialog->close();
        });
        window->Action(Ids::ID_CATEGORIES)->trigger();
        QVERIFY(categories.Opened());
        // "Games" is in the file already, so it keeps its first place and is not added twice; the
        // other standard names follow in their own order.
        QByteArray expected = "Games\r\n";
        for (const QString& name : CStandardCategories::GetAll()) {
            if (name != QLatin1String("Games"))
                expected += name.toLatin1() + "\r\n";
        }
        QCOMPARE(m_dir->Read(kCategories), expected);

        ModalDriver settings([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(Ids::ControlName(Ids::IDC_EMAIL))->setText(QStringLiteral("new@me.example"));
            dialog->findChild<QPushButton*>(Ids::ControlName(Ids::IDC_OK))->click();
        });
        window->Action(Ids::ID_SETTINGS)->trigger();
        QVERIFY(settings.Opened());
        QVERIFY(m_dir->Read(kSettings).contains("email=new@me.example"));

        // Taken just before the update, so the check shows that the command appended one line and
        // left the others alone.
        const QByteArray servers = m_dir->Read(kServers);
        const QString added = QStringLiteral("http://three.example/add.php|POST|pad|cat|mail|Thank you");
        m_dir->Write("list.txt", ServerLines({ added }));
        ModalDriver source([this](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("source"))->setText(m_dir->FilePath("list.txt"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        window->Action(Ids::ID_UPDATE_SERVERS)->trigger();
        QVERIFY(source.Opened());
        QCOMPARE(m_dir->Read(kServers), servers + ServerLines({ added }));
        // Nothing has emptied the list since the test began, so this also proves that opening the
        // window and the two earlier commands showed no box.
        QCOMPARE(Texts(CMessageBox::TakeShown()),
            QStringList { "Information: Servers database updated: 1 added, 0 replaced, 2 kept." });

        // Three commands have saved by now, yet the log has not grown.
        QCOMPARE(Log(), logAtStart);
        QCOMPARE(Texts(CMessageBox::TakeShown()), QStringList());
        window.reset();
        QCOMPARE(m_dir->Read(kCategories), expected);
        QCOMPARE(Log().mid(logAtStart.size()),
            QStringList(
                { "Servers description database saved", "Categories database saved", "Application closed", "" }));
    }

    // A file changed by someone else conflicts at every save until the next start: told once.
    void conflictIsToldOnce()
    {
        WriteFiles();
        auto window = std::make_unique<SessionWindow>();
        window->show();
        CMessageBox::TakeShown();
        // Written before the window's first save, so both rounds of the loop below run into the
        // conflict.
        m_dir->Write(kCategories, "Games\r\nTools\r\n");
        for (int i = 0; i < 2; ++i) {
            ModalDriver categories([](QWidget* dialog) {
                dialog->findChild<QPushButton*>(Ids::ControlName(Ids::IDC_ADD_STANDARD))->click();
                dialog->close();
            });
            window->Action(Ids::ID_CATEGORIES)->trigger();
            QVERIFY(categories.Opened());
        }
        const QByteArray ours = m_dir->Read(kCategories + ".unsaved");
        // Both versions start with "Games", so the size tells them apart: the other program's file
        // is only 14 bytes, while the window's holds the whole standard list.
        QVERIFY(ours.startsWith("Games\r\n") && ours.size() > 100);
        window.reset();

        QCOMPARE(m_dir->Read(kCategories), QByteArray("Games\r\nTools\r\n"));
        QCOMPARE(m_dir->Read(kCategories + ".unsaved"), ours);
        const QString message = kCategories
            + " was changed by another program since it was loaded; your version was saved as "
            + m_dir->FilePath(kCategories + ".unsaved") + ".";
        // The second open of the list shows everything there already.
        QCOMPARE(Texts(CMessageBox::TakeShown()),
            QStringList({ "Error: " + message, "Information: Every standard category is already in the list." }));
        // Skips the three lines logged at opening. The error comes first because it arose in a
        // command, and closing adds neither a second error nor a "saved" line for categories.
        QCOMPARE(Log().mid(3),
            QStringList({ "Error: " + message, "Servers description database saved", "Application closed", "" }));
    }

    // A file that cannot be saved at closing (another program holds it) is told for that file; the
    // other files are still saved, and the log still ends with "Application closed".
    void oneFileThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("servers.dat") << kServers;
        QTest::newRow("categories.dat") << kCategories;
        QTest::newRow("settings.ini") << kSettings;
    }
    void oneFileThatCannotBeSaved()
    {
        QFETCH(QString, held);
        WriteFiles();
        auto window = std::make_unique<SessionWindow>();
        window->show();
        CMessageBox::TakeShown();
        // Every file changed, so every one is saved at closing.
        window->Session().Servers().RemoveAt(1);
        window->Session().Categories().Add(CCategory(QStringLiteral("Puzzles")));
        {
            CAppSettings& settings = window->Session().Settings();
            // The inner block releases the lock before the window closes.
            std::scoped_lock guard(settings.GetLock());
            settings.delay = 3;
        }
        CExclusiveFile holder;
        // The file must be held from before the window closes until after it; closing the holder
        // then frees the file.
        holder.Open(m_dir->FilePath(held), CExclusiveFile::ReadExisting);
        window.reset();
        holder.Close();

        const QString message = (held == kSettings ? "Settings" : "Database")
            + QStringLiteral(" file could not be saved because of this error: A sharing violation occurred while "
                             "accessing ")
            + m_dir->FilePath(held) + ".";
        QCOMPARE(Texts(CMessageBox::TakeShown()), QStringList { "Error: " + message });
        QStringList tail { "Servers description database saved", "Categories database saved", "Application closed",
            "" };
        // Index 2 puts the settings error after both "saved" lines and before "Application
        // closed"; a database error replaces its own line instead.
        if (held == kSettings)
            tail.insert(2, "Error: " + message);
        else
            tail[held == kServers ? 0 : 1] = "Error: " + message;
        QCOMPARE(Log().mid(3), tail);
    }

    // A database that could not be loaded is not saved, and its list opens read-only after a box
    // that says why. The databases load in turn, so a bad servers.dat leaves categories.dat unread.
    void databaseThatCouldNotBeLoaded_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::newRow("servers.dat, bad line") << kServers;
        QTest::newRow("categories.dat, folder in its place") << kCategories;
    }
    void databaseThatCouldNotBeLoaded()
    {
        QFETCH(QString, broken);
        WriteFiles();
        QString error;
        if (broken == kServers) {
            m_dir->Write(kServers, "http://one.example/add.php|GET|padurl\r\n");
            error = "Line 1 of " + m_dir->FilePath(kServers)
                + " is not a valid server description: it has fewer than six fields separated by \"|\".";
        } else {
            // The file has to go first, since a folder cannot be created under a name in use.
            QVERIFY(QFile::remove(m_dir->FilePath(kCategories)));
            QVERIFY(QDir(m_dir->Path()).mkdir(kCategories));
            error = "Access to " + m_dir->FilePath(kCategories) + " was denied.";
        }
        // Snapshots from before the window opens, compared at the end to show that closing wrote
        // to neither database.
        const QByteArray servers = m_dir->Read(kServers);
        const QByteArray categories = m_dir->Read(kCategories);
        const bool serversLoaded = broken != kServers;
        const QString notRead = QStringLiteral("It was not read: loading stopped at an earlier error.");
        auto notLoadedBox = [](const QString& name, const QString& why) {
            return "Error: " + name + " could not be loaded at start:\n" + why
                + "\n\nThe list is shown read-only, since changes to it would not be saved.";
        };
        {
            SessionWindow window;
            window.show();
            // One box at opening, even when both databases stay unloaded: the second was never
            // tried, so it has no error of its own.
            QCOMPARE(Texts(CMessageBox::TakeShown()),
                QStringList { "Error: Database file could not be loaded because of this error: " + error });

            const std::pair<int, QString> commands[]
                = { { Ids::ID_SERVERS, kServers }, { Ids::ID_CATEGORIES, kCategories } };
            for (const auto& [command, name] : commands) {
                // Categories count as not loaded in both rows, being either broken or never
                // reached; servers are loaded only when categories are the broken one.
                const bool loaded = name == kServers && serversLoaded;
                QList<bool> enabled;
                // Fills enabled while trigger runs, so the list is declared first and checked
                // afterwards.
                ModalDriver driver([&](QWidget* dialog) {
                    for (int id : { Ids::IDC_ADD, Ids::IDC_MODIFY, Ids::IDC_DELETE })
                        enabled << dialog->findChild<QPushButton*>(Ids::ControlName(id))->isEnabled();
                    dialog->close();
                });
                window.Action(command)->trigger();
                QVERIFY(driver.Opened());
                QCOMPARE(enabled, QList<bool>({ loaded, loaded, loaded }));
                // The broken file gives its own error as the reason. With a bad servers.dat, the
                // categories box gives the "not read" text instead.
                const QString why = name == broken ? error : notRead;
                QCOMPARE(
                    Texts(CMessageBox::TakeShown()), loaded ? QStringList() : QStringList { notLoadedBox(name, why) });
            }
        }

        // Here the whole log is compared, so a stray or missing line anywhere fails the test.
        QStringList log { "Application started" };
        if (serversLoaded)
            log << "Servers description database loaded";
        log << "Error: Database file could not be loaded because of this error: " + error;
        log << (serversLoaded ? "Servers description database saved"
                              : "Servers description database not saved: it could not be loaded at start");
        log << "Categories database not saved: it could not be loaded at start"
            << "Application closed"
            << "";
        QCOMPARE(Log(), log);
        QCOMPARE(m_dir->Read(kServers), servers);
        // The folder must still be there, and in the other row categories.dat must still be a
        // file.
        QCOMPARE(QFileInfo(m_dir->FilePath(kCategories)).isDir(), broken == kCategories);
        QCOMPARE(m_dir->Read(kCategories), categories);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(tst_MainDlgFiles)
#include "tst_MainDlgFiles.moc"
