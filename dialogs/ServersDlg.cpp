/*
 * Shows the servers database as a table and edits it in place, with the history of passes as an
 * optional second source. Row numbers here are indexes into the collection; ViewRow turns one into
 * the position in the sorted view. m_setAside is a copy of the history's marks, which SetHistory
 * reloads and OnSetAside keeps in step. The handlers change the collection or the history first,
 * then the row, and end by bringing the set-aside buttons up to date.
 */
#include "dialogs/ServersDlg.h"

#include "dialogs/ServerEditDlg.h"
#include "history/History.h"
#include "resources/ResourceIds.h"
#include "submission/RequestMethod.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBox.h"

#include <QPalette>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The history's two columns come right after the script URL, where they show without scrolling.
QStringList Cells(const CServerDescription& server, const CSiteHealth& health, bool setAside)
{
    // RowOf gives six cells, and the two inserts make eight, in the order of the columns set in
    // the constructor: URL, last result, health, method and so on. The insert at 1 must come
    // first, as the one at 2 counts on it.
    QStringList cells = CServersDlg::RowOf(server);
    cells.insert(1, health.LastResultText());
    cells.insert(2, setAside ? health.HealthText() + QStringLiteral(" (set aside)") : health.HealthText());
    return cells;
}

} // namespace

CServersDlg::CServersDlg(CServerList& servers, CRequestMethodSet methods, QWidget* parent)
    : CListEditDlg(QStringLiteral("Servers"), Ids::IDC_SERVERS_LIST, parent)
    , m_servers(servers)
    , m_methods(std::move(methods))
{
    // The list leaves room below it for the set-aside commands.
    DialogUnits::Place(List(), 7, 30, 299, 149);
    m_pSetAside = DialogUnits::PlaceControl(
        new QPushButton(QStringLiteral("Set aside"), this), Ids::IDC_SET_ASIDE, 7, 183, 60, 14);
    m_pSetAside->setAutoDefault(false);
    m_pSetAside->setToolTip(QStringLiteral("Every pass passes over a site set aside, until it is taken back; it stays "
                                           "in the servers database"));
    m_pSetAsideNoPage = DialogUnits::PlaceControl(
        new QPushButton(
            QStringLiteral("Set aside the sites with no page in their last %1 passes").arg(kNoPagePasses), this),
        Ids::IDC_SET_ASIDE_NO_PAGE, 71, 183, 235, 14);
    m_pSetAsideNoPage->setAutoDefault(false);
    connect(m_pSetAside, &QPushButton::clicked, this, &CServersDlg::OnSetAside);
    connect(m_pSetAsideNoPage, &QPushButton::clicked, this, &CServersDlg::OnSetAsideNoPage);
    connect(List(), &QTableWidget::itemSelectionChanged, this, &CServersDlg::UpdateSetAside);

    SetColumns(
        { QStringLiteral("Script URL"), QStringLiteral("Last result"), QStringLiteral("Health"),
            QStringLiteral("Request method"), QStringLiteral("PAD variable"), QStringLiteral("Category variable"),
            QStringLiteral("E-mail variable"), QStringLiteral("Sought substring") },
        { 100, 140, 220, 100, 100, 100, 100, 100 });
    // No history is known yet, so the rows start with an empty health; SetHistory fills in the
    // real one.
    QList<QStringList> rows;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        rows.append(Cells(m_servers.GetAt(i), CSiteHealth(), false));
    FillList(rows);
    AllowSorting();
    UpdateSetAside();
}

// Reloads the marks and the health of every row, and may be called again with the same history to
// refresh them, as OnSetAsideNoPage does. The pointer is kept, so the history must live as long as
// the dialog uses it.
void CServersDlg::SetHistory(CHistory* history)
{
    m_pHistory = history;
    m_setAside = history ? history->SetAsideSites() : QSet<QString>();
    QStringList urls;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        urls.append(m_servers.GetAt(i).m_strScriptUrl);
    // One query covers all the sites, where ShowRow(int) would ask the history once per row.
    const QHash<QString, CSiteHealth> health = history ? history->Health(urls) : QHash<QString, CSiteHealth>();
    // Sorted once at the end, not after every row.
    const bool sorting = List()->isSortingEnabled();
    List()->setSortingEnabled(false);
    List()->setUpdatesEnabled(false);
    // value() gives a default CSiteHealth for a URL the history did not return.
    for (std::int32_t i = 0; i < count; ++i)
        ShowRow(i, health.value(urls[i]));
    List()->setUpdatesEnabled(true);
    List()->setSortingEnabled(sorting);
    UpdateSetAside();
}

// A description without a method gets an empty cell there, so the number of cells stays the same.
QStringList CServersDlg::RowOf(const CServerDescription& server)
{
    return { server.m_strScriptUrl, server.m_pMethod ? server.m_pMethod->GetName() : QString(), server.m_strPadVar,
        server.m_strCategoryVar, server.m_strEmailVar, server.m_strSought };
}

