#pragma once

#include "data/ServerDescription.h"
#include "submission/RequestMethodSet.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// Dialog 131, the server description editor: fills its fields from `server`, offers the methods
// of `methods` as request types, and on OK writes them back. Every field but the sought substring
// must be filled, and the description must fit on one line of servers.dat.
class CServerEditDlg : public QDialog {
    Q_OBJECT

public:
    enum Mode { ModeAdd = 0, ModeModify = 1 };

    CServerEditDlg(CServerDescription& server, const CRequestMethodSet& methods, int mode, QWidget* parent = nullptr);

    void accept() override;

    // The message that refuses `server`, or an empty text when it can be stored.
    static QString CheckDescription(const CServerDescription& server);

private:
    CServerDescription& m_server;
    CRequestMethodSet m_methods;
    QLineEdit* m_pScriptUrl;
    QComboBox* m_pMethod;
    QLineEdit* m_pPadVar;
    QLineEdit* m_pCategoryVar;
    QLineEdit* m_pEmailVar;
    QLineEdit* m_pSought;
};
