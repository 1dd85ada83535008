/*
 * Builds the main window around a session and turns the user's commands into calls on it. Menu
 * items and buttons share one set of actions, which lead to handlers that check the PAD file, open
 * a dialog or start a pass, or straight to the session's Pause and Stop. The course of a pass
 * comes back as session signals, and the Show handlers put it into the counters, the status list,
 * the answer view and the command states. m_bClosingUnasked ties these paths together: once it is
 * set, the session's messages and questions no longer open a box, and the end of the pass closes
 * the window.
 */
#include "app/MainDlg.h"

#include "app/HTMLCtrl.h"
#include "app/HelpLinks.h"
#include "app/UpdateServersCommand.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/CategoriesDlg.h"
#include "dialogs/PadFetchDlg.h"
#include "dialogs/PadFindingsDlg.h"
#include "dialogs/ServersDlg.h"
#include "dialogs/SettingsDlg.h"
#include "pad/PadCheck.h"
#include "resources/Artwork.h"
#include "resources/ResourceIds.h"
#include "resources/Version.h"
#include "widgets/DialogUnits.h"
#include "widgets/MenuXP.h"
#include "widgets/MenuXPEntry.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// GetLayoutMap hands this table out as a bare pointer, so the -1 entry has to stay last to mark
// its end. The left frame and the list grow downwards only; extra width goes to the browser frame
// and the placeholder, which lie on the same spot.
const CStretchDialog::LayoutMapEntry s_layoutMap[] = {
    { Ids::IDC_LEFT_FRAME, CStretchDialog::StretchBottom },
    { Ids::IDC_STATUS_LIST, CStretchDialog::StretchBottom },
    { Ids::IDC_BROWSER, CStretchDialog::StretchRight | CStretchDialog::StretchBottom },
    { Ids::IDC_PLACEHOLDER, CStretchDialog::StretchRight | CStretchDialog::StretchBottom },
    { -1, 0 },
};

// Appends and never updates: a site gets a SUBMITTING row when it starts and a second row when it
// ends. With no result the third cell stays without an item. The table owns the items it is given.
void AddRow(QTableWidget* list, const QString& status, const QString& scriptUrl, const QString& result = QString())
{
    const int row = list->rowCount();
    list->insertRow(row);
    list->setItem(row, 0, new QTableWidgetItem(status));
    list->setItem(row, 1, new QTableWidgetItem(scriptUrl));
    if (!result.isEmpty())
        list->setItem(row, 2, new QTableWidgetItem(result));
}

// The Result column: the outcome word and its detail.
QString ResultText(const CSiteResult& result)
{
    QString text = SiteOutcomeWord(result.outcome);
    if (!result.detail.isEmpty())
        text += QStringLiteral(": ") + result.detail;
    return text;
}

// One line for each outcome in the map, in the order of the enum's values. An empty map gives an
// empty string, which Qt takes as no tooltip at all.
QString FailuresTip(const std::map<ESiteOutcome, int>& failures)
{
    QStringList lines;
    for (const auto& [outcome, count] : failures)
        lines << QStringLiteral("%1: %2").arg(SiteOutcomeWord(outcome)).arg(count);
    return lines.isEmpty() ? QString() : QStringLiteral("Failed by outcome:\n") + lines.join(QLatin1Char('\n'));
}

} // namespace

