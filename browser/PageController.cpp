#include "browser/PageController.h"

#include "browser/HTMLPage.h"
#include "browser/HTMLRequestInterceptor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringEncoder>
#include <QThread>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

#include <langinfo.h>

#include <cstdlib>

// The body text one GetBodyHtml waits for. Shared with the script's callback, which may come
// after the waiter gave up (or after the controller is gone), so it is not part of the controller.
struct CPageController::Answer {
    std::mutex mutex;
    QString text;
    bool timedOut = false; // the site's time-out ran out first: a late answer is not taken
    CEvent done;
};

namespace {

const QByteArray kContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

// The address as a JavaScript string literal.
QString ScriptLiteral(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            literal += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            literal += c;
    }
    return literal + QLatin1Char('"');
}

// The engine would not contact the site at all: a port it blocks (9, 25, 6000...), or an address
// it cannot use. Nobody answered, so it counts as no answer, not as a site without a page.
bool IsRefusedBeforeSending(const QWebEngineLoadingInfo& info)
{
    constexpr int kInvalidUrl = -300; // the engine's net::ERR_INVALID_URL
    constexpr int kDisallowedScheme = -301; // net::ERR_DISALLOWED_URL_SCHEME
    constexpr int kUnknownScheme = -302; // net::ERR_UNKNOWN_URL_SCHEME
    constexpr int kUnsafePort = -312; // net::ERR_UNSAFE_PORT
    if (info.errorDomain() != QWebEngineLoadingInfo::HttpErrorDomain)
        return false;
    const int code = info.errorCode();
    return code == kInvalidUrl || code == kDisallowedScheme || code == kUnknownScheme || code == kUnsafePort;
}

bool OnThreadOf(const QObject* object)
{
    return QThread::currentThread() == object->thread();
}

} // namespace

CPageController::CPageController(QWebEngineProfile* profile, QObject* parent)
    : QObject(parent)
    , m_pProfile(profile)
{
    // The page's own: the profile may serve other pages, whose requests are none of this one's.
    m_pInterceptor = new CHTMLRequestInterceptor(this);
    connect(m_pInterceptor, &CHTMLRequestInterceptor::MainFrameRequest, this, &CPageController::RequestStarted);
    MakePage();
}

void CPageController::MakePage()
{
    m_pPage = new CHTMLPage(m_pProfile, nullptr);
    m_pPage->setUrlRequestInterceptor(m_pInterceptor);
    connect(m_pPage, &QWebEnginePage::loadingChanged, this, &CPageController::OnLoadingChanged);
    connect(m_pPage, &QWebEnginePage::renderProcessTerminated, this, &CPageController::OnRendererGone);
}

CPageController::~CPageController()
{
    Shutdown();
    // A view that shows the page lets it go first; the page goes before the profile, which its
    // owner keeps longer than this controller.
    emit PageAboutToBeDeleted();
    delete m_pPage;
    m_pPage = nullptr;
}

QWebEnginePage* CPageController::Page() const
{
    return m_pPage;
}

std::int32_t CPageController::NavigateAndWait(const QString& address, Wait wait, const std::optional<QString>& postData)
{
    const bool post = postData.has_value();
    const QByteArray body = post ? EncodePostData(*postData) : QByteArray();
    std::uint64_t generation = 0;
    {
        std::scoped_lock guard(m_mutex);
        if (m_bShutdown)
            return ResultShutdown;
        if (const std::int32_t held = HeldResultLocked(); held != ResultOk)
            return held;
        generation = ++m_nGeneration;
        m_bWaitComplete = wait == WaitForPage;
        m_bResultKnown = false;
        m_nResult = ResultOk;
        m_navigation = {};
        // Under the lock, so a late signal of an earlier navigation cannot slip in after it.
        m_hComplete.Reset();
    }

    if (OnThreadOf(this)) {
        // The user-interface thread delivers the completion, so it can never wait for it.
        Q_ASSERT_X(wait == NoWait, "CPageController::NavigateAndWait", "waiting on the user-interface thread");
        StartNavigation(generation, address, post, body);
        return ResultOk;
    }

    QMetaObject::invokeMethod(
        this, [this, generation, address, post, body] { StartNavigation(generation, address, post, body); },
        Qt::QueuedConnection);
    if (wait == NoWait)
        return ResultOk;

    const int remaining = RemainingMs();
    const bool released = remaining != 0 && m_hComplete.Wait(remaining);
    if (!released && !m_hComplete.IsCancelled())
        TimeOut();
    std::scoped_lock guard(m_mutex);
    if (m_bShutdown || m_hComplete.IsCancelled())
        return ResultShutdown;
    if (!released)
        return ResultTimedOut;
    if (const std::int32_t held = HeldResultLocked(); held != ResultOk && !m_bResultKnown)
        return held;
    return m_bResultKnown ? m_nResult : ResultStopped;
}

