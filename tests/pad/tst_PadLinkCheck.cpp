/*
 * Runs CPadLinkCheck against HTTP servers inside the test process and compares what it finds with
 * the expected text. A test starts from a site without faults, changes some answers or PAD fields,
 * builds a PAD file from the fields and lets the check run over it. The findings are flattened to
 * one line of text each, so rule, severity, field and sentence are compared together. The servers
 * also record the requests they get, which shows how a link was asked, and they can hold an answer
 * back, which makes time limits and the number of open links testable.
 */
#include "pad/PadFile.h"
#include "pad/PadLinkCheck.h"
#include "support/platform/TestHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <memory>

using Response = TestHttpServer::Response;
// Paths of the server whose answers differ from a good site's.
using Handlers = std::vector<std::pair<std::string, Response>>;
// The type columns of QTest::addColumn and QFETCH go through QVariant, so both types need this
// declaration. It must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Handlers)
Q_DECLARE_METATYPE(Response)

namespace {

// Field paths below the root element, split at the slashes by Pad(). The findings name fields by
// the same paths. The six links stand here in the order in which their findings are expected,
// whatever their order in the XML.
constexpr char kPrimary[] = "Web_Info/Download_URLs/Primary_Download_URL";
constexpr char kSecondary[] = "Web_Info/Download_URLs/Secondary_Download_URL";
constexpr char kIcon[] = "Web_Info/Application_URLs/Application_Icon_URL";
constexpr char kScreenshot[] = "Web_Info/Application_URLs/Application_Screenshot_URL";
constexpr char kInfo[] = "Web_Info/Application_URLs/Application_Info_URL";
constexpr char kCompany[] = "Company_Info/Company_WebSite_URL";

// The length of both good downloads and the value of File_Size_Bytes. The K and MB fields follow
// from it: 5000 / 1024 gives 4.88 and 5000 / 1048576 gives 0.00, so a change here needs new texts
// there and in the expected sentences.
constexpr int kZipBytes = 5000;

QByteArray Png(int width, int height)
{
    // Noise does not compress: a screenshot of this size is far larger than what is read of it.
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    }
    QByteArray bytes;
    // The buffer writes straight into bytes and, being declared after it, is destroyed before it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An .ico file holding a PNG image of each side, as icon editors write them.
QByteArray Ico(const QList<int>& sides)
{
    // Six bytes of file header, then a 16-byte directory entry for each image. Three sides give 6
    // + 48 = 54 bytes. Bytes not written below stay zero, as the reserved ones must.
    QByteArray head(6 + 16 * sides.size(), '\0');
    // Type 1 marks an icon; the number of images follows it.
    qToLittleEndian<quint16>(1, head.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(sides.size()), head.data() + 4);
    QByteArray images;
    for (qsizetype i = 0; i < sides.size(); ++i) {
        const QByteArray png = Png(sides[i], sides[i]);
        char* entry = head.data() + 6 + 16 * i;
        // Width and height have one byte each. A side of 256 would become 0, which the format
        // reads as 256; larger sides cannot be expressed.
        entry[0] = entry[1] = static_cast<char>(sides[i]);
        // One colour plane, then 32 bits per pixel, then the length of the PNG and its offset from
        // the start of the file.
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        qToLittleEndian<quint32>(static_cast<quint32>(png.size()), entry + 8);
        // The offset counts the images gathered so far, so it has to be taken before this PNG is
        // appended. With three sides the first image starts at 54, the second at 54 plus the
        // length of the first.
        qToLittleEndian<quint32>(static_cast<quint32>(head.size() + images.size()), entry + 12);
        images += png;
    }
    return head + images;
}

// The status is left at the default of Response. The body is copied by its length, so zero bytes
// inside a PNG or an icon survive.
Response Body(const std::string& type, const QByteArray& body)
{
    Response response;
    response.contentType = type;
    response.body = body.toStdString();
    return response;
}

// The reason may stay empty: rows that use Status(404) or Status(503) still expect the usual
// phrase, "Not Found" or "Service Unavailable", in the sentence.
Response Status(int status, const std::string& reason = {})
{
    Response response;
    response.status = status;
    response.reason = reason;
    return response;
}

// A PAD file of these fields (paths below the root).
CPadFile Pad(const QMap<QString, QString>& fields)
{
    // QMap iterates in the order of its keys, so paths with a common parent stand next to each
    // other and a parent element is opened just once. The list named open holds the elements not
    // yet closed, outermost first.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XML_DIZ_INFO>";
    QStringList open;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QStringList parts = it.key().split(u'/');
        qsizetype same = 0;
        // Counts the leading elements this path shares with the open ones; the last part is the
        // field itself and is left out. After Program_Info/File_Info/File_Size_MB, the path
        // Program_Info/Program_Name shares one.
        while (same < open.size() && same < parts.size() - 1 && open[same] == parts[same])
            ++same;
        // Closes from the innermost outwards until only the shared elements remain. In the example
        // File_Info is closed and Program_Info stays open.
        while (open.size() > same)
            xml += "</" + open.takeLast().toUtf8() + ">";
        for (qsizetype i = same; i < parts.size() - 1; ++i) {
            open << parts[i];
            xml += "<" + parts[i].toUtf8() + ">";
        }
        // An empty value still writes its element, so "path=" in a row means a field that is
        // present but empty. The escaping keeps an & in an address from breaking the XML.
        xml += "<" + parts.last().toUtf8() + ">" + it.value().toHtmlEscaped().toUtf8() + "</" + parts.last().toUtf8()
            + ">";
    }
    while (!open.isEmpty())
        xml += "</" + open.takeLast().toUtf8() + ">";
    CPadFile pad;
    // On failure QVERIFY2 executes a plain return, which does not compile in a function that
    // returns a value; the lambda takes that return. The failure is recorded, but Pad() goes on
    // and returns the file as it is.
    [&] { QVERIFY2(pad.Read(xml + "</XML_DIZ_INFO>\n"), qPrintable(pad.GetErrorText())); }();
    return pad;
}

