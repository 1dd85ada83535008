#include "storage/ServerListFetch.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

CServerListFetch::CServerListFetch(QObject* parent)
    : QObject(parent)
{
}

CServerListFetch::~CServerListFetch()
{
    if (m_pReply) {
        m_pReply->disconnect(this);
        m_pReply->abort();
    }
}

void CServerListFetch::Start(const QString& source)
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
        FinishLater(tr("No server list was given."));
    } else if (scheme.size() <= 1) {
        StartFile(m_strSource);
    } else if (scheme == QLatin1String("file")) {
        StartFile(url.toLocalFile());
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (!url.isValid() || url.host().isEmpty())
            FinishLater(tr("\"%1\" is not a valid web address.").arg(m_strSource));
        else
            StartDownload(url);
    } else {
        FinishLater(tr("\"%1\" is neither a file nor an http or https address.").arg(m_strSource));
    }
}

void CServerListFetch::StartFile(const QString& path)
{
    QFile file(path);
    const QFileInfo info(path);
    QString error;
    if (info.isDir()) {
        error = tr("Could not read \"%1\": it is a folder.").arg(m_strSource);
    } else if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Could not read \"%1\": %2.").arg(m_strSource, file.errorString());
    } else if (file.size() > kMaxBytes) {
        error = tr("\"%1\" is too large to be a server list.").arg(m_strSource);
    } else {
        m_data = file.read(kMaxBytes + 1);
        if (file.error() != QFileDevice::NoError)
            error = tr("Could not read \"%1\": %2.").arg(m_strSource, file.errorString());
    }
    if (!error.isEmpty())
        m_data.clear();
    FinishLater(error);
}

void CServerListFetch::FinishLater(const QString& error)
{
    // The result always arrives after Start has returned, as it does for a download, so callers
    // connect once and handle every outcome in one place.
    QTimer::singleShot(0, this, [this, error] {
        if (m_state != Running)
            return;
        if (!error.isEmpty()) {
            Finish(Failed, error);
            return;
        }
        emit Progress(m_data.size(), m_data.size());
        Finish(Succeeded);
    });
}

void CServerListFetch::StartDownload(const QUrl& url)
{
    m_pNetwork = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_pReply = m_pNetwork->get(request);

    auto* idle = new QTimer(this);
    idle->setSingleShot(true);
    idle->setInterval(m_nTimeoutSeconds * 1000);
    connect(idle, &QTimer::timeout, this, [this] {
        m_bTimedOut = true;
        if (m_pReply)
            m_pReply->abort();
    });
    idle->start();

    connect(m_pReply, &QNetworkReply::downloadProgress, this, [this, idle](qint64 received, qint64 total) {
        idle->start();
        if (received > kMaxBytes || total > kMaxBytes) {
            Finish(Failed, tr("\"%1\" is too large to be a server list.").arg(m_strSource));
            return;
        }
        emit Progress(received, total > 0 ? total : -1);
    });
    connect(m_pReply, &QNetworkReply::finished, this, [this, idle] {
        idle->stop();
        OnReplyFinished();
    });
}

void CServerListFetch::OnReplyFinished()
{
    if (m_state != Running || !m_pReply)
        return;
    QNetworkReply* reply = m_pReply;
    reply->deleteLater();
    m_pReply = nullptr;

    if (m_bTimedOut) {
        Finish(Failed, tr("Could not download \"%1\": the server did not answer within %2 seconds.")
                           .arg(m_strSource)
                           .arg(m_nTimeoutSeconds));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (reply->error() == QNetworkReply::NoError && status >= 300 && status < 400 && redirect.isValid()) {
        Finish(Failed, tr("Could not download \"%1\": the server sends it on to \"%2\"; give that address instead.")
                           .arg(m_strSource, reply->url().resolved(redirect).toString()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Finish(Failed, tr("Could not download \"%1\": %2.").arg(m_strSource, reply->errorString()));
        return;
    }
    m_data = reply->readAll();
    if (m_data.size() > kMaxBytes) {
        m_data.clear();
        Finish(Failed, tr("\"%1\" is too large to be a server list.").arg(m_strSource));
        return;
    }
    Finish(Succeeded);
}

void CServerListFetch::Abort()
{
    if (m_state != Running)
        return;
    Finish(Aborted);
}

void CServerListFetch::Finish(State state, const QString& error)
{
    if (m_state != Running)
        return;
    m_state = state;
    m_strError = error;
    if (state != Succeeded)
        m_data.clear();
    if (m_pReply) {
        // Aborting emits finished; this object has already decided, so it must not hear it.
        m_pReply->disconnect(this);
        m_pReply->abort();
        m_pReply->deleteLater();
        m_pReply = nullptr;
    }
    emit Finished();
}