std::int32_t CPageController::HeldResultLocked() const
{
    if (!m_bInSite)
        return ResultOk;
    switch (m_eSiteState) {
    case SiteStopped:
        return ResultStopped;
    case SiteTimedOut:
        return ResultTimedOut;
    case SiteRunning:
        break;
    }
    return ResultOk;
}

int CPageController::RemainingMs() const
{
    std::scoped_lock guard(m_mutex);
    if (!m_bInSite || !m_bSiteHasDeadline)
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_siteDeadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void CPageController::TimeOut()
{
    {
        std::scoped_lock guard(m_mutex);
        if (m_bShutdown)
            return;
        if (m_bInSite && m_eSiteState == SiteRunning)
            m_eSiteState = SiteTimedOut;
        m_nStoppedGeneration = m_nGeneration;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bReplacePage = true;
            StopPage();
        },
        Qt::QueuedConnection);
}

void CPageController::BeginSite(int timeoutMs)
{
    std::scoped_lock guard(m_mutex);
    m_bInSite = true;
    m_eSiteState = SiteRunning;
    m_bSiteHasDeadline = timeoutMs > 0;
    if (m_bSiteHasDeadline)
        m_siteDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

IBrowserControl::Navigation CPageController::LastNavigation() const
{
    std::scoped_lock guard(m_mutex);
    return m_navigation;
}

IBrowserControl::SiteState CPageController::GetSiteState() const
{
    std::scoped_lock guard(m_mutex);
    return m_bInSite ? m_eSiteState : SiteRunning;
}

IBrowserControl::SiteState CPageController::EndSite()
{
    std::scoped_lock guard(m_mutex);
    const SiteState state = m_eSiteState;
    m_bInSite = false;
    m_eSiteState = SiteRunning;
    m_bSiteHasDeadline = false;
    return state;
}

void CPageController::StartNavigation(
    std::uint64_t generation, const QString& address, bool post, const QByteArray& body)
{
    {
        std::scoped_lock guard(m_mutex);
        // Stopped, shut down or overtaken by a later navigation before it could start.
        if (m_bShutdown || generation != m_nGeneration || generation <= m_nStoppedGeneration)
            return;
    }
    if (m_bReplacePage) {
        // A view that shows the old page takes the new one before the old one goes.
        CHTMLPage* dead = m_pPage;
        dead->disconnect(this);
        MakePage();
        m_bReplacePage = false;
        emit PageReplaced();
        delete dead;
    }
    // Whatever the page still reports from here on belongs to the page before.
    m_nActiveGeneration = 0;
    m_pPage->triggerAction(QWebEnginePage::Stop);

    const QUrl url(address);
    if (!url.isValid() || !CHTMLPage::IsAllowedAddress(url)) {
        Complete(generation, ResultRefused, { 0, true, QStringLiteral("address refused: %1").arg(url.scheme()) });
        return;
    }
    if (CHTMLPage::IsMalformedHost(url)) {
        Complete(generation, ResultRefused, { 0, true, QStringLiteral("malformed address") });
        return;
    }
    // Connected before load(): a failure can be reported from inside it.
    m_nActiveGeneration = generation;
    m_bStartSeen = false;
    m_strVerbatimAddress.clear();
    m_pInterceptor->ArmForNextNavigation(false);
    const bool web = url.scheme() != QLatin1String("about");
    if (!post && web && QString::fromLatin1(url.toEncoded()) != address) {
        // QUrl would rewrite this address ("%3a" becomes "%3A", a lone "%" becomes "%25"), but the
        // site must get it byte for byte. The browser's own address parser keeps it as it is, so
        // the request is started from a blank page, by script, and the header added on its way.
        m_strVerbatimAddress = address;
        m_pPage->load(QUrl(QStringLiteral("about:blank")));
        return;
    }
    // Built here, right before load(), with the body set last: a copied request loses its body.
    QWebEngineHttpRequest request;
    request.setUrl(url);
    request.setMethod(post ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
    request.setHeader(QByteArrayLiteral("Content-Type"), kContentType);
    if (post)
        request.setPostData(body);
    m_pPage->load(request);
}

void CPageController::OnLoadingChanged(const QWebEngineLoadingInfo& info)
{
    const std::uint64_t generation = m_nActiveGeneration;
    if (generation == 0)
        return;
    // The stop that StartNavigation made reports the earlier page's end only after load() has
    // begun the new one, but always before the new one's start.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_bStartSeen = true;
        return;
    }
    if (!m_bStartSeen)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (!m_strVerbatimAddress.isEmpty())
            StartVerbatimGet();
        else
            Complete(generation, ResultOk);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        Complete(generation, ResultLoadFailed);
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An HTTP error status still brought a page, which is the site's answer; anything else
        // (no connection, no host, a certificate error, an aborted load: 204, a download) brought
        // none.
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && !info.isErrorPage()) {
            Complete(generation, ResultOk, { info.errorCode(), false, QString() });
        } else {
            const bool noAnswer = info.errorDomain() == QWebEngineLoadingInfo::ConnectionErrorDomain
                || info.errorDomain() == QWebEngineLoadingInfo::CertificateErrorDomain
                || info.errorDomain() == QWebEngineLoadingInfo::DnsErrorDomain || IsRefusedBeforeSending(info);
            Complete(generation, ResultLoadFailed, { 0, noAnswer, info.errorString() });
        }
        return;
    }
}

