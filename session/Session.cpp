/*
 * Carries a submission session from loading its databases, through its passes, to saving its files
 * at close. Start takes the data folder's lock, joins the saved settings with the values given for
 * this pass and hands the result to m_run. The run's callbacks may arrive on its worker thread;
 * Emit turns them into signals on the session's own thread, where the session's slots also write
 * the history. m_nHistoryPass is above 0 only while a pass is being recorded there. Load must come
 * before a pass can find any servers, and Shutdown ends everything, at the latest from the
 * destructor.
 */
#include "session/Session.h"

#include "pad/PadCheck.h"
#include "pad/PadFile.h"
#include "platform/DataDir.h"
#include "platform/Failure.h"
#include "platform/TextLimit.h"
#include "report/RunHistory.h"
#include "session/ISessionPrompt.h"
#include "submission/PassSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <utility>

namespace {

// An error's own text, as much of it as a report shows.
QString ErrorText(const CFailure& failure)
{
    // Cuts from the right, so the beginning of a long message is what remains.
    return failure.GetMessage().left(kMaxTextLength);
}

} // namespace

// The log takes its file name from m_settings, so m_settings must be declared before m_log in the
// class. Only one page is made here; MakePages adds the others.
CSession::CSession(QObject* parent)
    : QObject(parent)
    , m_dispatcher(this)
    , m_settings(QString::fromLatin1(kSettingsFileName))
    , m_log(m_settings.logfileName)
    , m_record(CDataDir::Get())
    , m_run(GetLock(), *this, m_servers, m_categories, m_log)
    , m_history(CDataDir::Get())
{
    // Connected first, so that a site's row is in the history before any face shows its end.
    connect(this, &CSession::PassStarted, this, &CSession::RecordPassStarted);
    // Without a history row for the pass (m_nHistoryPass is 0 or less) the site is left out of the
    // history, and nothing is reported again.
    connect(this, &CSession::SiteEnded, this, [this](const SiteEnd& end) {
        if (m_nHistoryPass > 0 && !m_history.AddSite(m_nHistoryPass, end.result))
            TellHistoryFailure(m_history.Error());
    });
    connect(this, &CSession::PassEnded, this, [this](int outcome) { RecordPassEnded(outcome); });
    // The observer holds this, so Shutdown takes it off after the last line. Emit is needed
    // because a line may be written on another thread than the session's.
    m_log.SetObserver([this](const QString& message) { Emit([&] { emit LogLineWritten(message); }); });
    m_pages.push_back(std::make_unique<CPageController>(m_profile.Get()));
    // The other slots' pages are made once the first request is out: each starts a renderer of its
    // own, and the first site waits for none of them.
    connect(m_pages.front().get(), &CPageController::RequestStarted, this, [this] { MakePages(m_nPagesWanted); });
    m_run.SetBrowsers({ m_pages.front().get() });
    m_run.SetPassRecord(&m_record);
}

// Shutdown joins the worker while the members it uses still exist; it does nothing when the face
// has already called it.
CSession::~CSession()
{
    Shutdown();
}

void CSession::SetPrompt(ISessionPrompt* prompt)
{
    // AskYesNo reads the pointer on the worker thread under this same lock. Null is allowed and
    // makes every question a No.
    std::scoped_lock guard(GetLock());
    m_pPrompt = prompt;
}

// Runs the emitter at once on the session's thread and otherwise passes it to the dispatcher. The
// callers' lambdas refer to their own arguments and locals, so the dispatcher must not return
// while the emitter could still run.
void CSession::Emit(const std::function<void()>& emitter)
{
    if (QThread::currentThread() == thread())
        emitter();
    else
        m_dispatcher.Call(emitter);
}

void CSession::TellError(const QString& text)
{
    TellMessage(CMessage::Error(text));
}

void CSession::TellMessage(const CMessage& message)
{
    Emit([&] { emit MessageShown(message); });
}

