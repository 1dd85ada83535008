/*
 * Runs one PAD check from an address to a finished list of findings, without blocking. Start
 * resets the state and begins a bounded download; OnFetched turns its result into findings and,
 * when links are online and the file was read as a PAD, goes on to a link check. Both routes end
 * in Finish, which arranges the findings and emits Finished. m_bAborted and m_links are shared by
 * these steps: they decide whether the link stage runs and whether its findings count. The static
 * functions turn findings, time limits and failed downloads into text.
 */
#include "pad/PadCheck.h"

#include "pad/PadChecker.h"
#include "pad/PadLinkCheck.h"
#include "platform/ControlEscape.h"
#include "storage/BoundedDownload.h"

#include <QEventLoop>
#include <QLocale>

#include <algorithm>

namespace {

// Zero takes the plural, so 0, 1 and 2 give "no errors", "1 error" and "2 errors".
QString Count(qsizetype n, const char* one, const char* many)
{
    if (n == 0)
        return QStringLiteral("no ") + QLatin1String(many);
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

CPadCheck::CPadCheck(QObject* parent)
    : QObject(parent)
{
}

CPadCheck::~CPadCheck() = default;

// Both download limits are read when Start builds the download, so a change made during a check
// counts from the next Start.
void CPadCheck::SetIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimeout = timeout;
}

void CPadCheck::SetDeadline(std::chrono::milliseconds deadline)
{
    m_deadline = deadline;
}

void CPadCheck::Start(const QString& padUrl, const QString& submittedCategory, QDate today)
{
    Q_ASSERT(!m_bRunning);
    m_bRunning = true;
    m_bAborted = false;
    m_findings.clear();
    m_pad = CPadFile();
    // Left empty for a local path or a file: URL, which makes the checker skip its comparison with
    // Application_XML_File_URL.
    m_strSubmittedUrl = CPadChecker::IsWebAddress(padUrl) ? padUrl : QString();
    m_strCategory = submittedCategory;
    m_today = today;

    // A fresh download each time: one is started only once. The old one may be the sender whose
    // Finished led here, so it goes once control is back in the event loop.
    if (m_pDownload) {
        // Cut off first: a late Finished of the old download would run OnFetched, which reads
        // m_pDownload and so would look at the new one.
        m_pDownload->disconnect(this);
        m_pDownload->deleteLater();
    }
    m_pDownload = new CBoundedDownload({ kMaxBytes, kMaxRedirects, m_idleTimeout, m_deadline }, this);
    connect(m_pDownload, &CBoundedDownload::Finished, this, &CPadCheck::OnFetched);
    m_pDownload->Start(padUrl);
}

void CPadCheck::SetLinks(ELinks links)
{
    // Stored before the Abort below, because the link check's Finished handler reads m_links to
    // decide that the link findings are dropped. m_bAborted stays false here, so the field
    // findings survive.
    m_links = links;
    // Offline from now on: the links being opened are left, and the check ends with the rest.
    if (links != ELinks::online && m_pLinkCheck)
        m_pLinkCheck->Abort();
}

void CPadCheck::SetLinkTimeouts(std::chrono::milliseconds link, std::chrono::milliseconds total)
{
    // Read when the link stage begins in OnFetched; zero or less leaves the link check's own limit
    // in place.
    m_linkTimeout = link;
    m_linksTimeout = total;
}

void CPadCheck::Abort()
{
    if (!m_bRunning)
        return;
    // A link check exists only after the download is done, so it is the one to stop. The flag must
    // be set before its Abort, since the Finished handler reads it; while downloading, OnFetched
    // sets the flag from the download's Aborted state instead.
    if (m_pLinkCheck) {
        m_bAborted = true;
        m_pLinkCheck->Abort();
        return;
    }
    m_pDownload->Abort();
}

bool CPadCheck::WaitForFinished()
{
    // Without this test a check that is already over would wait for a Finished that has gone by,
    // and the loop would not end.
    if (m_bRunning) {
        QEventLoop loop;
        connect(this, &CPadCheck::Finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !m_bAborted;
}

void CPadCheck::OnFetched()
{
    switch (m_pDownload->GetState()) {
    case CBoundedDownload::Succeeded:
        // A read error is not handled here: it stays in m_pad, and Check turns it into the one
        // finding.
        m_pad.Read(m_pDownload->GetData());
        m_findings = CPadChecker::Check(m_pad, m_strSubmittedUrl, m_strCategory, m_today);
        break;
    case CBoundedDownload::Aborted:
        m_bAborted = true;
        break;
    default:
        // m_pad is still the blank one from Start, so no links are opened after a failed fetch.
        m_findings = { CPadFinding::FetchFailure(FetchFailureReason(*m_pDownload)) };
        break;
    }
    if (m_links != ELinks::online || m_bAborted || !IsPadReadNow()) {
        Finish();
        return;
    }
    // The links of a PAD that was read; their findings come after the fields'.
    m_pLinkCheck = new CPadLinkCheck(this);
    if (m_linkTimeout.count() > 0)
        m_pLinkCheck->SetLinkTimeout(m_linkTimeout);
    if (m_linksTimeout.count() > 0)
        m_pLinkCheck->SetTotalTimeout(m_linksTimeout);
    connect(m_pLinkCheck, &CPadLinkCheck::Finished, this, [this] {
        // Left offline while they were opened: none of them counts. A field that is already an
        // error (an ftp download, say) keeps that one finding.
        if (!m_bAborted && m_links == ELinks::online) {
            for (const CPadFinding& link : m_pLinkCheck->GetFindings()) {
                // Only an error blocks a link finding; a warning on the same field stays beside
                // it. Severities are still those before --strict, which Finish applies later. Link
                // findings added in this loop count too, so a second one for a field whose link
                // error is already listed is left out.
                if (std::none_of(m_findings.begin(), m_findings.end(), [&](const CPadFinding& f) {
                        return f.severity == CPadFinding::error && f.field == link.field;
                    }))
                    m_findings.push_back(link);
            }
        }
        // Deleted later because this handler runs inside the link check's own signal. The pointer
        // is cleared before Finish, so a slot that starts a new check from Finished does not meet
        // the old one.
        m_pLinkCheck->deleteLater();
        m_pLinkCheck = nullptr;
        Finish();
    });
    m_pLinkCheck->Start(m_pad);
}

void CPadCheck::Finish()
{
    // Cleared before the signal, so that a slot on Finished may call Start, which asserts that
    // nothing is running, and gets a true answer from IsPadRead.
    m_bRunning = false;
    if (m_bAborted)
        m_findings.clear();
    // Link findings were appended after the sorted field findings, so the list needs arranging
    // again even without --strict.
    CPadChecker::Arrange(m_findings, m_bStrict);
    // Must stay the last step: a slot may start the next check, which resets the members.
    emit Finished();
}

bool CPadCheck::HasErrors() const
{
    return CPadChecker::HasErrors(m_findings);
}

bool CPadCheck::IsPadRead() const
{
    return !m_bRunning && IsPadReadNow();
}

bool CPadCheck::IsPadReadNow() const
{
    return !m_bAborted && !m_pad.HasError() && m_pad.GetRootName() == QLatin1String("XML_DIZ_INFO");
}

QString CPadCheck::Verdict(const std::vector<CPadFinding>& findings)
{
    // Whatever is not an error counts as a warning: three findings with one error give "PAD check:
    // 1 error, 2 warnings."
    const auto errors = std::count_if(
        findings.begin(), findings.end(), [](const CPadFinding& f) { return f.severity == CPadFinding::error; });
    const auto warnings = static_cast<qsizetype>(findings.size()) - errors;
    QString verdict = QStringLiteral("PAD check: ") + Count(errors, "error", "errors");
    if (warnings > 0)
        verdict += QStringLiteral(", ") + Count(warnings, "warning", "warnings");
    return verdict + QLatin1Char('.');
}

QString CPadCheck::GetFindingLines() const
{
    QString text;
    for (const CPadFinding& finding : m_findings)
        text += FindingLine(finding) + QLatin1Char('\n');
    return text;
}

QString CPadCheck::FindingLine(const CPadFinding& finding)
{
    QString line = finding.severity == CPadFinding::error ? QStringLiteral("error: ") : QStringLiteral("warning: ");
    // A finding is one line of our own that may quote the PAD or the server word for word.
    if (!finding.field.isEmpty())
        line += EscapeControls(finding.field) + QStringLiteral(": ");
    line += EscapeControls(finding.sentence);
    if (!finding.rule.isEmpty())
        line += QStringLiteral(" [") + finding.rule + u']';
    return line;
}

QString CPadCheck::SeverityName(CPadFinding::ESeverity severity)
{
    return severity == CPadFinding::error ? QStringLiteral("Error") : QStringLiteral("Warning");
}

QString CPadCheck::Seconds(std::chrono::milliseconds duration)
{
    // The 'g' format drops trailing zeros and the C locale keeps the decimal point: 300 ms gives
    // "0.3 seconds", 30000 ms "30 seconds", 1000 ms exactly 1.0 and so "1 second".
    const double seconds = static_cast<double>(duration.count()) / 1000.0;
    return QStringLiteral("%1 %2").arg(
        QLocale::c().toString(seconds, 'g', 6), seconds == 1.0 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

QString CPadCheck::FetchFailureReason(const CBoundedDownload& download)
{
    const QString& source = download.GetSource();
    const QString& detail = download.GetFailureDetail();
    const CBoundedDownload::Limits& limits = download.GetLimits();
    switch (download.GetFailure()) {
    case CBoundedDownload::NoFailure:
        break;
    case CBoundedDownload::NoSource:
        return QStringLiteral("no PAD URL is given");
    case CBoundedDownload::BadWebAddress:
        return QStringLiteral("\"%1\" is not a valid web address").arg(source);
    case CBoundedDownload::UnknownScheme:
        return QStringLiteral("\"%1\" is neither a file nor an http or https address").arg(source);
    case CBoundedDownload::IsFolder:
        return QStringLiteral("\"%1\" is a folder").arg(source);
    case CBoundedDownload::NotAFile:
        return QStringLiteral("\"%1\" is not a regular file (a pipe, a device or a socket)").arg(source);
    case CBoundedDownload::FileError:
        // The two-argument arg fills both places in one pass, so a "%2" inside the source is not
        // taken for a place to fill.
        return QStringLiteral("\"%1\" cannot be read (%2)").arg(source, detail);
    case CBoundedDownload::TooLarge:
        // Whole decimal megabytes by integer division: kMaxBytes gives 2.
        return QStringLiteral("it is larger than %1 MB, too large for a PAD file").arg(limits.maxBytes / 1'000'000);
    case CBoundedDownload::TimedOut:
        return QStringLiteral("the server sent no data for %1").arg(Seconds(limits.idleTimeout));
    case CBoundedDownload::DeadlinePassed:
        return QStringLiteral("the download took longer than %1").arg(Seconds(limits.deadline));
    case CBoundedDownload::Redirected:
        return QStringLiteral("the server sends it on to \"%1\"").arg(detail);
    case CBoundedDownload::TooManyRedirects:
        return QStringLiteral("the server redirected it more than %1 times").arg(limits.maxRedirects);
    case CBoundedDownload::RedirectScheme:
        return QStringLiteral("the server redirected it to \"%1\", which is not an http or https address").arg(detail);
    case CBoundedDownload::NetworkError:
        // From 400 on the server did answer, so its status says more than the network error's
        // text. Trimming removes the blank left when it sent no reason phrase.
        if (download.GetHttpStatus() >= 400)
            return QStringLiteral("the server answered %1 %2")
                .arg(download.GetHttpStatus())
                .arg(download.GetHttpReason())
                .trimmed();
        return QStringLiteral("the download failed (%1)").arg(detail);
    }
    return {};
}
