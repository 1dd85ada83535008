#include "storage/BoundedDownload.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsWebScheme(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Where a redirect of `reply` points, relative to its address; invalid when it points nowhere. Read
// from the Location header as well, for an answer whose headers have only just come.
QUrl RedirectTarget(const QNetworkReply& reply)
{
    QUrl target = reply.attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (!target.isValid() && reply.hasRawHeader("Location"))
        target = QUrl::fromEncoded(reply.rawHeader("Location"));
    return target.isValid() ? reply.url().resolved(target) : QUrl();
}

} // namespace

CBoundedDownload::CBoundedDownload(const Limits& limits, QObject* parent)
    : QObject(parent)
    , m_limits(limits)
{
}

CBoundedDownload::~CBoundedDownload()
{
    DropReply();
}

void CBoundedDownload::Start(const QString& source)
{
    Q_ASSERT(m_state == Idle);
    m_state = Running;
    m_strSource = source.trimmed();

    // The scheme is read from the text itself, so that a malformed web address is still known
    // as one. A Windows drive letter ("c:/lists/sites.txt") looks like a scheme of one letter.
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = schemePattern.match(m_strSource);
    const QString scheme = match.hasMatch() ? match.captured(1).toLower() : QString();
    const QUrl url(m_strSource, QUrl::StrictMode);
    if (m_strSource.isEmpty()) {
        FinishLater(NoSource);
    } else if (scheme.size() <= 1) {
        StartFile(m_strSource);
    } else if (scheme == QLatin1String("file")) {
        StartFile(url.toLocalFile());
    } else if (IsWebScheme(scheme)) {
        if (!url.isValid() || url.host().isEmpty())
            FinishLater(BadWebAddress);
        else
            Request(url);
    } else {
        FinishLater(UnknownScheme);
    }
}

void CBoundedDownload::StartFile(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        FinishLater(IsFolder);
        return;
    }
    // Opened without waiting (a pipe would wait for a writer), then only a regular file is read:
    // a pipe or a device could block the read for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FinishLater(FileError, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        FinishLater(NotAFile);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        FinishLater(FileError, file.errorString());
    } else if (m_reading != WholeBody) {
        m_data = file.read(m_reading == FirstBytes ? m_limits.maxBytes : 0);
        FinishLater(file.error() != QFileDevice::NoError ? FileError : NoFailure, file.errorString());
    } else if (file.size() > m_limits.maxBytes) {
        FinishLater(TooLarge);
    } else {
        // Read one byte past the cap: a file that grew since its size was asked is still caught.
        m_data = file.read(m_limits.maxBytes + 1);
        if (file.error() != QFileDevice::NoError)
            FinishLater(FileError, file.errorString());
        else if (m_data.size() > m_limits.maxBytes)
            FinishLater(TooLarge);
        else
            FinishLater(NoFailure);
    }
}

void CBoundedDownload::FinishLater(Failure failure, const QString& detail)
{
    // The result always arrives after Start has returned, as it does for a download, so callers
    // connect once and handle every outcome in one place.
    QTimer::singleShot(0, this, [this, failure, detail] {
        if (m_state != Running)
            return;
        if (failure != NoFailure) {
            Finish(Failed, failure, detail);
            return;
        }
        emit Progress(m_data.size(), m_data.size());
        Finish(Succeeded);
    });
}

void CBoundedDownload::Request(const QUrl& url)
{
    if (!m_pNetwork) {
        m_pNetwork = new QNetworkAccessManager(this);
        // Precise: a coarse timer may fire up to 5 % early, and the messages name the limits.
        m_pIdle = new QTimer(this);
        m_pIdle->setTimerType(Qt::PreciseTimer);
        m_pIdle->setSingleShot(true);
        connect(m_pIdle, &QTimer::timeout, this, [this] { StopReply(TimedOut); });
        // Started with the first request and kept across redirects: the deadline is the whole
        // download's.
        m_pDeadline = new QTimer(this);
        m_pDeadline->setTimerType(Qt::PreciseTimer);
        m_pDeadline->setSingleShot(true);
        connect(m_pDeadline, &QTimer::timeout, this, [this] { StopReply(DeadlinePassed); });
        m_pDeadline->start(m_limits.deadline);
    }
    m_url = url;
    m_bHeadersKept = false;
    m_responseHeaders.clear();
    QNetworkRequest request(url);
    // Redirects are followed here, one by one, so that each new address is checked first.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [name, value] : m_requestHeaders)
        request.setRawHeader(name, value);
    m_pReply = m_method == Head ? m_pNetwork->head(request) : m_pNetwork->get(request);
    m_pIdle->start(m_limits.idleTimeout);

    connect(m_pReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_pIdle->start(m_limits.idleTimeout);
        if (m_reading == WholeBody && (received > m_limits.maxBytes || total > m_limits.maxBytes)) {
            Finish(Failed, TooLarge);
            return;
        }
        emit Progress(received, total > 0 ? total : -1);
    });
    if (m_reading != WholeBody) {
        connect(m_pReply, &QNetworkReply::metaDataChanged, this, &CBoundedDownload::OnHeaders);
        connect(m_pReply, &QNetworkReply::readyRead, this, &CBoundedDownload::OnBodyData);
    }
    connect(m_pReply, &QNetworkReply::finished, this, [this] {
        m_pIdle->stop();
        OnReplyFinished();
    });
}