void CSession::Load()
{
    m_log.Write(QStringLiteral("Application started"));
    try {
        // Both files are checked before either is loaded, so one that fails the check leaves both
        // unloaded. A failure thrown later, by LoadCategories, leaves the servers already loaded
        // in place.
        if (!m_files.CheckFile(QString::fromLatin1(kServersFileName))
            || !m_files.CheckFile(QString::fromLatin1(kCategoriesFileName))) {
            const QString msg = QStringLiteral("The database file may be corrupted. Data will not be loaded.");
            m_log.Write(QStringLiteral("Error: ") + msg);
            TellError(msg);
            return;
        }
        m_files.LoadServers(QString::fromLatin1(kServersFileName), m_methods.Set(), m_servers);
        m_log.Write(QStringLiteral("Servers description database loaded"));
        m_files.LoadCategories(QString::fromLatin1(kCategoriesFileName), m_categories);
        m_log.Write(QStringLiteral("Categories database loaded"));
    } catch (const CFailure& failure) {
        const QString msg
            = QStringLiteral("Database file could not be loaded because of this error: ") + ErrorText(failure);
        m_log.Write(QStringLiteral("Error: ") + msg);
        TellError(msg);
    }
}

CPageController& CSession::Browser(int slot)
{
    Q_ASSERT(slot >= 0 && slot < BrowserCount());
    // The assertion is gone in a release build, where a slot out of range falls back to the first
    // page: with two pages, slots -1 and 5 both give m_pages[0]. That page exists from the
    // constructor on.
    return *m_pages[slot > 0 && slot < BrowserCount() ? static_cast<std::size_t>(slot) : 0];
}

// Brings the number of pages up to the highest count asked for so far. With one page and a count
// of 4, three turns of the event loop each add one page. A call made while a turn is pending only
// raises the target, which the pending turn then reads.
void CSession::MakePages(int count)
{
    m_nPagesWanted = std::max(m_nPagesWanted, count);
    if (m_bMakingPages || m_bShutDown || BrowserCount() >= m_nPagesWanted)
        return;
    // One page per turn of the event loop, so that the pass's first site, already on its way,
    // is not held up by all of them at once.
    m_bMakingPages = true;
    QTimer::singleShot(0, this, [this] {
        m_bMakingPages = false;
        // Asked again because Shutdown may have run between the scheduling and this turn; a page
        // made now would miss its release there.
        if (m_bShutDown || BrowserCount() >= m_nPagesWanted)
            return;
        m_pages.push_back(std::make_unique<CPageController>(m_profile.Get()));
        m_run.AddBrowser(m_pages.back().get());
        // This does not nest: the call only schedules the next turn, and it can do so because the
        // flag was cleared above.
        MakePages(m_nPagesWanted);
    });
}

// False means only that another process holds the data folder. True means that m_run was asked to
// start, not that the pass did start.
bool CSession::Start()
{
    // The program named by the PAD check just before is this pass's; a later pass without a check
    // has no known version, whether this one starts or not.
    m_strPassProgramName = std::exchange(m_strPadProgramName, QString());
    m_strPassProgramVersion = std::exchange(m_strPadProgramVersion, QString());
    if (!m_run.IsActive()) {
        // TryLock's answer has three cases: above 0 is the process that holds the folder, 0 is a
        // holder whose number is not known, and a value still at -1 means there is no known
        // holder, so the pass goes on.
        pid_t holder = -1;
        // A folder where no lock file can be made cannot be shared safely either way; the pass
        // goes on, and its own files will say what cannot be written.
        if (!m_passLock.TryLock(CDataDir::Get(), &holder) && holder >= 0) {
            const QString text = holder > 0
                ? QStringLiteral("Another Quellix (process %1) is sending from this data folder.").arg(holder)
                : QStringLiteral("Another Quellix is sending from this data folder.");
            m_log.Write(QStringLiteral("ERROR: ") + text);
            TellMessage(CMessage::Information(text));
            return false;
        }
    }
    // Values given for this pass win over the saved settings without changing them. A value that
    // is set but empty wins as well, since the optional is tested and not its text.
    CPassSettings pass = CPassSettings::Read(m_settings, m_categories);
    if (m_passValues.padUrl)
        pass.padUrl = *m_passValues.padUrl;
    if (m_passValues.email)
        pass.email = *m_passValues.email;
    // The category is built from its name alone, so it need not be in m_categories.
    if (m_passValues.category) {
        const CCategory category(*m_passValues.category);
        pass.categoryName = category.LockedValues();
        pass.encodedCategory = category.GetEncodedName();
        pass.categoryByName = true;
    }
    // Only a new pass works out which sites to pass over; a resumed one keeps what was decided at
    // its start. The history must be open before PassOverFor, which returns an empty answer
    // otherwise.
    if (!m_run.IsActive() && !IsPaused()) {
        m_bHistoryPageWritten = false;
        OpenHistory();
        m_run.SetPassOver(PassOverFor(pass));
    }
    // Set before the run starts, because the first RequestStarted calls MakePages with this
    // number.
    m_nPagesWanted = std::max(m_nPagesWanted, m_run.SitesAtOnce(pass));
    m_run.Start(pass);
    return true;
}

