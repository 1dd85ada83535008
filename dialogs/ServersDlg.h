#pragma once

#include "data/ServerList.h"
#include "dialogs/ListEditDlg.h"
#include "submission/RequestMethodSet.h"

// Dialog 130: the servers database in the order of a run, with Add, Modify and Delete through the
// server description editor. Every change goes straight into the collection, at the same index as
// in the list.
class CServersDlg : public CListEditDlg {
    Q_OBJECT

public:
    CServersDlg(CServerList& servers, CRequestMethodSet methods, QWidget* parent = nullptr);

    // The six cells of a row: script URL, method name, the three variables, sought substring.
    static QStringList RowOf(const CServerDescription& server);

protected:
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;

private:
    CServerList& m_servers;
    CRequestMethodSet m_methods;
};
