/*
 * Asks the web links of a PAD file side by side and turns their answers into one ordered list of
 * findings. Start fills m_links in report order and StartWaiting opens what the limits allow; each
 * answer comes to OnAnswered, which asks again or stores the findings and frees the place for
 * another link. Finish, reached from the last answer, the total time-out, Abort or, with nothing
 * to open, a queued call, joins the findings and emits Finished.
 */
#include "pad/PadLinkCheck.h"

#include "pad/PadCheck.h"
#include "pad/PadLinkAnswer.h"
#include "storage/BoundedDownload.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

using enum CPadLinkAnswer::ELink;

CPadLinkCheck::CPadLinkCheck(QObject* parent)
    : QObject(parent)
{
    m_pTotal = new QTimer(this);
    m_pTotal->setSingleShot(true);
    m_pTotal->setTimerType(Qt::PreciseTimer);
    connect(m_pTotal, &QTimer::timeout, this, &CPadLinkCheck::OnTotalTimeout);
}

CPadLinkCheck::~CPadLinkCheck()
{
    for (SLink& link : m_links)
        DropDownload(link);
}

void CPadLinkCheck::Start(const CPadFile& pad)
{
    Q_ASSERT(!m_bRunning);
    m_bRunning = true;
    m_bAborted = false;
    ++m_nStarts;
    m_findings.clear();
    m_links.clear();
    m_busyHosts.clear();
    m_nAsking = 0;
    m_nRealLength = -1;
    // Finish judges the sizes after Start has returned, when the caller's PAD may be gone.
    m_pad = pad;

    // The links, in the order their findings are told.
    for (const CPadLinkAnswer::LinkField& field : CPadLinkAnswer::LinkFields()) {
        SLink link;
        link.field = QString::fromLatin1(field.path);
        link.kind = field.kind;
        link.address = pad.GetValue(link.field);
        if (link.address.isEmpty())
            continue;
        const QUrl url(link.address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("ftp")) {
            link.findings.push_back(CPadLinkAnswer::FtpNotChecked(link.field, link.address));
            // Done from the start, so StartWaiting passes it by while its finding keeps its place
            // in the order.
            link.state = done;
        } else if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !url.isValid()
            || url.host().isEmpty()) {
            // Not a web address: the field check says so where one belongs.
            continue;
        }
        link.host = url.host().toLower();
        m_links.push_back(std::move(link));
    }

    m_pTotal->start(m_totalTimeout);
    StartWaiting();
    // The start number stops a stale call: after a first Start, an Abort and a second Start in one
    // turn of the event loop, the first call carries 1 while m_nStarts is 2, and ends nothing.
    if (m_nAsking == 0) {
        // Nothing to open: the end still comes after Start has returned.
        QTimer::singleShot(0, this, [this, start = m_nStarts] {
            if (m_bRunning && start == m_nStarts)
                Finish();
        });
    }
}

void CPadLinkCheck::StartWaiting()
{
    for (SLink& link : m_links) {
        if (m_nAsking >= kMaxAtOnce)
            return;
        // A busy host is passed over, not waited for: with links on hosts a, a and b, the first a
        // and b start now, and the second a follows once OnAnswered has freed its host.
        if (link.state != waiting || m_busyHosts.contains(link.host))
            continue;
        link.state = asking;
        m_busyHosts.insert(link.host);
        ++m_nAsking;
        link.clock.start();
        Ask(link);
    }
}

void CPadLinkCheck::Ask(SLink& link)
{
    const bool image = link.kind == icon || link.kind == screenshot;
    // The second request of a link has what is left of its time.
    const auto left
        = std::max(m_linkTimeout - std::chrono::milliseconds(link.clock.elapsed()), std::chrono::milliseconds(1));
    // With a limit of 10000 ms and 9400 gone, a second request gets 600; the floor of 1 ms keeps
    // an overrun from giving zero or a negative time.
    link.pDownload = new CBoundedDownload({ image ? kMaxImageBytes : 0, CPadCheck::kMaxRedirects, left, left }, this);
    if (image) {
        link.pDownload->SetReading(CBoundedDownload::FirstBytes);
    } else {
        link.pDownload->SetReading(CBoundedDownload::HeadersOnly);
        if (link.bRangeAsked)
            link.pDownload->SetRequestHeader("Range", "bytes=0-0");
        else
            link.pDownload->SetMethod(CBoundedDownload::Head);
    }
    // The length the server gives must be the file's, not that of a compressed copy.
    link.pDownload->SetRequestHeader("Accept-Encoding", "identity");
    // The answer looks its link up by index; that holds because m_links is neither grown nor
    // reordered while requests are out.
    const auto index = &link - m_links.data();
    connect(link.pDownload, &CBoundedDownload::Finished, this, [this, index] { OnAnswered(m_links[index]); });
    link.pDownload->Start(link.address);
}