void CBoundedDownload::SetRequestHeader(const QByteArray& name, const QByteArray& value)
{
    m_requestHeaders.append({ name, value });
}

QByteArray CBoundedDownload::GetResponseHeader(const QByteArray& name) const
{
    QByteArray value;
    for (const auto& [key, text] : m_responseHeaders) {
        if (key.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        value = value.isNull() ? text : value + ", " + text;
    }
    return value;
}

void CBoundedDownload::KeepAnswer(const QNetworkReply& reply)
{
    m_nHttpStatus = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_strHttpReason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    m_responseHeaders = reply.rawHeaderPairs();
}

void CBoundedDownload::OnHeaders()
{
    // A reply that has already failed (an error status whose end came with its headers) ends on
    // its own, and aborting it now would fail it twice.
    if (m_state != Running || !m_pReply || m_bHeadersKept || m_pReply->error() != QNetworkReply::NoError
        || !m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    QNetworkReply* reply = m_pReply;
    m_bHeadersKept = true;
    KeepAnswer(*reply);
    const QUrl redirect = RedirectTarget(*reply);
    if (m_nHttpStatus >= 300 && m_nHttpStatus < 400 && redirect.isValid()) {
        // Its body is of no interest: the next request goes out at once.
        DropReply();
        FollowRedirect(redirect);
    } else if (m_nHttpStatus >= 400) {
        Finish(Failed, NetworkError, QStringLiteral("%1 %2").arg(m_nHttpStatus).arg(m_strHttpReason).trimmed());
    } else if (m_reading == HeadersOnly) {
        Finish(Succeeded);
    }
}

void CBoundedDownload::OnBodyData()
{
    OnHeaders();
    if (m_state != Running || !m_pReply || m_reading != FirstBytes)
        return;
    m_data += m_pReply->read(m_limits.maxBytes - m_data.size());
    if (m_data.size() >= m_limits.maxBytes)
        Finish(Succeeded);
}

void CBoundedDownload::FollowRedirect(const QUrl& target)
{
    if (m_nRedirects >= m_limits.maxRedirects) {
        Finish(Failed, m_limits.maxRedirects == 0 ? Redirected : TooManyRedirects, target.toString());
    } else if (!IsWebScheme(target.scheme().toLower())) {
        Finish(Failed, RedirectScheme, target.toString());
    } else {
        ++m_nRedirects;
        Request(target);
    }
}

void CBoundedDownload::StopReply(Failure cause)
{
    m_stopCause = cause;
    if (m_pReply)
        m_pReply->abort();
}

void CBoundedDownload::OnReplyFinished()
{
    if (m_state != Running || !m_pReply)
        return;
    QNetworkReply* reply = m_pReply;
    reply->deleteLater();
    m_pReply = nullptr;

    KeepAnswer(*reply);
    if (m_stopCause != NoFailure) {
        Finish(Failed, m_stopCause);
        return;
    }
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (reply->error() == QNetworkReply::NoError && m_nHttpStatus >= 300 && m_nHttpStatus < 400 && redirect.isValid()) {
        FollowRedirect(reply->url().resolved(redirect));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Finish(Failed, NetworkError, reply->errorString());
        return;
    }
    if (m_reading == FirstBytes) {
        m_data += reply->read(m_limits.maxBytes - m_data.size());
    } else if (m_reading == WholeBody) {
        m_data = reply->readAll();
        if (m_data.size() > m_limits.maxBytes) {
            Finish(Failed, TooLarge);
            return;
        }
    }
    Finish(Succeeded);
}

void CBoundedDownload::Abort()
{
    if (m_state != Running)
        return;
    Finish(Aborted);
}

bool CBoundedDownload::WaitForFinished()
{
    if (m_state == Running) {
        QEventLoop loop;
        connect(this, &CBoundedDownload::Finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_state == Succeeded;
}

void CBoundedDownload::Finish(State state, Failure failure, const QString& detail)
{
    if (m_state != Running)
        return;
    m_state = state;
    m_failure = failure;
    m_strDetail = detail;
    if (state != Succeeded)
        m_data.clear();
    if (m_pIdle) {
        m_pIdle->stop();
        m_pDeadline->stop();
    }
    DropReply();
    emit Finished();
}

void CBoundedDownload::DropReply()
{
    if (!m_pReply)
        return;
    // Aborting emits finished; this object has already decided, so it must not hear it. An answer
    // with an error status is failed by Qt itself, maybe after this abort, and Qt warns when a reply
    // fails twice; deleting it stops it all the same.
    m_pReply->disconnect(this);
    if (m_pReply->error() == QNetworkReply::NoError
        && m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400)
        m_pReply->abort();
    m_pReply->deleteLater();
    m_pReply = nullptr;
}
