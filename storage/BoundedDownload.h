#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QTimer;

// Reads one document from a local file or an http(s) address within limits, so that a wrong
// address can neither fill the memory nor hang the program: at most `maxBytes`, at most
// `maxRedirects` redirects (each to an http or https address), a failure once the server sends
// nothing for the idle time-out, and one once the whole download (redirects included) has taken
// longer than its deadline, however steadily the data trickles in. Started once; ends with exactly one Finished signal,
// also when aborted, and never before Start has returned. Lives on the thread that turns its event loop.
//
// The failure comes as a cause and its detail, so that each user words it for its own readers.
//
// By default a GET reads the whole document, and one larger than maxBytes is a failure. A check of
// a link asks less: SetMethod(Head) and SetReading(HeadersOnly) end with success as soon as the
// final answer's headers have come (a redirect is followed first), however large or endless its
// body; SetReading(FirstBytes) keeps at most the body's first maxBytes and then ends with success
// (the size and type of an image are in its first bytes). In both, an answer of 400 or more ends
// as a NetworkError at its headers (detail: its status and reason), and GetResponseHeader tells the
// headers of the last answer whatever the mode.
class CBoundedDownload : public QObject {
    Q_OBJECT

public:
    // How long a whole download may take.
    static constexpr std::chrono::milliseconds kDeadline { 120000 };

    enum State { Idle, Running, Succeeded, Failed, Aborted };

    enum Failure {
        NoFailure,
        NoSource, // the source is empty
        BadWebAddress, // an http(s) address without a host, or one that does not parse
        UnknownScheme, // neither a file nor an http or https address
        IsFolder, // the file is a folder
        NotAFile, // the path names a pipe, a device or a socket, which may never end or never answer
        FileError, // the file cannot be read; detail: the system's reason
        TooLarge, // more than maxBytes (announced or received)
        TimedOut, // nothing arrived for the idle time-out
        DeadlinePassed, // the download took longer than the deadline
        Redirected, // the server sends it on and no redirect may be followed; detail: the new address
        TooManyRedirects, // one redirect more than maxRedirects; detail: the new address
        RedirectScheme, // a redirect to neither http nor https; detail: the new address
        NetworkError, // the download failed; detail: the network's reason (see GetHttpStatus)
    };

    enum Method { Get, Head };

    // What is read of the final answer's body.
    enum Reading {
        WholeBody, // all of it; more than maxBytes is TooLarge
        HeadersOnly, // none: success once the headers have come
        FirstBytes, // at most maxBytes; success once they have come or the body ended
    };

    struct Limits {
        qint64 maxBytes = 0;
        int maxRedirects = 0;
        std::chrono::milliseconds idleTimeout { 30000 };
        std::chrono::milliseconds deadline { kDeadline };
    };

    explicit CBoundedDownload(const Limits& limits, QObject* parent = nullptr);
    ~CBoundedDownload() override;

    // Before Start (tests shorten it).
    void SetIdleTimeout(std::chrono::milliseconds timeout) { m_limits.idleTimeout = timeout; }
    void SetDeadline(std::chrono::milliseconds deadline) { m_limits.deadline = deadline; }
    const Limits& GetLimits() const { return m_limits; }
    // Before Start; a file is read alike whatever the method. The method is kept across redirects.
    void SetMethod(Method method) { m_method = method; }
    void SetReading(Reading reading) { m_reading = reading; }
    // Before Start: a header sent with every request, redirects included ("Range", "bytes=0-0").
    void SetRequestHeader(const QByteArray& name, const QByteArray& value);

    // A path or file: URL reads the file; an http: or https: URL downloads it. Returns at once.
    void Start(const QString& source);
    // Stops at once; Finished (state Aborted) is emitted before it returns. Nothing read is kept.
    void Abort();
    // Turns a local event loop until Finished (for command-line use); true when it succeeded.
    bool WaitForFinished();

    State GetState() const { return m_state; }
    // Empty unless the state is Succeeded.
    const QByteArray& GetData() const { return m_data; }
    // The source as given, without white space at its ends.
    const QString& GetSource() const { return m_strSource; }
    // The address of the last request made (after redirects); empty for a file.
    const QUrl& GetUrl() const { return m_url; }

    Failure GetFailure() const { return m_failure; }
    const QString& GetFailureDetail() const { return m_strDetail; }
    // The status and reason phrase of the last answer (0 and empty when none came).
    int GetHttpStatus() const { return m_nHttpStatus; }
    const QString& GetHttpReason() const { return m_strHttpReason; }
    // A header of the last answer (case-insensitive name; several of one name joined by ", "); a
    // null array when it had none or no answer came.
    QByteArray GetResponseHeader(const QByteArray& name) const;

signals:
    // `total` is -1 while the size is unknown.
    void Progress(qint64 received, qint64 total);
    void Finished();

private:
    void StartFile(const QString& path);
    // Ends with `failure` once control is back in the event loop.
    void FinishLater(Failure failure, const QString& detail = {});
    void Request(const QUrl& url);
    // A timer ran out: the reply is aborted, and its end reports `cause`.
    void StopReply(Failure cause);
    void OnReplyFinished();
    // HeadersOnly and FirstBytes: the answer's headers have come, or its body has data.
    void OnHeaders();
    void OnBodyData();
    // Keeps the status, reason and headers of the answer.
    void KeepAnswer(const QNetworkReply& reply);
    // The answer sends the download on to `target`: followed if the limits allow.
    void FollowRedirect(const QUrl& target);
    void Finish(State state, Failure failure = NoFailure, const QString& detail = {});
    void DropReply();

    Limits m_limits;
    QNetworkAccessManager* m_pNetwork = nullptr;
    QTimer* m_pIdle = nullptr;
    QTimer* m_pDeadline = nullptr;
    QPointer<QNetworkReply> m_pReply;
    State m_state = Idle;
    QString m_strSource;
    QUrl m_url;
    QByteArray m_data;
    Failure m_failure = NoFailure;
    QString m_strDetail;
    int m_nHttpStatus = 0;
    QString m_strHttpReason;
    int m_nRedirects = 0;
    Failure m_stopCause = NoFailure; // TimedOut or DeadlinePassed once a timer has stopped the reply
    Method m_method = Get;
    Reading m_reading = WholeBody;
    QList<QNetworkReply::RawHeaderPair> m_requestHeaders;
    QList<QNetworkReply::RawHeaderPair> m_responseHeaders;
    bool m_bHeadersKept = false; // of the request in flight
};
