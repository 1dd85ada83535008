#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks where the server list of "Update servers database" comes from: a file (typed or picked
// with "Browse...") or an http or https address.
class CUpdateSourceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CUpdateSourceDlg(QWidget* parent = nullptr);

    QString GetSource() const;
    void SetSource(const QString& source);

private:
    void OnBrowse();

    QLineEdit* m_pSource;
};