void CServersDlg::ShowRow(int row)
{
    const QString url = m_servers.GetAt(row).m_strScriptUrl;
    ShowRow(row, m_pHistory ? m_pHistory->SiteHealth(url) : CSiteHealth());
}

// Takes the mark from m_setAside, so a caller that changes a mark must update that set before
// calling.
void CServersDlg::ShowRow(int row, const CSiteHealth& health)
{
    const CServerDescription server = m_servers.GetAt(row);
    const bool aside = m_setAside.contains(server.m_strScriptUrl);
    // The cells are set before the row's place is looked up, because new text can move the row in
    // a sorted view.
    SetRow(row, Cells(server, health, aside));
    // A site set aside is greyed.
    const int at = ViewRow(row);
    // The empty brush removes the grey again when a site is taken back.
    const QBrush text = aside ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int column = 0; column < List()->columnCount() && at >= 0; ++column) {
        if (QTableWidgetItem* item = List()->item(at, column)) {
            item->setForeground(text);
            // The history's texts are longer than their columns.
            if (column == 1 || column == 2)
                item->setToolTip(item->text());
        }
    }
}

void CServersDlg::UpdateSetAside()
{
    // While a row is being removed the list may name a row the database no longer has.
    int row = SelectedRow();
    // OnDelete shortens the collection before the list. When the last of five sites goes, the
    // count is already 4 while the list may still name row 4, which GetAt could not serve.
    if (row >= m_servers.GetCount())
        row = -1;
    const bool aside = row >= 0 && m_setAside.contains(m_servers.GetAt(row).m_strScriptUrl);
    m_pSetAside->setText(aside ? QStringLiteral("Take back") : QStringLiteral("Set aside"));
    m_pSetAside->setEnabled(m_pHistory && row >= 0);
    m_pSetAsideNoPage->setEnabled(m_pHistory && m_servers.GetCount() > 0);
}

// Turns the mark of the selected site over. The history is written first and m_setAside follows
// only on success, so after a failure the list still shows what is stored.
void CServersDlg::OnSetAside()
{
    const int row = SelectedRow();
    if (!m_pHistory || row < 0)
        return;
    const QString url = m_servers.GetAt(row).m_strScriptUrl;
    const bool aside = !m_setAside.contains(url);
    if (!m_pHistory->SetAside(url, aside)) {
        CMessageBox::Error(this,
            QStringLiteral("The history of passes (history.sqlite) could not be changed: %1").arg(m_pHistory->Error()));
        return;
    }
    if (aside)
        m_setAside.insert(url);
    else
        m_setAside.remove(url);
    ShowRow(row);
    // Selects the site again, since its new health text can move it in a sorted view.
    SelectRow(row);
    UpdateSetAside();
}

void CServersDlg::OnSetAsideNoPage()
{
    if (!m_pHistory)
        return;
    QStringList urls;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        urls.append(m_servers.GetAt(i).m_strScriptUrl);
    const std::optional<QStringList> setAside = m_pHistory->SetAsideWithNoPage(urls, kNoPagePasses);
    // No value means the history failed; an empty list means it worked but no site qualified,
    // which is reported below as a plain message.
    if (!setAside) {
        CMessageBox::Error(this,
            QStringLiteral("The history of passes (history.sqlite) could not be changed: %1").arg(m_pHistory->Error()));
        return;
    }
    const int selected = SelectedRow();
    // The marks changed in the history only, so they are read back from there, and the selection
    // is restored afterwards.
    SetHistory(m_pHistory);
    SelectRow(selected);
    CMessageBox::Information(this,
        setAside->isEmpty()
            ? QStringLiteral("No site brought no page in its last %1 passes: none was set aside.").arg(kNoPagePasses)
            : QStringLiteral("%1 sites set aside.").arg(setAside->size()));
}

void CServersDlg::OnAdd()
{
    // The editor fills this local description only on Ok, so cancelling adds nothing.
    CServerDescription server;
    CServerEditDlg dialog(server, m_methods, CServerEditDlg::ModeAdd, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_servers.Add(server);
    AppendRow(Cells(server, CSiteHealth(), false));
    // The URL may already have a history or a mark, which the plain cells just appended do not
    // show.
    ShowRow(RowCount() - 1);
    SelectRow(RowCount() - 1);
    UpdateSetAside();
}

void CServersDlg::OnModify()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // Works on a copy, so the collection changes only after Ok. If the URL was changed, ShowRow
    // looks up the health and the mark of the new one.
    CServerDescription server = m_servers.GetAt(row);
    CServerEditDlg dialog(server, m_methods, CServerEditDlg::ModeModify, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_servers.SetAt(row, server);
        ShowRow(row);
    }
    SelectRow(row);
    UpdateSetAside();
}

void CServersDlg::OnDelete()
{
    const int row = ConfirmedRowToDelete();
    // Negative when there is no row to delete.
    if (row < 0)
        return;
    // The index is valid for both the collection and the list, so both removals must use the same
    // one, with nothing in between that shifts it.
    m_servers.RemoveAt(row);
    RemoveRow(row);
    // The selection moved while the row went: the command follows the site selected now.
    UpdateSetAside();
}