void CPageController::StartVerbatimGet()
{
    const QString address = m_strVerbatimAddress;
    m_strVerbatimAddress.clear();
    m_bStartSeen = false;
    m_pInterceptor->ArmForNextNavigation(true);
    m_pPage->runJavaScript(QStringLiteral("window.location.href = ") + ScriptLiteral(address) + QLatin1Char(';'),
        QWebEngineScript::ApplicationWorld);
}

void CPageController::OnRendererGone()
{
    m_bReplacePage = true;
    const std::uint64_t generation = m_nActiveGeneration;
    if (generation != 0)
        Complete(generation, ResultRendererGone);
    // A body text asked of the dead page would never come.
    std::shared_ptr<Answer> answer;
    {
        std::scoped_lock guard(m_mutex);
        answer = m_pPendingAnswer;
    }
    if (answer)
        answer->done.Set();
}

void CPageController::Complete(std::uint64_t generation, std::int32_t result, const Navigation& navigation)
{
    if (generation == m_nActiveGeneration)
        m_nActiveGeneration = 0;
    std::scoped_lock guard(m_mutex);
    if (generation != m_nGeneration || m_bResultKnown)
        return;
    m_nResult = result;
    m_navigation = navigation;
    m_bResultKnown = true;
    if (m_bWaitComplete)
        m_hComplete.Set();
}

