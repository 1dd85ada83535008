/*
 * Turns what came back from fetching one link of a PAD file into findings worded for the author.
 * LinkFields ties each field path to the kind of link and to the noun that opens its sentence. The
 * Judge methods first let JudgeTrouble deal with fetches that got no usable answer, then look at
 * the HTTP status, and after that at the media type or the image bytes. GetFileLength gives the
 * length the server states, or -1, which is the form JudgeSizes takes to compare with the sizes
 * written in the PAD. Server text and addresses pass through EscapeControls before they enter a
 * sentence.
 */
#include "pad/PadLinkAnswer.h"

#include "pad/PadCheck.h"
#include "pad/PadFile.h"
#include "platform/ControlEscape.h"
#include "storage/BoundedDownload.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <utility>

namespace {

// Each path serves twice in JudgeSizes: to look the value up in the PAD and as the field of the
// finding.
constexpr char kSizeBytes[] = "Program_Info/File_Info/File_Size_Bytes";
constexpr char kSizeK[] = "Program_Info/File_Info/File_Size_K";
constexpr char kSizeMB[] = "Program_Info/File_Info/File_Size_MB";

// An .ico file holds a handful of sizes; an animation's frames are all one size.
constexpr int kMaxImagesRead = 16;

// How a sentence names the link of each field.
QString Noun(const QString& field)
{
    // Matches the whole path exactly, so a field missing from the LinkFields table still gets a
    // readable sentence through the general noun below.
    for (const CPadLinkAnswer::LinkField& link : CPadLinkAnswer::LinkFields()) {
        if (field == QLatin1String(link.path))
            return QLatin1String(link.noun);
    }
    return QStringLiteral("The address");
}

QString LinkSentence(const QString& field, const QString& address, const QString& predicate)
{
    // All three values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, an address holding "%2F" would bring in a new "%2", and the predicate would
    // land inside the address.
    return QStringLiteral("%1 \"%2\" %3.").arg(Noun(field), EscapeControls(address), predicate);
}

} // namespace

const std::vector<CPadLinkAnswer::LinkField>& CPadLinkAnswer::LinkFields()
{
    static const std::vector<LinkField> fields {
        { "Web_Info/Download_URLs/Primary_Download_URL", primaryDownload, "The download" },
        { "Web_Info/Download_URLs/Secondary_Download_URL", otherDownload, "The secondary download" },
        { "Web_Info/Download_URLs/Additional_Download_URL_1", otherDownload, "The additional download" },
        { "Web_Info/Download_URLs/Additional_Download_URL_2", otherDownload, "The additional download" },
        { "Web_Info/Application_URLs/Application_Icon_URL", icon, "The icon" },
        { "Web_Info/Application_URLs/Application_Screenshot_URL", screenshot, "The screenshot" },
        { "Web_Info/Application_URLs/Application_Info_URL", page, "The program's information page" },
        { "Company_Info/Company_WebSite_URL", page, "The company's web site" },
    };
    return fields;
}

CPadLinkAnswer::CPadLinkAnswer(const QString& field, const QString& address, const CBoundedDownload& download,
    std::chrono::milliseconds linkTimeout)
    : m_strField(field)
    , m_strAddress(address)
    , m_download(download)
    , m_linkTimeout(linkTimeout)
{
}

// A network error with a status below 400 is not a refusal of HEAD; JudgeTrouble reports that case
// as no answer.
bool CPadLinkAnswer::IsHeadRefused() const
{
    const int status = m_download.GetHttpStatus();
    // Not only 405 and 501: servers whose links are signed for GET, or that sit behind a filter,
    // answer HEAD 403 or even 404 and serve the GET; only the GET's answer is judged then.
    return m_download.GetFailure() == CBoundedDownload::NetworkError && status >= 400;
}

// Needs both a finished fetch and a 2xx status, so 206, the answer to a request for part of a
// file, counts as success.
bool CPadLinkAnswer::IsSuccess() const
{
    return m_download.GetState() == CBoundedDownload::Succeeded && m_download.GetHttpStatus() >= 200
        && m_download.GetHttpStatus() < 300;
}

QString CPadLinkAnswer::MediaType() const
{
    // "Text/HTML; charset=utf-8" becomes "text/html": parameters are cut off and the case is
    // lowered, because callers compare with lower-case names. It is escaped here since the type is
    // also quoted in sentences.
    const QString type = QString::fromLatin1(m_download.GetResponseHeader("Content-Type"));
    return EscapeControls(type.section(u';', 0, 0).trimmed().toLower());
}

