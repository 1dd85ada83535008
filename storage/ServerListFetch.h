#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Reads a server list from a local file or an http(s) address, and nothing else: the address the
// user gave is the only one contacted (redirects are reported, not followed). Started once; ends
// with exactly one Finished signal, also when aborted. Lives on the user-interface thread.
class CServerListFetch : public QObject
{
    Q_OBJECT

public:
    enum State { Idle, Running, Succeeded, Failed, Aborted };

    // A server list is a few kilobytes; anything far larger is not one.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    explicit CServerListFetch(QObject* parent = nullptr);
    ~CServerListFetch() override;

    // Seconds without any data from the server after which a download fails.
    void SetTimeout(int seconds) { m_nTimeoutSeconds = seconds; }
    int GetTimeout() const { return m_nTimeoutSeconds; }

    // A path or file: URL reads the file; an http: or https: URL downloads it. Returns at once;
    // the result comes with Finished, never before Start has returned.
    void Start(const QString& source);
    // Stops at once; Finished follows with the state Aborted. Nothing read is kept.
    void Abort();

    State GetState() const { return m_state; }
    const QByteArray& GetData() const { return m_data; }
    // Why the fetch failed, for the user: names the source and the cause.
    const QString& GetErrorText() const { return m_strError; }
    // The source as the user gave it.
    const QString& GetSource() const { return m_strSource; }

signals:
    // `total` is -1 while the size is unknown.
    void Progress(qint64 received, qint64 total);
    void Finished();

private:
    void StartFile(const QString& path);
    // Ends with `error` (success when empty) once control is back in the event loop.
    void FinishLater(const QString& error);
    void StartDownload(const QUrl& url);
    void OnReplyFinished();
    void Finish(State state, const QString& error = {});

    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QNetworkReply> m_pReply;
    State m_state = Idle;
    QString m_strSource;
    QByteArray m_data;
    QString m_strError;
    int m_nTimeoutSeconds = 30;
    bool m_bTimedOut = false;
};