QString CPageController::GetBodyHtml()
{
    auto answer = std::make_shared<Answer>();
    {
        std::scoped_lock guard(m_mutex);
        if (m_bShutdown || HeldResultLocked() != ResultOk)
            return {};
        m_pPendingAnswer = answer;
    }
    if (OnThreadOf(this)) {
        // Only for callers on the user-interface thread (tests): the answer needs its event loop.
        RequestBody(answer);
        while (!answer->done.Wait(0) && !answer->done.IsCancelled())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    } else {
        QMetaObject::invokeMethod(
            this, [this, answer] { RequestBody(answer); }, Qt::QueuedConnection);
        const int remaining = RemainingMs();
        if ((remaining == 0 || !answer->done.Wait(remaining)) && !answer->done.IsSet() && !answer->done.IsCancelled()) {
            TimeOut();
            std::scoped_lock guard(answer->mutex);
            answer->text.clear();
            answer->timedOut = true;
        }
    }
    {
        std::scoped_lock guard(m_mutex);
        if (m_pPendingAnswer == answer)
            m_pPendingAnswer.reset();
    }
    std::scoped_lock guard(answer->mutex);
    return answer->timedOut ? QString() : answer->text;
}

void CPageController::RequestBody(const std::shared_ptr<Answer>& answer)
{
    // In the page's own world: a page's scripts cannot stand in for the document there.
    m_pPage->runJavaScript(QStringLiteral("document.body ? document.body.outerHTML : \"\""),
        QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
            {
                std::scoped_lock guard(answer->mutex);
                answer->text = value.toString();
            }
            answer->done.Set();
        });
}

void CPageController::StopAndRelease()
{
    std::shared_ptr<Answer> answer;
    {
        std::scoped_lock guard(m_mutex);
        m_nStoppedGeneration = m_nGeneration;
        answer = m_pPendingAnswer;
        if (m_bInSite && m_eSiteState == SiteRunning)
            m_eSiteState = SiteStopped;
        if (m_bInSite)
            m_bReplacePage = true;
    }
    StopPage();
    {
        std::scoped_lock guard(m_mutex);
        if (!m_bResultKnown) {
            m_nResult = ResultStopped;
            m_bResultKnown = true;
        }
        // Whether or not anyone waits: the next NavigateAndWait resets it.
        m_hComplete.Set();
    }
    if (answer)
        answer->done.Set();
}

void CPageController::StopPage()
{
    m_nActiveGeneration = 0;
    m_strVerbatimAddress.clear();
    if (m_pPage != nullptr)
        m_pPage->triggerAction(QWebEnginePage::Stop);
}

void CPageController::SetInputEnabled(bool enabled)
{
    if (OnThreadOf(this))
        ApplyInputEnabled(enabled);
    else
        QMetaObject::invokeMethod(
            this, [this, enabled] { ApplyInputEnabled(enabled); }, Qt::QueuedConnection);
}

void CPageController::ApplyInputEnabled(bool enabled)
{
    if (m_bInputEnabled == enabled)
        return;
    m_bInputEnabled = enabled;
    emit InputEnabledChanged(enabled);
}

void CPageController::Shutdown()
{
    std::shared_ptr<Answer> answer;
    {
        std::scoped_lock guard(m_mutex);
        m_bShutdown = true;
        answer = m_pPendingAnswer;
    }
    m_hComplete.Cancel();
    if (answer)
        answer->done.Cancel();
}

QByteArray CPageController::EncodePostData(const QString& text)
{
    // The locale's character set as the C library names it. The plain C locale says ASCII, whose
    // converter turns every other character into a control byte; Latin-1 is its 8-bit superset
    // and, like any unknown set, makes unmappable characters "?".
    const QByteArray codeset(nl_langinfo(CODESET));
    const bool ascii = codeset == "ANSI_X3.4-1968" || codeset.compare("US-ASCII", Qt::CaseInsensitive) == 0
        || codeset.compare("ASCII", Qt::CaseInsensitive) == 0;
    QStringEncoder encoder(ascii ? "ISO-8859-1" : codeset.constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Latin1);
    QByteArray bytes = encoder.encode(text);
    return bytes;
}
