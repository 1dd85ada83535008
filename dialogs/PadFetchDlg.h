#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <chrono>

class CPadCheck;
class QPushButton;
class QTimer;

// A modal box with a busy bar and Cancel while a PAD check (CPadCheck) fetches its file for the
// window or a dialog, so a slow or silent server never holds them up: Cancel (or Esc) aborts the
// check, which then ends without findings. It shows itself only once the check has run for
// kShowAfter, so a local file or a quick server never flashes it, and hides when the check ends.
//
//   if (!CPadFetchDlg::Run(check, url, category, QDate::currentDate(), this))
//       return; // cancelled
class CPadFetchDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShowAfter { 500 };

    CPadFetchDlg(CPadCheck& check, QWidget* parent);
    ~CPadFetchDlg() override;

    // After the check has been started: shows the box kShowAfter later unless the check has ended.
    void Watch();

    // Starts `check` with these arguments (see CPadCheck::Start) and turns the event loop, with the
    // box, until it ends; false when the user cancelled it.
    static bool Run(
        CPadCheck& check, const QString& padUrl, const QString& submittedCategory, QDate today, QWidget* parent);

    void reject() override;

private:
    void OnFinished();

    CPadCheck& m_check;
    QTimer* m_pShow;
    QPushButton* m_pCancel;
};
