#pragma once

#include "console/JsonLine.h"
#include "submission/SiteOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

class CSession;
struct CPadFinding;

// `--json`: what a headless pass does, as JSON Lines on standard output, one object per event with
// "event" first (doc/quellix-events.schema.json). Every site that starts ends exactly once by
// site-ended (one still in progress when the pass is cut short, as stopped), a site passed over by
// site-skipped; pass-ended is the last line, also for a pass refused before it started.
class CJsonEvents : public QObject {
    Q_OBJECT

public:
    // Follows `session` from now on.
    explicit CJsonEvents(CSession& session);

    // A finding of the PAD check before the pass.
    void PadFinding(const CPadFinding& finding);
    // The last line: how the pass ended (and why it was refused), its totals, its files and the
    // program's exit code.
    void PassEnded(int exitCode, const QString& refusal, const QStringList& notSaved);

    // The objects the other commands print.
    static CJsonLine PadFindingLine(const CPadFinding& finding);
    // "pad-verdict": the counts of errors and warnings and the verdict's sentence.
    static CJsonLine PadVerdictLine(const std::vector<CPadFinding>& findings);

    // Writes `line` and a line end on standard output at once.
    static void Print(const CJsonLine& line);

private:
    CJsonLine Counts() const;
    // site-ended, or site-skipped for a site passed over, with the counts so far.
    void SiteEnded(const CSiteResult& site);

    CSession& m_session;
    QString m_strOutcome; // the session's end, empty until then
    bool m_bStarted = false;
    std::map<std::int32_t, CSiteResult> m_open; // sites started and not ended, by position
    QString m_strReport;
    QString m_strHistory;
    int m_nSites = 0;
    int m_nDone = 0;
    int m_nAccepted = 0;
    int m_nFailed = 0;
    int m_nSkipped = 0;
    int m_nStopped = 0;
};
