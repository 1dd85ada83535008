#pragma once

#include "data/ServerList.h"
#include "dialogs/ListEditDlg.h"
#include "submission/RequestMethodSet.h"

#include <QSet>

class CHistory;
struct CSiteHealth;
class QPushButton;

// Dialog 130: the servers database in the order of a run, with Add, Modify and Delete through the
// server description editor. Every change goes straight into the collection, at the same index as
// in the list. With the history of passes, each site shows its last result and its health, and can
// be set aside (every pass passes it over) or taken back; the list may be sorted by any column,
// which changes only the view.
class CServersDlg : public CListEditDlg {
    Q_OBJECT

public:
    // How many passes in a row without a page the one command sets a site aside for.
    static constexpr int kNoPagePasses = 3;

    CServersDlg(CServerList& servers, CRequestMethodSet methods, QWidget* parent = nullptr);

    // The history the health comes from and the set-aside marks go to; nullptr: none can be used
    // (every site shows "never sent", and nothing can be set aside).
    void SetHistory(CHistory* history);

    // The six cells of a site that servers.dat holds: script URL, method name, the three variables,
    // sought substring (the list shows the last result and the health after the script URL).
    static QStringList RowOf(const CServerDescription& server);

protected:
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;

private:
    // Row `row` with its health from the history (read again).
    void ShowRow(int row);
    void ShowRow(int row, const CSiteHealth& health);
    void UpdateSetAside();
    void OnSetAside();
    void OnSetAsideNoPage();

    CServerList& m_servers;
    CRequestMethodSet m_methods;
    CHistory* m_pHistory = nullptr;
    QSet<QString> m_setAside; // script URLs
    QPushButton* m_pSetAside;
    QPushButton* m_pSetAsideNoPage;
};