// "warning link:dead strict <field>: <sentence>"
QStringList Lines(const std::vector<CPadFinding>& findings)
{
    // The order of the findings is kept, since most tests compare it too. The arguments go to one
    // arg() call, which replaces them in a single pass: a percent sign in an address within a
    // sentence is not taken for a placeholder.
    QStringList lines;
    for (const CPadFinding& f : findings) {
        lines << QStringLiteral("%1 %2 %3 %4: %5")
                     .arg(f.severity == CPadFinding::error ? "error" : "warning", f.rule,
                         f.strictError ? "strict" : "lenient", f.field, f.sentence);
    }
    return lines;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so handlers and recorded requests of
// one row do not reach the next. The check is a local of the test function and is therefore
// destroyed before m_server.
class tst_PadLinkCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;

    // A site where every link of GoodFields() is fine.
    void ServeGoodSite(TestHttpServer& server)
    {
        // Both downloads have the length the PAD file states, and the icon has the 32x32 pixels
        // the check wants. A row that changes one answer therefore gets findings about that answer
        // alone.
        server.SetHandler("/quill.zip", Body("application/zip", QByteArray(kZipBytes, 'z')));
        server.SetHandler("/mirror/quill.zip", Body("application/zip", QByteArray(kZipBytes, 'z')));
        server.SetHandler("/icon.png", Body("image/png", Png(32, 32)));
        server.SetHandler("/shot.png", Body("image/png", Png(320, 240)));
        server.SetPage("/info.html", "<p>QuillPad</p>");
        server.SetPage("/", "<p>Quill Works</p>");
    }

    QMap<QString, QString> GoodFields(const TestHttpServer& server)
    {
        // The addresses are built at run time from the server passed in, because its port is not
        // known before it listens.
        return {
            { kPrimary, server.Url("/quill.zip") },
            { kSecondary, server.Url("/mirror/quill.zip") },
            { kIcon, server.Url("/icon.png") },
            { kScreenshot, server.Url("/shot.png") },
            { kInfo, server.Url("/info.html") },
            { kCompany, server.Url("/") },
            { "Program_Info/File_Info/File_Size_Bytes", QString::number(kZipBytes) },
            { "Program_Info/File_Info/File_Size_K", "4.88" },
            { "Program_Info/File_Info/File_Size_MB", "0.00" },
            { "Program_Info/Program_Name", "QuillPad" },
        };
    }

    // Runs the check to its end; its findings as Lines.
    QStringList Run(CPadLinkCheck& check, const CPadFile& pad)
    {
        // The spy is connected before Start so that no signal is missed. It counts from zero on
        // each call, which lets a check that has already run be passed in again.
        QSignalSpy finished(&check, &CPadLinkCheck::Finished);
        check.Start(pad);
        [&] { QCOMPARE(finished.count(), 0); }(); // never before Start has returned
        // The lambdas serve as in Pad(): a failed comparison marks the test as failed, but Run()
        // continues and still returns the findings.
        [&] { QVERIFY(check.WaitForFinished()); }();
        [&] { QCOMPARE(finished.count(), 1); }();
        [&] { QVERIFY(!check.IsRunning()); }();
        return Lines(check.GetFindings());
    }

private slots:
    void init()
    {
        // Qt's own complaints (a reply failed twice, say) reach the console of the program.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // A new server for each row. If it could not listen, the failed QVERIFY in init() keeps
        // the test function from running.
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->Port() > 0);
        ServeGoodSite(*m_server);
    }
    void cleanup() { m_server.reset(); }

    // Each row changes a good site (answers, PAD fields) and gives the findings it must make;
    // SERVER stands for the server's address, REFUSED for one where nothing listens.
    void findings_data()
    {
        QTest::addColumn<Handlers>("handlers");
        QTest::addColumn<QStringList>("fields"); // "path=value"
        QTest::addColumn<QStringList>("expected");

        // Field, colon and start of the sentence as Lines() writes them, shared by the rows about
        // the primary download. The trailing space matters, as the rows append directly to it.
        const QString primary = QStringLiteral("Web_Info/Download_URLs/Primary_Download_URL: The download "
                                               "\"SERVER/quill.zip\" ");
        const QString k = QStringLiteral("Program_Info/File_Info/File_Size_K: File_Size_K is 50, but ");
        QTest::newRow("all good") << Handlers {} << QStringList {} << QStringList {};
        // The redirect is followed and the file behind it is judged, 5000 bytes of
        // application/zip, so nothing is found.
        QTest::newRow("download redirected")
            << Handlers { { "/get/quill.zip", Response { 302, "", "", { { "Location", "/quill.zip" } } } } }
            << QStringList { QStringLiteral("%1=SERVER/get/quill.zip").arg(kPrimary) } << QStringList {};
        // Both statuses make an error, where other failures of the download make a warning. No
        // size finding joins it, because the size fields still agree with each other.
        for (const auto& [status, reason] : { std::pair { 404, "Not Found" }, std::pair { 410, "Gone" } }) {
            QTest::addRow("download gone, %d", status)
                << Handlers { { "/quill.zip", Status(status) } } << QStringList {}
                << QStringList { "error link:download-gone lenient " + primary + "answers " + QString::number(status)
                       + " " + reason + ": the program would be listed with a dead download at every site." };
        }
        // The sentence names the type without its charset parameter. The page is far shorter than
        // 5000 bytes, yet no size-mismatch is expected: the length of a page is not held against
        // File_Size_Bytes.
        QTest::newRow("download is a page")
            << Handlers { { "/quill.zip", Body("text/html; charset=utf-8", "<p>Download here</p>") } } << QStringList {}
            << QStringList { "warning link:download-is-page strict " + primary
                   + "is a web page (text/html), not the file: sites would offer the page as the download." };
        QTest::newRow("download answers 503") << Handlers { { "/quill.zip", Status(503) } } << QStringList {}
                                              << QStringList { "warning link:download-status strict " + primary
                                                     + "answers 503 Service Unavailable instead of the file." };
        // The address redirects to itself, so the check ends here only because it stops counting
        // on after five redirects.
        QTest::newRow("download redirects in a loop")
            << Handlers { { "/quill.zip", Response { 302, "", "", { { "Location", "/quill.zip" } } } } }
            << QStringList {}
            << QStringList { "warning link:download-status strict " + primary + "is redirected more than 5 times." };
        // Only the disagreement over the bytes is reported. 6000 bytes would be 5.86 KB, but
        // File_Size_K, at 4.88, still matches File_Size_Bytes and gets no finding of its own.
        QTest::newRow("length differs")
            << Handlers { { "/quill.zip", Body("application/zip", QByteArray(6000, 'z')) } } << QStringList {}
            << QStringList { "warning link:size-mismatch strict Program_Info/File_Info/File_Size_Bytes: "
                             "File_Size_Bytes is 5000, but the server gives the download's length as 6000 bytes." };
        // Both fields are wrong while File_Size_Bytes matches the server, so the sentences compare
        // them with the length of the download.
        QTest::newRow("K and MB differ from the length")
            << Handlers {}
            << QStringList { "Program_Info/File_Info/File_Size_K=50", "Program_Info/File_Info/File_Size_MB=1.5" }
            << QStringList { "warning link:size-k strict " + k + "the download is 5000 bytes, which is 4.88 KB.",
                   "warning link:size-mb strict Program_Info/File_Info/File_Size_MB: File_Size_MB is 1.5, but the "
                   "download is 5000 bytes, which is 0.00 MB." };
        // Without a length from the server, K is compared with File_Size_Bytes, and the sentence
        // says so. The finding about the download comes first.
        QTest::newRow("K differs from File_Size_Bytes, the download gone")
            << Handlers { { "/quill.zip", Status(404) } } << QStringList { "Program_Info/File_Info/File_Size_K=50" }
            << QStringList { "error link:download-gone lenient " + primary
                       + "answers 404 Not Found: the program would be listed with a dead download at every site.",
                   "warning link:size-k strict " + k + "File_Size_Bytes is 5000, which is 4.88 KB." };
        // The primary field is empty, so there is no length to ask for, and K falls back to
        // File_Size_Bytes. The size finding stands before the one about the screenshot: sizes
        // follow the download and precede the images.
        QTest::newRow("K differs from File_Size_Bytes, no download")
            << Handlers { { "/shot.png", Status(404) } }
            << QStringList { QStringLiteral("%1=").arg(kPrimary), "Program_Info/File_Info/File_Size_K=50" }
            << QStringList { "warning link:size-k strict " + k + "File_Size_Bytes is 5000, which is 4.88 KB.",
                   "warning link:dead strict Web_Info/Application_URLs/Application_Screenshot_URL: The screenshot "
                   "\"SERVER/shot.png\" answers 404 Not Found." };
        QTest::newRow("icon of 16x16") << Handlers { { "/icon.png", Body("image/png", Png(16, 16)) } } << QStringList {}
                                       << QStringList { "warning link:icon-size strict "
                                                        "Web_Info/Application_URLs/Application_Icon_URL: The icon "
                                                        "\"SERVER/icon.png\" is 16x16 pixels, not 32x32." };
        // One image of 32x32 is enough, whatever other sizes the file holds and wherever it stands
        // among them.
        QTest::newRow(".ico with 32x32 among others")
            << Handlers { { "/icon.png", Body("image/x-icon", Ico({ 16, 32, 48 })) } } << QStringList {}
            << QStringList {};
        // With no match, the sentence lists the sizes in the order of the file.
        QTest::newRow(".ico without 32x32")
            << Handlers { { "/icon.png", Body("image/x-icon", Ico({ 16, 48 })) } } << QStringList {}
            << QStringList { "warning link:icon-size strict Web_Info/Application_URLs/Application_Icon_URL: The icon "
                             "\"SERVER/icon.png\" is 16x16, 48x48 pixels, not 32x32." };
        // The status is fine here; it is the content that cannot be read as an image, and the
        // sentence adds the type the server claimed.
        QTest::newRow("icon is a page")
            << Handlers { { "/icon.png", Body("text/html", "<p>Not here</p>") } } << QStringList {}
            << QStringList { "warning link:icon-not-image strict Web_Info/Application_URLs/Application_Icon_URL: The "
                             "icon \"SERVER/icon.png\" is not an image that can be read (the server sends it as "
                             "text/html)." };
        QTest::newRow("screenshot gone")
            << Handlers { { "/shot.png", Status(404) } } << QStringList {}
            << QStringList { "warning link:dead strict Web_Info/Application_URLs/Application_Screenshot_URL: The "
                             "screenshot \"SERVER/shot.png\" answers 404 Not Found." };
        // An empty content type makes the sentence end in "without a type" instead of naming one.
        QTest::newRow("screenshot is text")
            << Handlers { { "/shot.png", Body("", "just text") } } << QStringList {}
            << QStringList { "warning link:screenshot-not-image strict "
                             "Web_Info/Application_URLs/Application_Screenshot_URL: The screenshot "
                             "\"SERVER/shot.png\" is not an image that can be read (the server sends it without a "
                             "type)." };
        // The reason phrase is text from the server and ends up in a finding. Its escape character
        // (1B) and bell (07) must arrive as visible \x1B and \x07, so that printing the finding
        // cannot drive a terminal.
        QTest::newRow("control characters of the server")
            << Handlers { { "/info.html", Status(500, "Oops \x1b]0;OWNED\x07") } } << QStringList {}
            << QStringList { "warning link:dead strict Web_Info/Application_URLs/Application_Info_URL: The program's "
                             "information page \"SERVER/info.html\" answers 500 Oops \\x1B]0;OWNED\\x07." };
        // A refused connection is lenient, unlike the status answers marked link:dead, which are
        // strict.
        QTest::newRow("company site refuses")
            << Handlers {} << QStringList { QStringLiteral("%1=REFUSED").arg(kCompany) }
            << QStringList { "warning link:no-answer lenient Company_Info/Company_WebSite_URL: The company's web site "
                             "\"REFUSED\" does not answer (Connection refused)." };
        // The address is reported as not opened, so the row needs no ftp server.
        QTest::newRow("ftp download")
            << Handlers {} << QStringList { QStringLiteral("%1=ftp://127.0.0.1/quill.zip").arg(kSecondary) }
            << QStringList { "warning link:ftp-not-checked lenient Web_Info/Download_URLs/Secondary_Download_URL: The "
                             "secondary download \"ftp://127.0.0.1/quill.zip\" is an ftp address, which the check "
                             "does not open." };
        // An empty field and a value that is no web address are passed over without a finding.
        QTest::newRow("empty fields and no web address")
            << Handlers {}
            << QStringList { QStringLiteral("%1=").arg(kScreenshot), QStringLiteral("%1=icon.png").arg(kIcon) }
            << QStringList {};
    }
    void findings()
    {
        QFETCH(Handlers, handlers);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, expected);
        // Fetched once, so that the field and the expected sentence name the same address.
        const QString refused = TestHttpServer::RefusedUrl("/");
        QMap<QString, QString> values = GoodFields(*m_server);
        for (const QString& field : fields) {
            // Takes everything after the first equals sign, so a value may contain further ones,
            // as in a query string.
            QString value = field.section(u'=', 1);
            value.replace("SERVER", m_server->Url("")).replace("REFUSED", refused);
            values[field.section(u'=', 0, 0)] = value;
        }
        // These answers are laid over the good site that init() has set up.
        for (const auto& [path, response] : handlers)
            m_server->SetHandler(path, response);
        for (QString& line : expected)
            line.replace("SERVER", m_server->Url("")).replace("REFUSED", refused);

        CPadLinkCheck check;
        // The lists are compared whole: an extra finding, a missing one or another order fails the
        // row.
        QCOMPARE(Run(check, Pad(values)), expected);

        // Only the PAD's addresses were asked (and the file a redirect sends the check on to).
        QStringList asked;
        // Collects the paths of the fields that point to this server. Refused, ftp, empty and
        // relative values drop out, as do sizes and names.
        for (const QString& value : values) {
            if (value.startsWith(m_server->Url("/")))
                asked << value.mid(m_server->Url("").size());
        }
        for (const TestHttpServer::Request& request : m_server->Requests()) {
            QVERIFY2(asked.contains(QString::fromLatin1(request.path)) || request.path == "/quill.zip",
                request.path.constData());
        }
        if (QTest::currentDataTag() == QLatin1String("all good")) {
            // A file and a page are asked with HEAD; an image is read.
            for (const auto& [path, method] : { std::pair { "/quill.zip", "HEAD" }, std::pair { "/info.html", "HEAD" },
                     std::pair { "/icon.png", "GET" }, std::pair { "/shot.png", "GET" } }) {
                // Exactly one request per link: a HEAD that succeeds must not be followed by a
                // GET, and an image is fetched without a Range header.
                const auto requests = m_server->RequestsTo(path);
                QCOMPARE(requests.size(), size_t(1));
                QCOMPARE(requests.front().method, QByteArray(method));
                QVERIFY(requests.front().Header("Range").isNull());
            }
        }
    }

    // A server that refuses HEAD is asked for the file's first byte; its answer is judged as
    // HEAD's would be, the whole length taken from Content-Range or, when the server sends the whole
    // file anyway, from Content-Length.
    void headRefused_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QStringList>("expected");
        // The answer to a request for one byte: status 206 and a body of length 1. The number
        // after the slash is the whole length; taking the 1 instead would give a size-mismatch
        // against 5000.
        Response range = Body("application/zip", "z");
        range.status = 206;
        range.headers = { { "Content-Range", "bytes 0-0/5000" } };
        Response longer = range;
        longer.headers = { { "Content-Range", "bytes 0-0/5500" } };
        QTest::newRow("405, one byte") << 405 << range << QStringList {};
        QTest::newRow("501, one byte") << 501 << range << QStringList {};
        QTest::newRow("405, the whole file")
            << 405 << Body("application/zip", QByteArray(kZipBytes, 'z')) << QStringList {};
        // Only the headers are waited for.
        Response endless = Body("application/zip", "zzzz");
        endless.endless = true;
        QTest::newRow("405, the whole file without end") << 405 << endless << QStringList {};
        QTest::newRow("405, one byte of a longer file")
            << 405 << longer
            << QStringList { "warning link:size-mismatch strict Program_Info/File_Info/File_Size_Bytes: "
                             "File_Size_Bytes is 5000, but the server gives the download's length as 5500 bytes." };
        // A server that serves only GET may answer HEAD with anything.
        QTest::newRow("403, one byte") << 403 << range << QStringList {};
        QTest::newRow("404, one byte") << 404 << range << QStringList {};
        // The GET decides, not the refused HEAD: its 404 makes the same error as a 404 to HEAD
        // would.
        QTest::newRow("405, then gone") << 405 << Status(404)
                                        << QStringList { "error link:download-gone lenient "
                                                         "Web_Info/Download_URLs/Primary_Download_URL: The download "
                                                         "\"SERVER/quill.zip\" answers 404 Not Found: the program "
                                                         "would be listed with a dead download at every site." };
    }
    void headRefused()
    {
        QFETCH(int, refusal);
        QFETCH(Response, answer);
        QFETCH(QStringList, expected);
        // HEAD gets this status, while GET gets the answer of the row.
        answer.headStatus = refusal;
        m_server->SetHandler("/quill.zip", answer);
        m_server->SetHandler("/info.html", answer); // a page is asked alike
        expected.replaceInStrings("SERVER", m_server->Url(""));

        CPadLinkCheck check;
        QMap<QString, QString> fields = GoodFields(*m_server);
        fields[kInfo] = m_server->Url("/info.html");
        const QStringList lines = Run(check, Pad(fields));
        // The page's own findings (a 404 is dead) are not this row's point.
        QCOMPARE(lines.filter("Primary_Download_URL").size() + lines.filter("File_Size").size(), expected.size());
        // Together with the count above, this demands exactly the expected findings on the primary
        // download and the sizes, in whatever order.
        for (const QString& line : expected)
            QVERIFY2(lines.contains(line), qPrintable(lines.join('\n')));
        for (const char* path : { "/quill.zip", "/info.html" }) {
            // Two requests per address: the refused HEAD, then a GET limited to byte 0.
            // "bytes=0-0" includes both ends, so it asks for one byte.
            const auto requests = m_server->RequestsTo(path);
            QCOMPARE(requests.size(), size_t(2));
            QCOMPARE(requests[0].method, QByteArray("HEAD"));
            QCOMPARE(requests[1].method, QByteArray("GET"));
            QCOMPARE(requests[1].Header("Range"), QByteArray("bytes=0-0"));
        }
    }

    // A link that never answers ends the check within its limit, with a warning that --strict
    // leaves a warning; so does the limit of all the links, for the links still open and those
    // not yet asked (here all on the one host, behind the one that hangs).
    void timeLimits_data()
    {
        QTest::addColumn<bool>("total");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a link's limit")
            << false
            << QStringList { "warning link:no-answer lenient Web_Info/Download_URLs/Primary_Download_URL: The download "
                             "\"SERVER/quill.zip\" did not answer within 0.3 seconds." };
        QStringList all;
        // All six links are expected, in link order, and the hanging download gets the same
        // sentence as those still waiting. Deduction turns each literal into const char*, so the
        // pairs have one common type despite texts of different length.
        for (const auto& [field, text] : {
                 std::pair { kPrimary, "The download \"SERVER/quill.zip\"" },
                 std::pair { kSecondary, "The secondary download \"SERVER/mirror/quill.zip\"" },
                 std::pair { kIcon, "The icon \"SERVER/icon.png\"" },
                 std::pair { kScreenshot, "The screenshot \"SERVER/shot.png\"" },
                 std::pair { kInfo, "The program's information page \"SERVER/info.html\"" },
                 std::pair { kCompany, "The company's web site \"SERVER/\"" },
             }) {
            all << QStringLiteral("warning link:no-answer lenient %1: %2 was not checked: the links took longer than "
                                  "0.3 seconds in all.")
                       .arg(field, text);
        }
        QTest::newRow("the limit of all") << true << all;
    }
    void timeLimits()
    {
        QFETCH(bool, total);
        QFETCH(QStringList, expected);
        Response hang = Body("application/zip", QByteArray(kZipBytes, 'z'));
        hang.hold = true;
        m_server->SetHandler("/quill.zip", hang);
        expected.replaceInStrings("SERVER", m_server->Url(""));

        // The hold is never released: the check ends only by its limit. A link's limit is tried on
        // the download alone, so that no answer of the others can come too late under load.
        QMap<QString, QString> fields = GoodFields(*m_server);
        CPadLinkCheck check;
        // Only one limit is shortened per row; the other keeps its default. The sentences show
        // which one struck: "did not answer within" for a link, "was not checked" for the total.
        if (total) {
            check.SetTotalTimeout(std::chrono::milliseconds(300));
        } else {
            check.SetLinkTimeout(std::chrono::milliseconds(300));
            for (const char* other : { kSecondary, kIcon, kScreenshot, kInfo, kCompany })
                fields.remove(other);
        }
        QCOMPARE(Run(check, Pad(fields)), expected);
    }

    // One link at a time per host: while the download's host holds its answer, the other
    // download there waits, and the links of another host go on. The findings come in the order
    // of the links, not in the order they answered.
    void oneAtATimePerHostAndFindingsInLinkOrder()
    {
        // A second loopback address counts as another host. The system has to accept it as local,
        // or the server gets no port and the test stops here.
        TestHttpServer other(TestHttpServer::Http, "127.0.0.2");
        QVERIFY(other.Port() > 0);
        ServeGoodSite(other);
        other.SetHandler("/shot.png", Status(404));
        Response slow = Status(503);
        slow.hold = true;
        m_server->SetHandler("/quill.zip", slow);
        // Both downloads lie on m_server, the other four links on the second host.
        QMap<QString, QString> fields = GoodFields(other);
        fields[kPrimary] = m_server->Url("/quill.zip");
        fields[kSecondary] = m_server->Url("/mirror/quill.zip");

        CPadLinkCheck check;
        QSignalSpy finished(&check, &CPadLinkCheck::Finished);
        check.Start(Pad(fields));
        // The screenshot is answered while the download is still held, which shows that the second
        // host does not wait for the first.
        QTRY_VERIFY(!other.RequestsTo("/shot.png").empty() && other.RequestsTo("/shot.png").front().answered);
        QCOMPARE(m_server->HeldCount("/quill.zip"), 1);
        // The one request is the held HEAD; the second download on this host has not been asked.
        QCOMPARE(m_server->Requests().size(), size_t(1));
        m_server->ReleaseHeld();
        // HEAD answered 503: the GET of one byte is judged, held and let go alike.
        QTRY_VERIFY(m_server->RequestsTo("/quill.zip").size() == 2 && m_server->HeldCount("/quill.zip") == 1);
        m_server->ReleaseHeld();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_server->RequestsTo("/mirror/quill.zip").size(), size_t(1));
        const QStringList lines = Lines(check.GetFindings());
        // The screenshot failed long before the download did, yet the download comes first in the
        // list.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("warning link:download-status strict " + QString(kPrimary)), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("warning link:dead strict " + QString(kScreenshot)), qPrintable(lines[1]));
    }

    // At most four links are open at once, on six hosts; Abort ends the check at once, without
    // findings, and a finished check can be started again.
    void atMostFourAtOnceAndAbort()
    {
        // One host per link, so the rule of one link per host holds nothing back and the limit of
        // four can show.
        std::vector<std::unique_ptr<TestHttpServer>> hosts;
        QMap<QString, QString> fields;
        const char* paths[] = { kPrimary, kSecondary, kIcon, kScreenshot, kInfo, kCompany };
        Response hang = Status(200);
        hang.hold = true;
        for (int i = 0; i < 6; ++i) {
            hosts.push_back(std::make_unique<TestHttpServer>(TestHttpServer::Http, "127.0.0." + std::to_string(i + 2)));
            QVERIFY(hosts.back()->Port() > 0);
            hosts.back()->SetHandler("/link", hang);
            fields[paths[i]] = hosts.back()->Url("/link");
        }
        // Sums one number over all the servers; what is called with each server and returns its
        // share.
        const auto count = [&hosts](auto what) {
            int n = 0;
            for (const auto& host : hosts)
                n += what(*host);
            return n;
        };

        CPadLinkCheck check;
        QSignalSpy finished(&check, &CPadLinkCheck::Finished);
        check.Start(Pad(fields));
        QTRY_COMPARE(count([](const TestHttpServer& host) { return host.HeldCount("/link"); }), 4);
        // Finished is emitted within Abort itself: the count is 1 at once, with no event loop
        // running in between.
        check.Abort();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!check.IsRunning());
        QVERIFY(check.IsAborted());
        QVERIFY(check.GetFindings().empty());
        // False tells an aborted check from one that ran to its end, for which Run() expects true.
        QVERIFY(!check.WaitForFinished());
        // Four requests in all, counted after the abort: the two waiting links were not started
        // when the open ones ended.
        QCOMPARE(count([](const TestHttpServer& host) { return int(host.Requests().size()); }), 4);

        // The same object runs again, and Start clears the aborted state.
        QCOMPARE(Run(check, Pad(GoodFields(*m_server))), QStringList());
        QVERIFY(!check.IsAborted());
    }
};

QTEST_GUILESS_MAIN(tst_PadLinkCheck)
#include "tst_PadLinkCheck.moc"