// The length of the whole file, or -1 when it cannot be told. A web page gives -1 because its
// length says nothing about the program's file.
qint64 CPadLinkAnswer::GetFileLength() const
{
    const QString type = MediaType();
    if (!IsSuccess() || type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml"))
        return -1;
    // Stays false when a 206 carries no usable range, so that path ends in -1 as well.
    bool ok = false;
    qint64 length = -1;
    if (m_download.GetHttpStatus() == 206) {
        // "bytes 0-0/1234"; "*" when the server does not know the whole.
        const QByteArray range = m_download.GetResponseHeader("Content-Range").trimmed();
        if (range.startsWith("bytes "))
            length = range.mid(range.lastIndexOf('/') + 1).trimmed().toLongLong(&ok);
    } else {
        length = m_download.GetResponseHeader("Content-Length").trimmed().toLongLong(&ok);
    }
    return ok && length >= 0 ? length : -1;
}

QString CPadLinkAnswer::StatusText() const
{
    // Trimming drops the trailing space when the server sends no reason: "404 Not Found", but
    // plain "404".
    return EscapeControls(
        QStringLiteral("%1 %2").arg(m_download.GetHttpStatus()).arg(m_download.GetHttpReason()).trimmed());
}

QString CPadLinkAnswer::Sentence(const QString& predicate) const
{
    return LinkSentence(m_strField, m_strAddress, predicate);
}

CPadFinding CPadLinkAnswer::Warning(const char* rule, const QString& predicate, bool strictError) const
{
    return { CPadFinding::warning, m_strField, Sentence(predicate), QLatin1String(rule), strictError };
}

// Returns true when it has added a finding and the caller should stop. False means there is an
// HTTP answer left to judge, and nothing was added. `wrongRule` is the caller's rule for a link
// that leads somewhere wrong; silence and timeouts use "link:no-answer" and pass false for
// strictError, so --strict leaves them warnings.
bool CPadLinkAnswer::JudgeTrouble(const char* wrongRule, std::vector<CPadFinding>& findings) const
{
    const QString detail = EscapeControls(m_download.GetFailureDetail());
    switch (m_download.GetFailure()) {
    case CBoundedDownload::NoFailure:
        return false;
    case CBoundedDownload::NetworkError:
        // The server did answer, with an error status; the caller words that by its number instead
        // of calling it silence.
        if (m_download.GetHttpStatus() >= 400)
            return false;
        findings.push_back(Warning("link:no-answer", QStringLiteral("does not answer (%1)").arg(detail), false));
        break;
    case CBoundedDownload::TimedOut:
    case CBoundedDownload::DeadlinePassed:
        findings.push_back(Warning("link:no-answer",
            QStringLiteral("did not answer within %1").arg(CPadCheck::Seconds(m_linkTimeout)), false));
        break;
    case CBoundedDownload::TooManyRedirects:
        findings.push_back(Warning(
            wrongRule, QStringLiteral("is redirected more than %1 times").arg(m_download.GetLimits().maxRedirects)));
        break;
    case CBoundedDownload::RedirectScheme:
        // For this failure the detail is the redirect's target. The scheme is parsed from the raw
        // text, while the escaped copy is used for display.
        if (QUrl(m_download.GetFailureDetail()).scheme().toLower() == QLatin1String("ftp"))
            findings.push_back(Warning("link:ftp-not-checked",
                QStringLiteral("is sent on to the ftp address \"%1\", which the check does not open").arg(detail),
                false));
        else
            findings.push_back(Warning(
                wrongRule, QStringLiteral("is sent on to \"%1\", which is not an http or https address").arg(detail)));
        break;
    default:
        // Not for an http or https address within these limits; told, should it ever come.
        findings.push_back(Warning("link:no-answer", QStringLiteral("cannot be opened"), false));
        break;
    }
    return true;
}

// Adds at most one finding. The order matters: 404 and 410 are the one case here that is an error,
// so they are tested before the general non-success branch, and the media type is looked at just
// for successful answers.
std::vector<CPadFinding> CPadLinkAnswer::JudgePrimaryDownload() const
{
    std::vector<CPadFinding> findings;
    if (JudgeTrouble("link:download-status", findings))
        return findings;
    const int status = m_download.GetHttpStatus();
    const QString type = MediaType();
    if (status == 404 || status == 410)
        findings.push_back({ CPadFinding::error, m_strField,
            Sentence(QStringLiteral("answers %1: the program would be listed with a dead download at every site")
                         .arg(StatusText())),
            QStringLiteral("link:download-gone"), false });
    else if (!IsSuccess())
        findings.push_back(
            Warning("link:download-status", QStringLiteral("answers %1 instead of the file").arg(StatusText())));
    else if (type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml"))
        findings.push_back(Warning("link:download-is-page",
            QStringLiteral("is a web page (%1), not the file: sites would offer the page as the download").arg(type)));
    return findings;
}

std::vector<CPadFinding> CPadLinkAnswer::JudgeLink() const
{
    std::vector<CPadFinding> findings;
    // JudgeTrouble runs first and ends the test when it has reported something, so a link never
    // gets two findings for one failure.
    if (!JudgeTrouble("link:dead", findings) && !IsSuccess())
        findings.push_back(Warning("link:dead", QStringLiteral("answers %1").arg(StatusText())));
    return findings;
}

// The link itself is judged first; an error page would otherwise be reported as a broken image. A
// screenshot has to be readable, and an icon must also hold an image of kIconSide by kIconSide
// pixels.
std::vector<CPadFinding> CPadLinkAnswer::JudgeImage(ELink kind) const
{
    std::vector<CPadFinding> findings = JudgeLink();
    if (!findings.empty())
        return findings;
    // Only the first bytes were read: enough for Qt's readers to know the kind and the size, which
    // they take from the header without decoding the pixels.
    QBuffer buffer;
    // The data must be set before the buffer is opened, as QBuffer ignores setData while open.
    buffer.setData(m_download.GetData());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        const QString type = MediaType();
        findings.push_back(Warning(kind == icon ? "link:icon-not-image" : "link:screenshot-not-image",
            QStringLiteral("is not an image that can be read (the server sends it %1)")
                .arg(type.isEmpty() ? QStringLiteral("without a type") : QStringLiteral("as ") + type)));
        return findings;
    }
    if (kind == screenshot)
        return findings;
    QStringList sizes;
    for (int i = 0; i < kMaxImagesRead; ++i) {
        const QSize size = reader.size();
        // One image of the right size is enough, whatever other sizes the file holds.
        if (size == QSize(kIconSide, kIconSide))
            return findings;
        const QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Repeated sizes are listed once: images of 16x16, 16x16 and 24x24 read "16x16, 24x24",
        // provided none of them matches kIconSide.
        if (size.isValid() && !sizes.contains(text))
            sizes << text;
        if (!reader.jumpToNextImage())
            break;
    }
    // A kind of image that tells no size without being read whole is not judged.
    if (!sizes.isEmpty())
        findings.push_back(Warning("link:icon-size",
            QStringLiteral("is %1 pixels, not %2x%2").arg(sizes.join(QStringLiteral(", "))).arg(kIconSide)));
    return findings;
}

// Static, like NotChecked, because a link that was not opened has no download to build an object
// from.
CPadFinding CPadLinkAnswer::FtpNotChecked(const QString& field, const QString& address)
{
    return { CPadFinding::warning, field,
        LinkSentence(field, address, QStringLiteral("is an ftp address, which the check does not open")),
        QStringLiteral("link:ftp-not-checked"), false };
}

CPadFinding CPadLinkAnswer::NotChecked(const QString& field, const QString& address, std::chrono::milliseconds total)
{
    return { CPadFinding::warning, field,
        LinkSentence(field, address,
            QStringLiteral("was not checked: the links took longer than %1 in all").arg(CPadCheck::Seconds(total))),
        QStringLiteral("link:no-answer"), false };
}

// Compares the PAD's three size fields with `realLength`, the server's figure, where a negative
// value means unknown. A field that is missing or not a number is skipped here without a finding.
std::vector<CPadFinding> CPadLinkAnswer::JudgeSizes(const CPadFile& pad, qint64 realLength)
{
    std::vector<CPadFinding> findings;
    bool ok = false;
    const QString bytesText = pad.GetValue(QLatin1String(kSizeBytes));
    const qint64 bytes = bytesText.toLongLong(&ok);
    const bool bytesKnown = ok && bytes >= 0;
    // Bytes must match exactly, and are compared when both figures are known.
    if (bytesKnown && realLength >= 0 && bytes != realLength)
        findings.push_back({ CPadFinding::warning, QLatin1String(kSizeBytes),
            QStringLiteral("File_Size_Bytes is %1, but the server gives the download's length as %2 bytes.")
                .arg(bytes)
                .arg(realLength),
            QStringLiteral("link:size-mismatch"), true });

    // The server's length wins over File_Size_Bytes, so a wrong byte count does not also distort
    // the KB and MB checks. With neither known there is nothing to compare.
    const qint64 length = realLength >= 0 ? realLength : bytesKnown ? bytes : -1;
    if (length < 0)
        return findings;
    const QString measure = realLength >= 0 ? QStringLiteral("the download is %1 bytes").arg(length)
                                            : QStringLiteral("File_Size_Bytes is %1").arg(length);
    struct SUnit {
        const char* path;
        const char* name;
        const char* unit;
        double divisor;
        double tolerance;
        const char* rule;
    };
    // The tolerances, in each field's own unit, leave room for rounding. For 1536000 bytes the
    // sizes are 1500 KB and about 1.465 MB: 1499 and 1.46 pass, while 1498 and 1.5 are reported.
    static constexpr SUnit units[] = {
        { kSizeK, "File_Size_K", "KB", 1024.0, 1.0, "link:size-k" },
        { kSizeMB, "File_Size_MB", "MB", 1048576.0, 0.01, "link:size-mb" },
    };
    for (const SUnit& unit : units) {
        const QString text = pad.GetValue(QLatin1String(unit.path));
        const double value = text.toDouble(&ok);
        const double actual = static_cast<double>(length) / unit.divisor;
        // The tolerance itself counts as agreeing, whatever the rounding of the division.
        if (!ok || !std::isfinite(value) || std::abs(value - actual) <= unit.tolerance + 1e-9)
            continue;
        findings.push_back({ CPadFinding::warning, QLatin1String(unit.path),
            QStringLiteral("%1 is %2, but %3, which is %4 %5.")
                .arg(QLatin1String(unit.name), text, measure, QLocale::c().toString(actual, 'f', 2),
                    QLatin1String(unit.unit)),
            QLatin1String(unit.rule), true });
    }
    return findings;
}
