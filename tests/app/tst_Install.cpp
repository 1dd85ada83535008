/*
 * Installs a finished build into a temporary prefix and checks that what arrives there is complete
 * and runs. Installation happens once, in initTestCase, which leaves the path of the installed
 * program in m_program for the two tests. One test reads the installed files and compares them
 * with the places and names that the program and the desktop look for. The other starts the
 * installed program against a local HTTP server and judges it by its exit code, its output and the
 * request that reached the server.
 */
#include "app/HelpLinks.h"
#include "support/platform/TempDataDir.h"
#include "support/platform/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array, so the contains and startsWith checks fail
// for a missing file as they do for a wrong one.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An exitCode of -1 stands for a program that did not start, crashed or was killed at the
// time-out, so a comparison with 0 covers these cases too.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome Run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.start();
    Outcome outcome;
    // False also means that the program never started. A running one is killed and waited for, so
    // that the process has ended before its output is read and the QProcess is destroyed.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    }
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

} // namespace

// `cmake --install` into a fresh prefix gives a complete, working program.
class tst_Install : public QObject {
    Q_OBJECT

    QTemporaryDir m_prefix;
    QString m_program;

private slots:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        // The build tree comes from the environment, and without the variable the whole test fails
        // here instead of installing from some other folder.
        const QString build = qEnvironmentVariable("QUELLIX_BUILD_DIR");
        QVERIFY(!build.isEmpty());
        const Outcome install = Run("cmake", { "--install", build, "--prefix", m_prefix.path() });
        QVERIFY2(install.exitCode == 0, install.err.constData());
        m_program = m_prefix.filePath("bin/quellix");
    }

    void filesInstalled()
    {
        QVERIFY(QFileInfo(m_program).isExecutable());

        const QByteArray manual = ReadAll(m_prefix.filePath("share/doc/quellix/manual.html"));
        QVERIFY(manual.contains("--update-servers"));
        // The installed program finds it where it looks.
        QCOMPARE(HelpLinks::ManualCandidates(m_prefix.filePath("bin")).at(1),
            m_prefix.filePath("share/doc/quellix/manual.html"));

        const QByteArray desktop = ReadAll(m_prefix.filePath("share/applications/io.norvane.Quellix.desktop"));
        QVERIFY(desktop.startsWith("[Desktop Entry]\n"));
        QVERIFY(desktop.contains("\nExec=quellix\n"));
        QVERIFY(desktop.contains("\nIcon=quellix\n"));
        // Software centres join the two by this name.
        const QByteArray metainfo = ReadAll(m_prefix.filePath("share/metainfo/io.norvane.Quellix.metainfo.xml"));
        QVERIFY(metainfo.contains("<launchable type=\"desktop-id\">io.norvane.Quellix.desktop</launchable>"));

        // gzip's magic number: man finds a compressed page only by its .gz name and contents.
        QVERIFY(ReadAll(m_prefix.filePath("share/man/man1/quellix.1.gz")).startsWith("\x1f\x8b"));

        // An icon that is missing or unreadable loads as a null image of size 0x0, so the size
        // check catches that as well.
        for (int size : { 16, 32, 48 }) {
            const QImage icon(
                m_prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/quellix.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
    }

    // The installed copy performs a whole pass without a window against a local site.
    void installedHeadlessPass()
    {
        TestHttpServer server;
        server.SetPage("/addpad.php", "<html><body>PAD successfully added</body></html>");
        const QString site = server.Url("/addpad.php");

        TempDataDir data;
        data.Write("settings.ini",
            "[Settings]\r\npadURL=http://www.author.example/pad.xml\r\nemail=author@author.example\r\n"
            "categoryIndex=0\r\ndelay=1\r\nlogfileName="
                + data.FilePath("padlog.log").toUtf8() + "\r\nviewHTML=0\r\nmanualMode=0\r\n");
        data.Write("categories.dat", "Utilities\r\n");
        // The last field is the text sought in the answer: "successfully" occurs in the page
        // above, which is why the site must be printed as DONE.
        data.Write("servers.dat", site.toUtf8() + "|GET|padurl|padcat|email|successfully\r\n");

        const Outcome outcome = Run(m_program, { "--headless", "--no-pad-check", "--data-dir", data.Path() });

        QVERIFY2(outcome.exitCode == 0, (outcome.out + outcome.err).constData());
        QVERIFY2(outcome.out.contains("DONE\t" + site.toUtf8()), outcome.out.constData());
        // One site in servers.dat means exactly one request, whose query has to carry the PAD
        // address under the field name padurl.
        const auto requests = server.RequestsTo("/addpad.php");
        QCOMPARE(requests.size(), size_t(1));
        QVERIFY(requests.at(0).target.contains("padurl=http"));
    }
};

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_Install.moc"
