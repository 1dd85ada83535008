#pragma once

#include "report/ReportPage.h"
#include "submission/IPassRecord.h"
#include "submission/PassInfo.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

struct CSiteResult;

// The record of one pass, kept in runs/<yyyy-MM-dd_HHmmss>/ of the data folder (see CRunHistory):
//
//   report.csv     one line per finished site, appended and handed to the system as the site ends,
//                  so a crash of the program loses nothing that was done
//   sites.csv      the script URL of every site the pass set out to do, in its order, written at
//                  the start (a retry sends the sites that never ended accepted, reached or not)
//   pages/NNN.html the page each site brought, as it was judged (UTF-8), made inert (KeptPage)
//   report.html    the pass at a glance, written by Finish
//
//   CRunRecord record(CDataDir::Get());
//   QString failure = record.Begin(pass);  // a CPassInfo: PAD URL, category, e-mail, start, sites
//   ... failure = record.Add(result);   // for every site as it ends
//   ... failure = record.Finish();      // when the pass ends, is stopped, or the program closes
//
// Failures never leave the record as exceptions, and never stop the pass. The first one (a folder
// that cannot be created, a full disk) turns the record off, and the call that met it returns its
// description, "Cannot keep the report of this pass: ..." (shown once, in a message box and the
// log). Every other call returns an empty text; before Begin and after a failure the calls do
// nothing. What was written before the failure stays on the disk.
//
// Calls may come from different threads (the slots add, the session finishes at close): a lock of
// the record's own takes them one at a time, across the writing of a page too.
class CRunRecord : public IPassRecord {
public:
    // Passes kept in runs/, the one beginning included.
    static constexpr int kKeptPasses = 50;

    explicit CRunRecord(QString dataDir);
    virtual ~CRunRecord();
    CRunRecord(const CRunRecord&) = delete;
    CRunRecord& operator=(const CRunRecord&) = delete;

    // Creates the pass folder (runs/ too), named after the local time of the pass's start, and
    // report.csv with its header, then deletes the oldest passes beyond kKeptPasses (a pass folder
    // that cannot be deleted is left; that is no failure). Starts over when called again: a new
    // folder, and a failure is reported again.
    [[nodiscard]] QString Begin(const CPassInfo& pass) override;
    // A site has ended: its line in report.csv, and its page when it brought one. A site added
    // again (paused and resumed) gets a second line; report.html shows its last result.
    [[nodiscard]] QString Add(const CSiteResult& result) override;
    // Writes report.html (again, when it exists), replacing the whole file at once.
    [[nodiscard]] QString Finish() override;

    // Begun, and no failure since.
    bool IsOn() const;
    // The pass folder; empty before Begin, and when Begin could not create it.
    QString Folder() const;
    // report.html once Finish has written it; empty before, and after a failure.
    QString ReportPath() const override;

    // For tests: called with each pass folder about to be deleted, before anything is done to it.
    // Empty: nothing is called.
    static void SetBeforePruneHook(std::function<void(const QString& folder)> hook);

private:
    QString Fail(const QString& what);
    QString ClaimFolder(const QDateTime& start);
    void Prune() const;
    QString WritePage(const QString& path, const QString& page) const;

    mutable std::mutex m_mutex;
    const QString m_strDataDir;
    CPassInfo m_pass;
    QString m_strFolder;
    QString m_strReport;
    QFile m_csv;
    bool m_bOn = false;
    std::map<std::int32_t, CReportPage::CSite> m_sites; // by position
};