bool CSession::StartRetry(const QStringList& scriptUrls)
{
    // The list must be in place before Start, which hands the pass to m_run straight away.
    m_run.SetRetry(scriptUrls);
    return Start();
}

// A pass whose worker still runs is left to OnPassEnded, which frees the lock and leads to
// RecordPassEnded. For a paused one no such call will come, so both are done here.
void CSession::Stop()
{
    m_run.Stop();
    // A paused pass ends here, without its worker.
    if (!m_run.IsActive() && m_run.GetState() != EPassState::open) {
        m_passLock.Unlock();
        if (m_nHistoryPass > 0) {
            // Setting the number to 0 in the same step keeps RecordPassEnded and Shutdown from
            // ending this pass a second time.
            m_history.EndPass(std::exchange(m_nHistoryPass, 0), QStringLiteral("stopped"));
            WriteHistoryPage();
        }
    }
}

void CSession::OnCommandsChanged(const Commands& commands)
{
    Emit([&] { emit CommandsChanged(commands); });
}

void CSession::OnPassStarted(const PassStart& start)
{
    Emit([&] { emit PassStarted(start); });
}

void CSession::OnSiteStarted(const CSiteResult& site, int slot)
{
    Emit([&] { emit SiteStarted(site, slot); });
}

void CSession::OnSiteEnded(const SiteEnd& end)
{
    Emit([&] {
        emit SiteEnded(end);
        // Also when the first site ended without a request going out.
        MakePages(m_nPagesWanted);
    });
}

void CSession::OnInProgress(int sites)
{
    Emit([&] { emit InProgressChanged(sites); });
}

void CSession::ShowInformation(const QString& text)
{
    TellMessage(CMessage::Information(text));
}

bool CSession::AskYesNo(const QString& text)
{
    // The lock covers only the copying of the pointer. The question may wait long for its answer,
    // and the run shares this lock.
    ISessionPrompt* prompt = nullptr;
    {
        std::scoped_lock guard(GetLock());
        prompt = m_pPrompt;
    }
    return prompt && prompt->AskYesNo(text);
}

void CSession::OnPassEnded(Outcome outcome)
{
    // Only a finished or stopped pass hands on a report path; a paused or refused one gives an
    // empty text, so that an earlier report is not taken for its own.
    const bool recorded = outcome == OutcomeFinished || outcome == OutcomeStopped;
    const QString report = recorded ? m_run.GetLastReportPath() : QString();
    Emit([&] {
        // The folder is free again once the pass is over; a paused one keeps it.
        if (outcome != OutcomePaused)
            m_passLock.Unlock();
        // Emitted after the unlocking, so a slot that starts the next pass at once finds the
        // folder free.
        emit PassEnded(outcome, report);
    });
}

// Gives either the script URLs or nothing, and in the second case the reason in refusal, which
// must not be null. The error is tested before the empty list, as otherwise a record that could
// not be read would be told as a pass without failures.
std::optional<QStringList> CSession::FailedSitesOfLastPass(QString* refusal) const
{
    const CRunHistory::CFailedSites failed = CRunHistory(CDataDir::Get()).LastFailedSites();
    if (failed.folder.isEmpty())
        *refusal = QStringLiteral("There is no finished or stopped pass whose failed sites could be tried again.");
    else if (!failed.error.isEmpty())
        *refusal = failed.error;
    else if (failed.scriptUrls.isEmpty())
        *refusal = QStringLiteral("No site failed in the last pass: there is nothing to try again.");
    else
        return failed.scriptUrls;
    return std::nullopt;
}

QString CSession::LastReport() const
{
    return CRunHistory(CDataDir::Get()).LastReport();
}

