#pragma once

#include "pad/PadFile.h"
#include "pad/PadFinding.h"
#include "storage/BoundedDownload.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <chrono>
#include <vector>

// Fetches a PAD file from its address and checks it (CPadChecker): before a pass, on the user's
// demand and for "Fill from PAD". A fetch that fails is one error finding, so every outcome is a
// list of findings. Each Start ends with exactly one Finished signal, also when aborted, and never
// before Start has returned; a finished check may be started again. Lives on the thread that
// turns its event loop:
//
//   CPadCheck check;                                   // blocking, on the command line
//   check.Start(settings.padURL, category, QDate::currentDate());
//   check.WaitForFinished();
//   for (const CPadFinding& f : check.GetFindings()) print(CPadCheck::FindingLine(f));
//   print(check.GetVerdict());
//
// or connect Finished and return to the event loop (dialogs).
class CPadLinkCheck;

class CPadCheck : public QObject {
    Q_OBJECT

public:
    // A PAD file is some kilobytes; sites refuse far less than this already.
    static constexpr qint64 kMaxBytes = 2'000'000;
    // Hosting moves files around; a longer chain is a loop or a trap.
    static constexpr int kMaxRedirects = 5;

    explicit CPadCheck(QObject* parent = nullptr);
    ~CPadCheck() override;

    // Before Start: how long the server may send nothing (30 seconds; tests shorten it).
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    // Before Start: how long the whole download may take (120 seconds; tests shorten it).
    void SetDeadline(std::chrono::milliseconds deadline);

    // Whether the check opens the links the PAD gives (CPadLinkCheck) once its fields are checked.
    enum class ELinks {
        none, // never, and the window's box offers no choice ("Fill from PAD")
        offline, // not this time (--offline, or the box's checkbox)
        online,
    };
    // Before Start; SetLinks(offline) while the links are being opened stops them and ends the
    // check with the other findings.
    void SetLinks(ELinks links);
    ELinks GetLinks() const { return m_links; }
    // Before Start (tests shorten them): how long one link, and all of them, may take.
    void SetLinkTimeouts(std::chrono::milliseconds link, std::chrono::milliseconds total);
    // Before Start: every warning that the format's rules make (CPadFinding::strictError) is an
    // error (--strict, the setting "Treat the format's rules as errors").
    void SetStrict(bool strict) { m_bStrict = strict; }
    // Before Start, for the check before a pass and on demand: --strict and --offline (or their
    // settings).
    void SetRules(bool strict, bool offline)
    {
        SetStrict(strict);
        SetLinks(offline ? ELinks::offline : ELinks::online);
    }

    // Fetches `padUrl` (an http or https address, a file: URL or a local path) and checks it as a
    // pass would send it with `submittedCategory` (empty: not compared) on `today` (invalid: the
    // release date is not compared). Application_XML_File_URL is compared with `padUrl` only
    // when that is a web address: a local copy is checked for itself.
    void Start(const QString& padUrl, const QString& submittedCategory, QDate today);
    // Stops at once; Finished is emitted before it returns, with no findings. Nothing when idle.
    void Abort();
    // Turns a local event loop until Finished; false when the check was aborted.
    bool WaitForFinished();

    bool IsRunning() const { return m_bRunning; }
    bool IsAborted() const { return m_bAborted; }

    // Errors first, then warnings; empty while running and after an abort.
    const std::vector<CPadFinding>& GetFindings() const { return m_findings; }
    bool HasErrors() const;
    // "PAD check: 2 errors, 1 warning."
    QString GetVerdict() const { return Verdict(m_findings); }
    // True when the bytes were fetched and read as a PAD file (root XML_DIZ_INFO); otherwise the
    // first finding says why not.
    bool IsPadRead() const;
    // The file as read; without fields when it could not be fetched or read.
    const CPadFile& GetPad() const { return m_pad; }

    // "PAD check: no errors." / "PAD check: 1 error, 2 warnings." / "PAD check: no errors, 1 warning."
    static QString Verdict(const std::vector<CPadFinding>& findings);
    // One line per finding, as the console prints it and the log keeps it: "error: <field>:
    // <sentence> [<rule>]", or "warning: <sentence> [<rule>]" when the finding concerns the whole
    // file; control characters that the finding quotes are escaped (EscapeControls).
    static QString FindingLine(const CPadFinding& finding);
    // Every finding's line, each ended by a line break; empty without findings.
    QString GetFindingLines() const;
    // "Error" or "Warning", for lists.
    static QString SeverityName(CPadFinding::ESeverity severity);
    // A time limit as findings say it: "30 seconds", "1 second", "0.3 seconds".
    static QString Seconds(std::chrono::milliseconds duration);
    // Why `download` failed, as the end of "The PAD cannot be fetched: ...".
    static QString FetchFailureReason(const CBoundedDownload& download);

signals:
    void Finished();

private:
    void OnFetched();
    // The findings are complete: --strict applied, errors first; Finished.
    void Finish();
    // IsPadRead, also while the links are being opened.
    bool IsPadReadNow() const;

    CBoundedDownload* m_pDownload = nullptr;
    CPadLinkCheck* m_pLinkCheck = nullptr; // while the links are being opened
    ELinks m_links = ELinks::none;
    bool m_bStrict = false;
    std::chrono::milliseconds m_linkTimeout { 0 }; // 0: the link check's own
    std::chrono::milliseconds m_linksTimeout { 0 };
    std::chrono::milliseconds m_idleTimeout { 30000 };
    std::chrono::milliseconds m_deadline { CBoundedDownload::kDeadline };
    QString m_strSubmittedUrl;
    QString m_strCategory;
    QDate m_today;
    std::vector<CPadFinding> m_findings;
    CPadFile m_pad;
    bool m_bRunning = false;
    bool m_bAborted = false;
};
