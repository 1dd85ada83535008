#pragma once

#include "data/ServerDescription.h"
#include "submission/RequestMethodSet.h"

#include <QDialog>
#include <QString>

#include <vector>

class CServerListFetch;
class QLabel;
class QProgressBar;
class QPushButton;

// Dialog 152, "Update servers database": reads the server list from its source, shows the download
// and the check with the progress bar and the status line, and closes by itself. Accepted with the
// checked descriptions; rejected when the user cancels (at any moment: the Cancel button, Escape)
// or the list is refused, which GetErrorText then explains. It changes no database itself.
class CUpdateServersDlg : public QDialog {
    Q_OBJECT

public:
    CUpdateServersDlg(const QString& source, const CRequestMethodSet& methods, QWidget* parent = nullptr);
    ~CUpdateServersDlg() override;

    // Seconds without data from the server before the download fails (for tests).
    void SetTimeout(int seconds);

    const std::vector<CServerDescription>& GetUpdate() const { return m_update; }
    // Empty when the user cancelled.
    const QString& GetErrorText() const { return m_strError; }

    int exec() override;
    void reject() override;

private:
    void OnProgress(qint64 received, qint64 total);
    void OnFetched();

    QString m_strSource;
    CRequestMethodSet m_methods;
    CServerListFetch* m_pFetch;
    QLabel* m_pStatus;
    QProgressBar* m_pProgress;
    QPushButton* m_pCancel;
    std::vector<CServerDescription> m_update;
    QString m_strError;
};