// Chooses as Start does, the value of this pass before the saved one, so that the history row
// names the PAD URL that was sent.
QString CSession::PadUrl() const
{
    if (m_passValues.padUrl)
        return *m_passValues.padUrl;
    std::scoped_lock guard(m_settings.GetLock());
    return m_settings.padURL;
}

QString CSession::CategoryName() const
{
    if (m_passValues.category)
        return *m_passValues.category;
    std::int32_t index = -1;
    {
        std::scoped_lock guard(m_settings.GetLock());
        index = m_settings.categoryIndex;
    }
    // The range test covers both "none chosen" (-1) and an index too high for the list: with five
    // categories, index 5 gives an empty name.
    return index >= 0 && index < m_categories.GetCount() ? m_categories.GetAt(index).LockedValues() : QString();
}

bool CSession::PadCheckWanted() const
{
    std::scoped_lock guard(m_settings.GetLock());
    return m_settings.checkPad;
}

bool CSession::StrictPadCheckWanted() const
{
    std::scoped_lock guard(m_settings.GetLock());
    return m_settings.strictPadCheck;
}

bool CSession::OfflinePadCheckWanted() const
{
    std::scoped_lock guard(m_settings.GetLock());
    return m_settings.offlinePadCheck;
}

void CSession::SetOfflinePadCheck(bool offline)
{
    std::scoped_lock guard(m_settings.GetLock());
    // Changes the setting in memory only; SaveSettings writes it out.
    m_settings.offlinePadCheck = offline;
}

bool CSession::ViewHtmlWanted() const
{
    std::scoped_lock guard(m_settings.GetLock());
    return m_settings.viewHTML;
}

// Must be called before Start, which moves both texts into the pass and clears them, so one check
// serves one pass.
void CSession::NotePadProgram(const CPadCheck& check)
{
    const CPadFile& pad = check.GetPad();
    m_strPadProgramName = pad.GetValue(QString::fromLatin1(PadPath::ProgramName));
    m_strPadProgramVersion = pad.GetValue(QString::fromLatin1(PadPath::ProgramVersion));
}

void CSession::OpenHistory()
{
    // A failure once told is not tried again: m_bHistoryTold stays set for the life of the
    // session.
    if (m_history.IsOpen() || m_bHistoryTold)
        return;
    const bool opened = m_history.Open();
    // Asked whether or not the opening succeeded, since a damaged file may have been moved aside
    // in either case.
    if (const QString moved = m_history.MovedAside(); !moved.isEmpty()) {
        const QString text = QStringLiteral("The history of passes (history.sqlite) was damaged: it was moved aside as "
                                            "%1 and a new one was begun.")
                                 .arg(QDir::toNativeSeparators(moved));
        m_log.Write(QStringLiteral("Error: ") + text);
        TellMessage(CMessage::Information(text));
    }
    if (!opened)
        TellHistoryFailure(m_history.Error());
}

// The session keeps ownership of the object; null means that the history could not be opened.
CHistory* CSession::History()
{
    OpenHistory();
    return m_history.IsOpen() ? &m_history : nullptr;
}

CSubmissionRun::PassOver CSession::PassOverFor(const CPassSettings& pass)
{
    CSubmissionRun::PassOver over;
    if (!m_history.IsOpen())
        return over;
    // Filled in before the settings are looked at, so the last outcomes and the sites set aside
    // reach the run even when accepted sites are to be sent again.
    over.lastPass = m_history.LastPassOutcomes(pass.padUrl);
    over.setAside = m_history.SetAsideSites();
    bool skipAccepted = false;
    {
        std::scoped_lock guard(m_settings.GetLock());
        skipAccepted = m_settings.skipAccepted;
    }
    if (!skipAccepted || m_bResend)
        return over;
    const QString version = m_strPassProgramVersion;
    if (version.isEmpty()) {
        over.note = QStringLiteral("No program version from a PAD check before this pass: no site is skipped as "
                                   "already accepted");
        return over;
    }
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const QString url = m_servers.GetAt(i).m_strScriptUrl;
        // A site set aside keeps that reason rather than "already accepted". The second test saves
        // a query when the same script URL stands twice in the list.
        if (over.setAside.contains(url) || over.skipped.contains(url))
            continue;
        // Whatever it accepted since (another program's PAD, say).
        if (const std::optional<QDateTime> when = m_history.AcceptedWith(url, pass.padUrl, version))
            over.skipped.insert(url, QStringLiteral("already accepted %1 on %2").arg(version, CSiteHealth::Day(*when)));
    }
    return over;
}

