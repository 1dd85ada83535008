#pragma once

#include "storage/BoundedDownload.h"

#include <QString>

// Reads a server list from a local file or an http(s) address, and nothing else: the address the
// user gave is the only one contacted (redirects are reported, not followed). Started once; ends
// with exactly one Finished signal, also when aborted. Lives on the user-interface thread.
class CServerListFetch : public CBoundedDownload {
    Q_OBJECT

public:
    // A server list is a few kilobytes; anything far larger is not one.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    explicit CServerListFetch(QObject* parent = nullptr);

    // Seconds without any data from the server after which a download fails.
    void SetTimeout(int seconds) { SetIdleTimeout(std::chrono::seconds(seconds)); }
    int GetTimeout() const;

    // Why the fetch failed, for the user: names the source and the cause.
    QString GetErrorText() const;
};
