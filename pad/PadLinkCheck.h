#pragma once

#include "pad/PadFile.h"
#include "pad/PadFinding.h"
#include "pad/PadLinkAnswer.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <vector>

class CBoundedDownload;
class QTimer;

// Opens the links a PAD file gives, as the download sites will: the download addresses, the icon,
// the screenshot, the program's information page and the company's web site (an empty field is
// skipped). Only those addresses are contacted, and politely: at most kMaxAtOnce links at once and
// one at a time per host, each within its time limit and all within the total's.
//
// A download or a page is asked with HEAD, or when the server refuses HEAD (405, 501) with a GET
// of its first byte ("Range: bytes=0-0"); nothing of the file is read. The icon and the screenshot
// are fetched with a GET of at most kMaxImageBytes, which hold the size and kind of an image. An
// ftp address is noted and not opened; an address that is neither http, https nor ftp is left to
// the field check. A link that does not answer is only ever a warning that --strict leaves a
// warning; CPadLinkAnswer words what each answer means.
//
// The sizes in File_Info are compared with the file's real length when the server tells it
// (Content-Length, or the total of Content-Range), else with File_Size_Bytes: File_Size_K must be
// within 1 of bytes / 1024, File_Size_MB within 0.01 of bytes / 1 048 576.
//
// Each Start ends with exactly one Finished signal, also when aborted, and never before Start has
// returned; a finished check may be started again. Lives on the thread that turns its event loop:
//
//   CPadLinkCheck links;                               // blocking, on the command line
//   links.Start(pad);
//   links.WaitForFinished();
//   for (const CPadFinding& f : links.GetFindings()) print(CPadCheck::FindingLine(f));
class CPadLinkCheck : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxAtOnce = 4;
    static constexpr std::chrono::milliseconds kLinkTimeout { 10000 };
    static constexpr std::chrono::milliseconds kTotalTimeout { 30000 };
    // Enough for the header of any image, and for a whole icon.
    static constexpr qint64 kMaxImageBytes = 64 * 1024;

    explicit CPadLinkCheck(QObject* parent = nullptr);
    ~CPadLinkCheck() override;

    // Before Start (tests shorten them): how long one link may take (both of its requests), and
    // how long all of them may.
    void SetLinkTimeout(std::chrono::milliseconds timeout) { m_linkTimeout = timeout; }
    void SetTotalTimeout(std::chrono::milliseconds timeout) { m_totalTimeout = timeout; }

    // Opens the links of `pad` (its values are copied). Returns at once.
    void Start(const CPadFile& pad);
    // Stops every request at once; Finished is emitted before it returns, with no findings.
    // Nothing when idle.
    void Abort();
    // Turns a local event loop until Finished; false when the check was aborted.
    bool WaitForFinished();

    bool IsRunning() const { return m_bRunning; }
    bool IsAborted() const { return m_bAborted; }
    // Errors first, then warnings, each in the order of the links above (not in the order they
    // answered), the sizes after the primary download's; empty while running and after an abort.
    const std::vector<CPadFinding>& GetFindings() const { return m_findings; }

signals:
    void Finished();

private:
    enum EState { waiting, asking, done };

    struct SLink {
        QString field; // the path of the field that gives it
        CPadLinkAnswer::ELink kind = CPadLinkAnswer::page;
        QString address; // as the PAD gives it
        QString host;
        EState state = waiting;
        bool bRangeAsked = false; // HEAD was refused; the GET of one byte is out
        CBoundedDownload* pDownload = nullptr;
        QElapsedTimer clock; // since its first request
        std::vector<CPadFinding> findings;
    };

    // Starts the waiting links that the limits allow.
    void StartWaiting();
    void Ask(SLink& link);
    void OnAnswered(SLink& link);
    // Every link is done, the total time ran out or the check was aborted: the findings in their
    // order (none when aborted); Finished.
    void Finish();
    // The total time ran out: what is still open is told as not answered.
    void OnTotalTimeout();
    // Stops the link's request, if one is out, without hearing its end.
    void DropDownload(SLink& link);

    std::chrono::milliseconds m_linkTimeout { kLinkTimeout };
    std::chrono::milliseconds m_totalTimeout { kTotalTimeout };
    QTimer* m_pTotal = nullptr;
    std::vector<SLink> m_links;
    QSet<QString> m_busyHosts;
    int m_nAsking = 0;
    CPadFile m_pad; // for the sizes in File_Info
    qint64 m_nRealLength = -1; // of the primary download, as the server gave it; -1: not given
    std::vector<CPadFinding> m_findings;
    bool m_bRunning = false;
    bool m_bAborted = false;
    quint64 m_nStarts = 0; // a queued end belongs to the Start it was queued by
};