void CSession::TellHistoryFailure(const QString& reason)
{
    // One message is enough: a history that fails at the first site would probably fail at each
    // later one too.
    if (m_bHistoryTold)
        return;
    m_bHistoryTold = true;
    const QString text = QStringLiteral("The history of passes (history.sqlite) cannot be used: %1. The pass goes on "
                                        "without it: nothing is skipped or set aside, and it is not recorded there.")
                             .arg(reason);
    m_log.Write(QStringLiteral("Error: ") + text);
    TellMessage(CMessage::Information(text));
}

void CSession::RecordPassStarted(const PassStart& start)
{
    // A resumed pass goes on under the m_nHistoryPass it was given at its first start.
    if (start.resumed)
        return;
    CHistory::Pass pass;
    pass.start = QDateTime::currentDateTime();
    pass.padUrl = PadUrl();
    pass.programName = m_strPassProgramName;
    pass.programVersion = m_strPassProgramVersion;
    pass.category = CategoryName();
    pass.sitesAtOnce = start.sitesAtOnce;
    m_nHistoryPass = m_history.BeginPass(pass);
    // When the history is not open, OpenHistory has already told why.
    if (m_nHistoryPass <= 0 && m_history.IsOpen())
        TellHistoryFailure(m_history.Error());
}

void CSession::RecordPassEnded(int outcome)
{
    // A paused pass goes on later; the others end here.
    if (outcome == OutcomePaused || m_nHistoryPass <= 0)
        return;
    const QString word = outcome == OutcomeFinished ? QStringLiteral("finished")
        : outcome == OutcomeStopped                 ? QStringLiteral("stopped")
                                                    : QStringLiteral("refused");
    // The pass is ended before the page is written, so the page is made from a history that holds
    // its outcome.
    m_history.EndPass(std::exchange(m_nHistoryPass, 0), word);
    WriteHistoryPage();
}

void CSession::WriteHistoryPage()
{
    QStringList urls;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        urls.append(m_servers.GetAt(i).m_strScriptUrl);
    const QString path = QDir(CDataDir::Get()).filePath(QString::fromLatin1(CHistory::kPageName));
    QString error;
    m_bHistoryPageWritten = m_history.WritePage(path, urls, &error);
    // The second test runs only on a failure. The first failure finds the flag false, sets it and
    // is logged; a second one finds it true and returns in silence.
    if (m_bHistoryPageWritten || std::exchange(m_bHistoryPageTold, true))
        return;
    m_log.Write(QStringLiteral("Error: %1 could not be written: %2").arg(QDir::toNativeSeparators(path), error));
}

QString CSession::HistoryPage() const
{
    const QString path = QDir(CDataDir::Get()).filePath(QString::fromLatin1(CHistory::kPageName));
    // The file on the disk decides, not m_bHistoryPageWritten, so a page left by an earlier run of
    // the program is offered too.
    return QFileInfo::exists(path) ? path : QString();
}

void CSession::LogPadFindings(const CPadCheck& check)
{
    for (const CPadFinding& finding : check.GetFindings())
        m_log.Write(QStringLiteral("PAD check: ") + CPadCheck::FindingLine(finding));
}

// No value means that the file is loaded. Callers should test the optional and not the text.
std::optional<QString> CSession::NotLoaded(const char* fileName) const
{
    const QString name = QString::fromLatin1(fileName);
    if (m_files.IsLoaded(name))
        return std::nullopt;
    return m_files.LoadError(name);
}

void CSession::TellSaveFailure(const QString& name, const QString& message)
{
    // Refers to the entry in the map, which is created empty at the first failure. The same
    // message is told once; a different one, or the same one after a successful save has removed
    // the entry, is told again.
    QString& told = m_saveFailures[name];
    if (told == message)
        return;
    // Stored before the message goes out, so a slot that saves again and fails alike stays quiet.
    told = message;
    m_log.Write(QStringLiteral("Error: ") + message);
    TellError(message);
}