CMainDlg::CMainDlg(CSession& session, QWidget* parent)
    : CStretchDialog(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_hIcon(LoadIconResource(Ids::IDI_APP))
    , m_dispatcher(this)
{
    setObjectName(Ids::ControlName(Ids::IDD_MAIN));
    setWindowIcon(m_hIcon);
    setWindowTitle(QStringLiteral("Norvane Quellix " QUELLIX_VERSION));

    // The order matters: CreateControls places everything below the menu bar and needs its height,
    // and ConnectActions needs both the menu actions and the buttons. The session is connected
    // before Load, so that what it signals while loading already reaches the window.
    CreateMenus();
    CreateControls();
    ConnectActions();
    ConnectSession();

    m_pStart->SetLayoutFlags(CPictureButton::CaptionShown | CPictureButton::PictureHCenter);
    m_pStart->LoadPicture(Ids::IDB_START, QColor(255, 0, 0));
    m_pPause->SetLayoutFlags(CPictureButton::CaptionShown | CPictureButton::PictureHCenter);
    m_pPause->LoadPicture(Ids::IDB_PAUSE, QColor(255, 0, 0));
    m_pStop->SetLayoutFlags(CPictureButton::CaptionShown | CPictureButton::PictureHCenter);
    m_pStop->LoadPicture(Ids::IDB_STOP, QColor(255, 0, 0));

    m_session.Load();
    SetUpStatusList();

    m_pBrowser = new CHTMLCtrl(this);
    m_pBrowser->ShowController(&m_session.Browser());
    // Without an answer view the window still works: the pointer goes back to null, ApplyViewHtml
    // then shows the placeholder, and the later uses of m_pBrowser test it first.
    if (!m_pBrowser->CreateFromStatic(Ids::IDC_BROWSER, this)) {
        delete m_pBrowser;
        m_pBrowser = nullptr;
    }
    UpdateReportCommands();
    ApplyViewHtml();

    InitLayout(CStretchDialog::NoGrip, CStretchDialog::MinSizeIsInitial, Qt::WindowMinMaxButtonsHint);
    m_pStart->setFocus();
}

CMainDlg::~CMainDlg()
{
    // Does nothing if the owner has already called it, as CMainApp::InitInstance does once exec
    // returns.
    Shutdown();
    // The view goes before the session's page and profile.
    delete m_pBrowser;
    m_pBrowser = nullptr;
}

const CStretchDialog::LayoutMapEntry* CMainDlg::GetLayoutMap() const
{
    return s_layoutMap;
}

void CMainDlg::CreateMenus()
{
    const QColor selection(102, 153, 255);
    auto popup = [&](const QString& title) {
        auto menu = std::make_unique<CMenuXP>(title, this);
        menu->SetSelectionColor(selection);
        return menu;
    };
    // An iconId of 0 means an entry without a picture. The id also names the action, in the same
    // way as it names the controls.
    auto item = [](CMenuXP& menu, int id, const QString& text, int iconId, bool enabled = true) {
        auto entry
            = iconId ? std::make_unique<CMenuXPEntry>(id, text, iconId) : std::make_unique<CMenuXPEntry>(id, text);
        QAction* action = menu.AppendEntry(enabled ? CMenuXP::MF_ENABLED : CMenuXP::MF_GRAYED, std::move(entry));
        action->setObjectName(Ids::ControlName(id));
    };

    m_pFileMenu = popup(QStringLiteral("File"));
    item(*m_pFileMenu, Ids::ID_START_SUBMISSION, QStringLiteral("Start submission"), Ids::IDI_START);
    // Pause and Stop start out grayed and follow the session through ShowCommands; the report,
    // retry and history entries below follow UpdateReportCommands.
    item(*m_pFileMenu, Ids::ID_PAUSE_SUBMISSION, QStringLiteral("Pause submission"), Ids::IDI_PAUSE, false);
    item(*m_pFileMenu, Ids::ID_STOP_SUBMISSION, QStringLiteral("Stop submission"), Ids::IDI_STOP, false);
    m_pFileMenu->AppendSeparator();
    item(*m_pFileMenu, Ids::ID_OPEN_LAST_REPORT, QStringLiteral("Open last report"), 0, false);
    item(*m_pFileMenu, Ids::ID_RETRY_FAILED, QStringLiteral("Retry failed sites"), 0, false);
    item(*m_pFileMenu, Ids::ID_OPEN_SITE_HISTORY, QStringLiteral("Open site history"), 0, false);
    m_pFileMenu->AppendSeparator();
    item(*m_pFileMenu, Ids::ID_EXIT, QStringLiteral("Exit"), Ids::IDI_EXIT);

    m_pConfigMenu = popup(QStringLiteral("Configuration"));
    item(*m_pConfigMenu, Ids::ID_SERVERS, QStringLiteral("Servers"), 0);
    item(*m_pConfigMenu, Ids::ID_CATEGORIES, QStringLiteral("Categories"), 0);
    m_pConfigMenu->AppendSeparator();
    item(*m_pConfigMenu, Ids::ID_UPDATE_SERVERS, QStringLiteral("Update servers database"), Ids::IDI_UPDATE);
    m_pConfigMenu->AppendSeparator();
    item(*m_pConfigMenu, Ids::ID_SETTINGS, QStringLiteral("Settings..."), Ids::IDI_SETTINGS);
    item(*m_pConfigMenu, Ids::ID_CHECK_PAD, QStringLiteral("Check PAD file"), 0);

    m_pHelpMenu = popup(QStringLiteral("?"));
    item(*m_pHelpMenu, Ids::ID_HELP_TOPICS, QStringLiteral("Help topics"), Ids::IDI_HELP);
    item(*m_pHelpMenu, Ids::ID_WEB_SITE, QStringLiteral("Norvane in the Web"), Ids::IDI_WEB);
    item(*m_pHelpMenu, Ids::ID_ABOUT, QStringLiteral("About"), Ids::IDI_ABOUT);

    // A menu bar of its own (no native one): the template's controls lie below it.
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setNativeMenuBar(false);
    m_pMenuBar->addMenu(m_pFileMenu.get());
    m_pMenuBar->addMenu(m_pConfigMenu.get());
    m_pMenuBar->addMenu(m_pHelpMenu.get());
    // This layout holds nothing but the menu bar and keeps it along the top edge. The controls are
    // not in it; they get their geometry in CreateControls.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(m_pMenuBar);
}

void CMainDlg::CreateControls()
{
    // Dialog 102 in dialog units of the window's font; the client area starts below the menu bar.
    const QSize base = DialogUnits::BaseUnits(font());
    // The size hint is used because the bar has not been laid out yet and has no real height at
    // this point.
    const int top = m_pMenuBar->sizeHint().height();
    // The rectangle is turned from dialog units into pixels first and only then moved down, as
    // `top` is already in pixels. An id of 0 leaves the widget without an object name, for
    // captions that nothing looks up.
    auto place = [&](QWidget* widget, int id, int x, int y, int cx, int cy) {
        if (id)
            widget->setObjectName(Ids::ControlName(id));
        widget->setGeometry(DialogUnits::ToPixels(QRect(x, y, cx, cy), base).translated(0, top));
    };

    place(new QGroupBox(this), Ids::IDC_LEFT_FRAME, 6, 4, 245, 261);

    auto button = [&](int id, const QString& text, int x, bool enabled) {
        auto* b = new CPictureButton(text, this);
        // In a dialog a QPushButton is an auto-default button unless told otherwise, and Enter
        // could then press it and start or stop a pass.
        b->setAutoDefault(false);
        b->setEnabled(enabled);
        place(b, id, x, 26, 43, 41);
        return b;
    };
    m_pStart = button(Ids::IDC_START, QStringLiteral("Start"), 13, true);
    m_pPause = button(Ids::IDC_PAUSE, QStringLiteral("Pause"), 58, false);
    m_pStop = button(Ids::IDC_STOP, QStringLiteral("Stop"), 103, false);

    place(new QGroupBox(QStringLiteral("Subscription Statistics"), this), 0, 152, 11, 91, 81);
    auto label = [&](int id, const QString& text, int x, int y, int cx) {
        auto* l = new QLabel(text, this);
        place(l, id, x, y, cx, 8);
        // The template's widths were measured for a narrower font; never cut a caption off.
        l->resize(std::max(l->width(), l->sizeHint().width()), l->height());
        return l;
    };
    label(0, QStringLiteral("Total"), 158, 23, 17);
    m_pTotal = label(Ids::IDC_TOTAL, QStringLiteral("0"), 205, 23, 24);
    label(0, QStringLiteral("Succeeded"), 158, 35, 36);
    m_pSucceeded = label(Ids::IDC_SUCCEEDED, QStringLiteral("0"), 205, 35, 24);
    label(0, QStringLiteral("Failed"), 158, 48, 20);
    m_pFailed = label(Ids::IDC_FAILED, QStringLiteral("0"), 205, 48, 24);
    label(0, QStringLiteral("In progress"), 158, 60, 40);
    m_pInProgress = label(Ids::IDC_IN_PROGRESS, QStringLiteral("0"), 205, 60, 24);

    m_pProgress = new QProgressBar(this);
    // The session reports progress as a percentage, which ShowSiteEnded passes on unchanged.
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    place(m_pProgress, Ids::IDC_PROGRESS, 158, 73, 79, 12);

    m_pList = new QTableWidget(0, 3, this);
    place(m_pList, Ids::IDC_STATUS_LIST, 13, 98, 230, 160);

    auto frame = [&](int id) {
        auto* f = new QFrame(this);
        f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        place(f, id, 258, 8, 260, 257);
        return f;
    };
    // Both frames get the same rectangle. IDC_BROWSER marks the place for the answer view, and the
    // placeholder covers that place when ApplyViewHtml finds no view to show.
    frame(Ids::IDC_BROWSER);
    m_pPlaceholder = frame(Ids::IDC_PLACEHOLDER);
    m_pPlaceholder->hide();

    // 524 by 271 dialog units is the area of the controls alone; the menu bar's pixels come on
    // top, or the lowest controls would be cut off.
    resize(DialogUnits::ToPixels(QRect(0, 0, 524, 271), base).size() + QSize(0, top));
}

void CMainDlg::SetUpStatusList()
{
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows must stay in the order they were added. With sorting on, the table could move a new row
    // as soon as its first cell is set, and AddRow would write the other cells into a different
    // row.
    m_pList->setSortingEnabled(false);
    m_pList->setShowGrid(true);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pList->setHorizontalHeaderLabels(
        { QStringLiteral("Status"), QStringLiteral("Submission"), QStringLiteral("Result") });
    // The three shares add up to the whole inner width: 400 pixels give columns of 100, 180 and
    // 120. The casts round down, so the columns never need more than the width there is. They are
    // set once, and the layout map does not widen the list later.
    const int w = m_pList->contentsRect().width();
    const int statusWidth = static_cast<int>(w * 0.25);
    m_pList->setColumnWidth(0, statusWidth);
    m_pList->setColumnWidth(1, static_cast<int>(w * 0.45));
    m_pList->setColumnWidth(2, static_cast<int>(w * 0.30));
}

// Can be called more than once; the flag lets only the first call through. It is set before
// anything else, so a call that comes in while the session is ending returns at once.
void CMainDlg::Shutdown()
{
    if (m_bShutDown)
        return;
    m_bShutDown = true;
    // An answer the worker waits for from this window ends first; then the session ends the run
    // and saves.
    m_dispatcher.Shutdown();
    m_session.Shutdown();
    // The session outlives the window, so it must not keep a pointer to it as its prompt.
    m_session.SetPrompt(nullptr);
    // The bar lets go of the menus' actions before the menus are destroyed. From here on Action
    // returns null and UpdateReportCommands returns early, so a late signal from the session finds
    // nothing to touch.
    m_pMenuBar->clear();
    m_pFileMenu.reset();
    m_pConfigMenu.reset();
    m_pHelpMenu.reset();
}

void CMainDlg::ApplyViewHtml()
{
    const bool view = m_session.ViewHtmlWanted();
    // The placeholder shows when the setting turns the view off, and also when the view is wanted
    // but could not be created.
    m_pPlaceholder->setVisible(!view || !m_pBrowser);
    if (m_pBrowser)
        m_pBrowser->setVisible(view);
}

// Tells the user itself when the answer is no, so a caller has only to return.
bool CMainDlg::ConfigurationAllowed()
{
    if (!m_session.IsActive())
        return true;
    CMessageBox::Information(
        this, QStringLiteral("You can access application configuration only when submission process is not active."));
    return false;
}

// Null for an id that is in no menu, and for every id after Shutdown. ConnectActions does not test
// for null, so each id it names must have been appended in CreateMenus.
QAction* CMainDlg::Action(int id) const
{
    // The list holds pointers to the menu members because a unique_ptr cannot be copied into it.
    for (const auto& menu : { &m_pFileMenu, &m_pConfigMenu, &m_pHelpMenu }) {
        if (*menu) {
            if (QAction* action = (*menu)->FindAction(id))
                return action;
        }
    }
    return nullptr;
}

void CMainDlg::ConnectActions()
{
    const std::pair<int, void (CMainDlg::*)()> commands[] = {
        { Ids::ID_START_SUBMISSION, &CMainDlg::OnStart },
        { Ids::ID_EXIT, &CMainDlg::OnClose },
        { Ids::ID_OPEN_LAST_REPORT, &CMainDlg::OnOpenLastReport },
        { Ids::ID_OPEN_SITE_HISTORY, &CMainDlg::OnOpenSiteHistory },
        { Ids::ID_RETRY_FAILED, &CMainDlg::OnRetryFailed },
        { Ids::ID_CHECK_PAD, &CMainDlg::OnCheckPad },
        { Ids::ID_SERVERS, &CMainDlg::OnServers },
        { Ids::ID_CATEGORIES, &CMainDlg::OnCategories },
        { Ids::ID_SETTINGS, &CMainDlg::OnSettings },
        { Ids::ID_UPDATE_SERVERS, &CMainDlg::OnUpdateServers },
        { Ids::ID_ABOUT, &CMainDlg::OnAbout },
    };
    for (const auto& [id, handler] : commands)
        connect(Action(id), &QAction::triggered, this, handler);
    // Pause and Stop need no question or check from the window, so they go to the session
    // directly.
    connect(Action(Ids::ID_PAUSE_SUBMISSION), &QAction::triggered, &m_session, &CSession::Pause);
    connect(Action(Ids::ID_STOP_SUBMISSION), &QAction::triggered, &m_session, &CSession::Stop);
    connect(Action(Ids::ID_HELP_TOPICS), &QAction::triggered, this,
        [] { QDesktopServices::openUrl(HelpLinks::ManualUrl()); });
    connect(Action(Ids::ID_WEB_SITE), &QAction::triggered, this,
        [] { QDesktopServices::openUrl(HelpLinks::MakerWebSiteUrl()); });
    // The buttons are the same commands as their menu items, and enabled with them.
    connect(m_pStart, &QPushButton::clicked, Action(Ids::ID_START_SUBMISSION), &QAction::trigger);
    connect(m_pPause, &QPushButton::clicked, Action(Ids::ID_PAUSE_SUBMISSION), &QAction::trigger);
    connect(m_pStop, &QPushButton::clicked, Action(Ids::ID_STOP_SUBMISSION), &QAction::trigger);
}

// The closing flag is tested last on purpose: the check's dialogs run event loops of their own,
// and CloseWithoutAsking may set the flag in one of them. Tested before the check, it would miss
// that and a pass would start in a window that is closing.
void CMainDlg::OnStart()
{
    // A paused pass resumes without a new check. The session may end during the check.
    if ((m_session.IsActive() || m_session.IsPaused() || CheckPadBeforePass()) && !m_bClosingUnasked)
        m_session.Start();
}

void CMainDlg::OnOpenLastReport()
{
    const QString report = m_session.LastReport();
    if (!report.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(report));
}

void CMainDlg::OnOpenSiteHistory()
{
    const QString page = m_session.HistoryPage();
    if (!page.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}

// The configuration dialogs are modal and have no parent window. The Servers and Categories
// dialogs change their lists at once, so their files are saved when they close, whatever button
// closed them; a save that finds the file holding these very bytes writes nothing. A database that
// could not be loaded is not saved either: its list opens read-only.
void CMainDlg::OnServers()
{
    if (!ConfigurationAllowed())
        return;
    CServersDlg dlg(m_session.Servers(), m_session.Methods());
    if (const std::optional<QString> error = m_session.NotLoaded(kServersFileName))
        dlg.SetNotLoaded(QString::fromLatin1(kServersFileName), *error);
    dlg.SetHistory(m_session.History());
    dlg.exec();
    m_session.SaveDatabase(kServersFileName);
}

void CMainDlg::OnCategories()
{
    if (!ConfigurationAllowed())
        return;
    CCategoriesDlg dlg(m_session.Categories());
    if (const std::optional<QString> error = m_session.NotLoaded(kCategoriesFileName))
        dlg.SetNotLoaded(QString::fromLatin1(kCategoriesFileName), *error);
    dlg.exec();
    m_session.SaveDatabase(kCategoriesFileName);
}

void CMainDlg::OnSettings()
{
    if (ConfigurationAllowed()) {
        CSettingsDlg dlg(m_session.Settings(), m_session.Categories());
        // After Cancel neither the settings nor the categories are written.
        if (dlg.exec() == QDialog::Accepted) {
            m_session.SaveSettings();
            // "Fill from PAD" may have added a category on that OK.
            m_session.SaveDatabase(kCategoriesFileName);
        }
    }
    // Also when refused: the window shows what the setting says.
    ApplyViewHtml();
}

void CMainDlg::OnUpdateServers()
{
    // The database is saved only when the update reports success; a refusal by
    // ConfigurationAllowed keeps the update from starting.
    if (ConfigurationAllowed() && UpdateServersDatabase(this, m_session.Methods(), m_session.Servers()))
        m_session.SaveDatabase(kServersFileName);
}

// True means that the pass may start. With the check turned off that is the answer at once, and
// nothing is logged or noted. A check that did not finish stops the start. Otherwise the findings
// go to the log, but only errors open the box; the pass then goes on if the user accepts it.
bool CMainDlg::CheckPadBeforePass()
{
    if (!m_session.PadCheckWanted())
        return true;
    CPadCheck check;
    if (!RunPadCheck(check))
        return false;
    m_session.LogPadFindings(check);
    if (check.HasErrors()) {
        CPadFindingsDlg dlg(check.GetFindings(), CPadFindingsDlg::ModeBeforeStart, this);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    // Also reached when the user chose to go on in spite of errors.
    m_session.NotePadProgram(check);
    return true;
}

// Shared by the check before a pass and the one from the menu. Returns false when the check did
// not run to its end, and `check` should then not be read for findings.
bool CMainDlg::RunPadCheck(CPadCheck& check)
{
    const bool offline = m_session.OfflinePadCheckWanted();
    check.SetRules(m_session.StrictPadCheckWanted(), offline);
    const bool finished
        = CPadFetchDlg::Run(check, m_session.PadUrl(), m_session.CategoryName(), QDate::currentDate(), this);
    // The box's checkbox holds for the next check too.
    if ((check.GetLinks() == CPadCheck::ELinks::offline) != offline)
        m_session.SetOfflinePadCheck(!offline);
    return finished;
}

// The check on demand only shows its result: unlike CheckPadBeforePass it neither logs the
// findings nor notes the program with the session. It opens a box for any finding, not just for
// errors.
void CMainDlg::OnCheckPad()
{
    CPadCheck check;
    if (!RunPadCheck(check))
        return;
    if (check.GetFindings().empty()) {
        CMessageBox::Information(this, check.GetVerdict());
        return;
    }
    CPadFindingsDlg dlg(check.GetFindings(), CPadFindingsDlg::ModeCheck, this);
    dlg.exec();
}

void CMainDlg::UpdateReportCommands()
{
    // A pass can still end while the session shuts down, and the menus may be gone by the time of
    // a call.
    if (!m_pFileMenu)
        return;
    m_pFileMenu->EnableEntry(Ids::ID_OPEN_LAST_REPORT, !m_session.LastReport().isEmpty());
    m_pFileMenu->EnableEntry(Ids::ID_OPEN_SITE_HISTORY, !m_session.HistoryPage().isEmpty());
    // Only whether there is a list counts here; the reason for a refusal is dropped, and
    // OnRetryFailed asks again to show it.
    QString refusal;
    m_pFileMenu->EnableEntry(Ids::ID_RETRY_FAILED, m_session.FailedSitesOfLastPass(&refusal).has_value());
}

void CMainDlg::OnRetryFailed()
{
    if (m_session.IsActive())
        return;
    QString refusal;
    // Asked anew, as the entry's enabled state dates from the last update. When the list is no
    // longer to be had, the user is told why and the entry is brought up to date.
    const std::optional<QStringList> sites = m_session.FailedSitesOfLastPass(&refusal);
    if (!sites) {
        CMessageBox::Information(this, refusal);
        UpdateReportCommands();
        return;
    }
    if (m_session.IsPaused()) {
        CMessageBox::Information(
            this, QStringLiteral("A pass is paused. Stop it first to try the failed sites again."));
        return;
    }
    if (!CheckPadBeforePass())
        return;
    m_session.StartRetry(*sites);
}

void CMainDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// Exit and the window's close button both end here. Anything but Yes leaves the window and a
// running pass as they are.
void CMainDlg::OnClose()
{
    if (CMessageBox::Confirm(this, QStringLiteral("Are you sure?")) == CMessageBox::AnswerYes)
        done(QDialog::Rejected);
}

// Closes the dialogs on top first, then the window. With Settings open and no pass running, the
// first turn rejects Settings, the second finds this window and leaves the loop, and done ends it.
// During a pass the first call only asks for a stop, and ShowPassEnded closes the window later.
void CMainDlg::CloseWithoutAsking()
{
    const bool again = m_bClosingUnasked;
    m_bClosingUnasked = true;
    // Each dismissed dialog's exec returns once this call is over, innermost first.
    for (int guard = 0; guard < 16; ++guard) {
        // Rejecting a dialog hides it, so the next turn finds the one beneath. This window is
        // modal too, as it runs through exec, and marks the end. The limit of 16 keeps the loop
        // finite if new dialogs keep coming up.
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            break;
        // reject makes the dialog's exec return Rejected, so the handler that opened it takes its
        // Cancel path.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible())
            break; // one that will not go: at least the window closes around it
    }
    // A second call while the pass is still stopping does not wait again but closes the window at
    // once.
    if (!again && m_session.IsActive()) {
        m_session.Stop(); // RunEnded closes the window
        return;
    }
    done(QDialog::Rejected);
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    // Ignored in every case, so that Qt does not close the window on its own; after a Yes, OnClose
    // ends the dialog through done.
    event->ignore();
    OnClose();
}

void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // QDialog would press the default button on Enter and reject on Escape, which would close the
    // window without the question in OnClose.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        CStretchDialog::keyPressEvent(event);
    }
}

void CMainDlg::ConnectSession()
{
    // The window is also the session's prompt: questions that need an answer come through
    // AskYesNo, while everything else arrives as a signal.
    m_session.SetPrompt(this);
    connect(&m_session, &CSession::CommandsChanged, this, &CMainDlg::ShowCommands);
    connect(&m_session, &CSession::PassStarted, this, &CMainDlg::ShowPassStarted);
    connect(&m_session, &CSession::SiteStarted, this,
        [this](const CSiteResult& site) { AddRow(m_pList, QStringLiteral("SUBMITTING"), site.scriptUrl); });
    connect(&m_session, &CSession::SiteEnded, this, &CMainDlg::ShowSiteEnded);
    connect(&m_session, &CSession::InProgressChanged, this,
        [this](int sites) { m_pInProgress->setText(QString::number(sites)); });
    connect(&m_session, &CSession::MessageShown, this, &CMainDlg::ShowMessage);
    connect(&m_session, &CSession::PassEnded, this, &CMainDlg::ShowPassEnded);
}

void CMainDlg::ShowCommands(const CSession::Commands& commands)
{
    const std::tuple<CPictureButton*, int, bool> states[] = {
        { m_pStart, Ids::ID_START_SUBMISSION, commands.start },
        { m_pPause, Ids::ID_PAUSE_SUBMISSION, commands.pause },
        { m_pStop, Ids::ID_STOP_SUBMISSION, commands.stop },
    };
    for (const auto& [button, id, enabled] : states) {
        button->setEnabled(enabled);
        // The buttons live as long as the window, but the actions go with the menus in Shutdown,
        // so only the action can be null.
        if (QAction* action = Action(id))
            action->setEnabled(enabled);
    }
}

void CMainDlg::ShowPassStarted(const CSession::PassStart& start)
{
    m_pTotal->setText(QString::number(start.total));
    // A resumed pass goes on with the counts, rows and failures already shown; only the total is
    // refreshed. A new pass clears them all.
    if (start.resumed)
        return;
    m_pSucceeded->setText(QStringLiteral("0"));
    m_pFailed->setText(QStringLiteral("0"));
    m_pProgress->setValue(0);
    m_pList->setRowCount(0);
    m_failures.clear();
    m_pFailed->setToolTip(QString());
}

void CMainDlg::ShowSiteEnded(const CSession::SiteEnd& end)
{
    // The session sends running totals, so these are set and not added up. Only the failures by
    // outcome are counted here, for the tooltip; accepted and skipped sites are left out of it.
    m_pSucceeded->setText(QString::number(end.accepted));
    m_pFailed->setText(QString::number(end.rejected));
    AddRow(m_pList, end.status, end.result.scriptUrl, ResultText(end.result));
    if (end.result.outcome != ESiteOutcome::accepted && end.result.outcome != ESiteOutcome::skipped) {
        ++m_failures[end.result.outcome];
        m_pFailed->setToolTip(FailuresTip(m_failures));
    }
    m_pProgress->setValue(end.percent);
    // The answer view follows the slot whose site ended last.
    CPageController* page = &m_session.Browser(end.slot);
    // The controller is changed only when another slot's site ended, so a run of sites in the same
    // slot leaves the view alone.
    if (m_pBrowser && m_pBrowser->Controller() != page)
        m_pBrowser->ShowController(page);
}

void CMainDlg::ShowMessage(const CMessage& message)
{
    // While the window closes unasked, a box would hold it open with nobody there to answer.
    if (!m_bClosingUnasked)
        CMessageBox::Show(this, message);
}

// A worker may be the one asking and waiting, so the box is opened through m_dispatcher, which
// Shutdown ends before the session. The answer travels as 1 for Yes and 0 for the rest; a window
// that is closing answers No without showing anything.
bool CMainDlg::AskYesNo(const QString& text)
{
    return m_dispatcher.Call(
               [this, text] {
                   return !m_bClosingUnasked && CMessageBox::Confirm(this, text) == CMessageBox::AnswerYes ? 1 : 0;
               },
               0)
        != 0;
}

void CMainDlg::ShowPassEnded(int outcome)
{
    // The commands are brought up to date before RunFinished goes out, so a receiver sees the
    // state after the pass. The close comes last and completes a CloseWithoutAsking that had to
    // wait for the pass to stop.
    UpdateReportCommands();
    emit RunFinished(outcome);
    if (m_bClosingUnasked)
        done(QDialog::Rejected);
}