void CPadLinkCheck::OnAnswered(SLink& link)
{
    CBoundedDownload* download = link.pDownload;
    link.pDownload = nullptr;
    // It is the sender: it goes once control is back in the event loop.
    download->disconnect(this);
    download->deleteLater();

    const CPadLinkAnswer answer(link.field, link.address, *download, m_linkTimeout);
    const bool image = link.kind == icon || link.kind == screenshot;
    // The link stays asking, keeps its host and its place in m_nAsking, and its clock runs on;
    // bRangeAsked allows just one such retry.
    if (!image && !link.bRangeAsked && answer.IsHeadRefused()) {
        link.bRangeAsked = true;
        Ask(link);
        return;
    }
    switch (link.kind) {
    case primaryDownload:
        link.findings = answer.JudgePrimaryDownload();
        m_nRealLength = answer.GetFileLength();
        break;
    case icon:
        link.findings = answer.JudgeImage(icon);
        break;
    case screenshot:
        link.findings = answer.JudgeImage(screenshot);
        break;
    case otherDownload:
    case page:
        link.findings = answer.JudgeLink();
        break;
    }
    link.state = done;
    m_busyHosts.remove(link.host);
    --m_nAsking;
    // Must follow the release of the host and the place. If nothing is being asked afterwards, no
    // link was left waiting, since with no host busy the first waiting one would have started.
    StartWaiting();
    if (m_nAsking == 0)
        Finish();
}

void CPadLinkCheck::OnTotalTimeout()
{
    for (SLink& link : m_links) {
        if (link.state == done)
            continue;
        DropDownload(link);
        link.state = done;
        link.findings = { CPadLinkAnswer::NotChecked(link.field, link.address, m_totalTimeout) };
    }
    Finish();
}

void CPadLinkCheck::Abort()
{
    if (!m_bRunning)
        return;
    m_bAborted = true;
    for (SLink& link : m_links)
        DropDownload(link);
    Finish();
}

void CPadLinkCheck::DropDownload(SLink& link)
{
    if (!link.pDownload)
        return;
    // Disconnected first, so that nothing Abort emits can reach OnAnswered and start further
    // links.
    link.pDownload->disconnect(this);
    link.pDownload->Abort();
    link.pDownload->deleteLater();
    link.pDownload = nullptr;
}

bool CPadLinkCheck::WaitForFinished()
{
    if (m_bRunning) {
        QEventLoop loop;
        connect(this, &CPadLinkCheck::Finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return !m_bAborted;
}

void CPadLinkCheck::Finish()
{
    m_pTotal->stop();
    m_bRunning = false;
    m_busyHosts.clear();
    m_nAsking = 0;
    m_findings.clear();
    if (!m_bAborted) {
        // The sizes belong to the primary download, the first link when it has one: they follow
        // its findings.
        const std::vector<CPadFinding> sizes = CPadLinkAnswer::JudgeSizes(m_pad, m_nRealLength);
        std::vector<CPadFinding> all;
        bool sizesTold = false;
        for (const SLink& link : m_links) {
            // The sizes go in before the first link that is no primary download, so they lead the
            // list when m_links holds no primary one.
            if (link.kind != primaryDownload && !sizesTold) {
                all.insert(all.end(), sizes.begin(), sizes.end());
                sizesTold = true;
            }
            all.insert(all.end(), link.findings.begin(), link.findings.end());
        }
        if (!sizesTold)
            all.insert(all.end(), sizes.begin(), sizes.end());
        std::stable_partition(
            all.begin(), all.end(), [](const CPadFinding& f) { return f.severity == CPadFinding::error; });
        m_findings = std::move(all);
    }
    // Comes last, with the state already cleared: a slot may call Start at once, which empties
    // m_links, so the callers touch no link after Finish.
    emit Finished();
}
