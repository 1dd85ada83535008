#include "dialogs/ServersDlg.h"

#include "dialogs/ServerEditDlg.h"
#include "resources/ResourceIds.h"
#include "submission/RequestMethod.h"

CServersDlg::CServersDlg(CServerList& servers, CRequestMethodSet methods, QWidget* parent)
    : CListEditDlg(QStringLiteral("Servers"), Ids::IDC_SERVERS_LIST, parent)
    , m_servers(servers)
    , m_methods(std::move(methods))
{
    SetColumns({ QStringLiteral("Script URL"), QStringLiteral("Request method"), QStringLiteral("PAD variable"),
                   QStringLiteral("Category variable"), QStringLiteral("E-mail variable"),
                   QStringLiteral("Sought substring") },
        { 100, 100, 100, 100, 100, 100 });
    QList<QStringList> rows;
    const std::int32_t count = m_servers.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        rows.append(RowOf(m_servers.GetAt(i)));
    FillList(rows);
}

QStringList CServersDlg::RowOf(const CServerDescription& server)
{
    return { server.m_strScriptUrl, server.m_pMethod ? server.m_pMethod->GetName() : QString(), server.m_strPadVar,
        server.m_strCategoryVar, server.m_strEmailVar, server.m_strSought };
}

void CServersDlg::OnAdd()
{
    CServerDescription server;
    CServerEditDlg dialog(server, m_methods, CServerEditDlg::ModeAdd, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_servers.Add(server);
    AppendRow(RowOf(server));
    SelectRow(RowCount() - 1);
}

void CServersDlg::OnModify()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    CServerDescription server = m_servers.GetAt(row);
    CServerEditDlg dialog(server, m_methods, CServerEditDlg::ModeModify, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_servers.SetAt(row, server);
        SetRow(row, RowOf(server));
    }
    SelectRow(row);
}

void CServersDlg::OnDelete()
{
    const int row = ConfirmedRowToDelete();
    if (row < 0)
        return;
    m_servers.RemoveAt(row);
    RemoveRow(row);
}