void CSession::SaveDatabase(const char* fileName, bool closing)
{
    const QString name = QString::fromLatin1(fileName);
    const bool servers = name == QLatin1String(kServersFileName);
    const QString what
        = servers ? QStringLiteral("Servers description database") : QStringLiteral("Categories database");
    // Saving a list that was never loaded would replace the user's file with an empty one.
    if (!m_files.IsLoaded(name)) {
        if (closing)
            m_log.Write(what + QStringLiteral(" not saved: it could not be loaded at start"));
        return;
    }
    // A file changed by someone else since it was loaded keeps that change; the message and the
    // log say where this version went. A failure of one file leaves the others to be saved.
    try {
        if (servers)
            m_files.SaveServers(name, m_servers);
        else
            m_files.SaveCategories(name, m_categories);
        m_saveFailures.remove(name);
        if (closing)
            m_log.Write(what + QStringLiteral(" saved"));
    } catch (const CSaveConflict& conflict) {
        // A conflict has its own handler so that its message is shown whole, without the prefix
        // and the cut that other failures get.
        TellSaveFailure(name, conflict.GetMessage());
    } catch (const CFailure& failure) {
        TellSaveFailure(
            name, QStringLiteral("Database file could not be saved because of this error: ") + ErrorText(failure));
    } catch (...) {
        // Any other failure (out of memory) only skips this file, and is told as well.
        TellSaveFailure(name, QStringLiteral("Database file could not be saved: ") + name);
    }
}

void CSession::SaveSettings()
{
    const QString name = QString::fromLatin1(kSettingsFileName);
    m_settings.Save();
    // Save does not report by exception here: its result is fetched afterwards, a conflict first
    // and then any other failure. An empty text counts as success.
    const std::optional<CSaveConflict> conflict = m_settings.TakeConflict();
    const QString failure = conflict ? conflict->GetMessage() : m_settings.SaveFailure();
    if (failure.isEmpty())
        m_saveFailures.remove(name);
    else
        TellSaveFailure(name, failure);
}

QStringList CSession::UnsavedFiles() const
{
    QStringList files;
    for (const char* name : { kServersFileName, kCategoriesFileName, kSettingsFileName }) {
        // An entry stands only while the latest save of that file failed, so one saved since is
        // not listed.
        if (m_saveFailures.contains(QString::fromLatin1(name)))
            files.append(QDir::toNativeSeparators(CDataDir::FilePath(QString::fromLatin1(name))));
    }
    if (!m_run.GetRecordFailure().isEmpty()) {
        // The folder is empty when the record could not even create it; the report is then named
        // without a place.
        const QString folder = m_record.Folder();
        files.append(folder.isEmpty()
                ? QStringLiteral("the report of the pass")
                : QStringLiteral("the report of the pass in ") + QDir::toNativeSeparators(folder));
    }
    return files;
}

void CSession::Shutdown()
{
    if (m_bShutDown)
        return;
    // Set first, so that a page still scheduled by MakePages is not made during the closing.
    m_bShutDown = true;
    // First make sure nothing of a run is left: every wait of the worker (the page, the delay, a
    // signal carried over to this thread) ends now, and the worker is joined; it returns at once
    // and causes nothing more. Only then are the files saved, so no line of the run follows the
    // last one. The run hears of it first, so a site whose page is released now counts as
    // interrupted.
    m_run.BeginShutdown();
    // The dispatcher and the pages are released before the worker is joined. A worker waiting for
    // this thread, while this thread waits for the worker, would otherwise never end.
    m_dispatcher.Shutdown();
    for (const auto& page : m_pages) {
        page->StopAndRelease();
        page->Shutdown();
    }
    m_run.Shutdown();
    // Reached with a number above 0 by a running or a paused pass. The worker is joined by now, so
    // no further site can belong to it.
    if (m_nHistoryPass > 0)
        m_history.EndPass(std::exchange(m_nHistoryPass, 0), QStringLiteral("closed"));
    m_passLock.Unlock();
    if (!m_bFilesReadOnly) {
        SaveDatabase(kServersFileName, true);
        SaveDatabase(kCategoriesFileName, true);
        // Before the log's last line, so that a conflict is told while the log is open.
        SaveSettings();
    }
    // LoadServers was given this set, so it is emptied only after the servers have been saved.
    m_methods.DeleteAll();
    m_log.Write(QStringLiteral("Application closed"), CEventLog::BlankLineAfter);
    m_log.SetObserver(nullptr);
}
