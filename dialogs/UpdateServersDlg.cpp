/*
 * Downloads a server list, checks it against the request methods it was given, and closes by
 * itself with a result or an error text. exec() clears the last result and starts the fetch; the
 * fetch's Progress signal moves the bar, and its Finished signal brings OnFetched, which runs the
 * check and accepts or rejects. A cancelled run leaves both the result and the error text empty,
 * which is how a caller tells it from a failed one.
 */
#include "dialogs/UpdateServersDlg.h"

#include "platform/Failure.h"
#include "resources/ResourceIds.h"
#include "storage/ServerListFetch.h"
#include "storage/ServersUpdate.h"
#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

CUpdateServersDlg::CUpdateServersDlg(const QString& source, const CRequestMethodSet& methods, QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) // no close box
    , m_strSource(source)
    , m_methods(methods)
    , m_pFetch(new CServerListFetch(this))
    , m_pStatus(new QLabel(QStringLiteral("Static"), this))
    , m_pProgress(new QProgressBar(this))
    , m_pCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(Ids::ControlName(Ids::IDD_UPDATE_SERVERS));
    setWindowTitle(QStringLiteral("Update servers database"));
    setModal(true);
    setFixedSize(DialogUnits::ToPixels(font(), 186, 68));

    m_pStatus->setObjectName(Ids::ControlName(Ids::IDC_UPDATE_STATUS));
    m_pStatus->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    DialogUnits::Place(m_pStatus, 26, 11, 134, 8);

    m_pProgress->setObjectName(Ids::ControlName(Ids::IDC_PROGRESS));
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    DialogUnits::Place(m_pProgress, 26, 25, 134, 14);

    m_pCancel->setObjectName(Ids::ControlName(Ids::IDC_UPDATE_CANCEL));
    m_pCancel->setDefault(true);
    DialogUnits::Place(m_pCancel, 68, 46, 50, 14);
    connect(m_pCancel, &QPushButton::clicked, this, &CUpdateServersDlg::reject);

    connect(m_pFetch, &CServerListFetch::Progress, this, &CUpdateServersDlg::OnProgress);
    connect(m_pFetch, &CServerListFetch::Finished, this, &CUpdateServersDlg::OnFetched);
}

CUpdateServersDlg::~CUpdateServersDlg() = default;

void CUpdateServersDlg::SetTimeout(int seconds)
{
    m_pFetch->SetTimeout(seconds);
}

// Clearing both members first lets one dialog run again without showing the last run's result or
// error.
int CUpdateServersDlg::exec()
{
    m_update.clear();
    m_strError.clear();
    m_pStatus->setText(QStringLiteral("Downloading the server list..."));
    // The fetch reports only once the dialog's own loop runs, so the window is up before anything
    // can close it.
    m_pFetch->Start(m_strSource);
    return QDialog::exec();
}

// Cancel and Escape both come here. m_strError stays empty, so the caller sees no error for a
// cancel.
void CUpdateServersDlg::reject()
{
    m_pFetch->Abort();
    m_update.clear();
    QDialog::reject();
}

// The download fills the bar up to 90: 500 of 1000 bytes give 45. The product is taken in 64 bits,
// so a large download does not overflow an int.
void CUpdateServersDlg::OnProgress(qint64 received, qint64 total)
{
    if (total <= 0) {
        m_pProgress->setRange(0, 0); // size unknown: a busy bar
        return;
    }
    m_pProgress->setRange(0, 100);
    // The check that follows takes the last part of the bar.
    m_pProgress->setValue(static_cast<int>(received * 90 / total));
}

void CUpdateServersDlg::OnFetched()
{
    if (m_pFetch->GetState() == CServerListFetch::Aborted)
        return; // reject() has already closed the dialog
    if (m_pFetch->GetState() != CServerListFetch::Succeeded) {
        m_strError = m_pFetch->GetErrorText();
        QDialog::reject();
        return;
    }
    // A download of unknown size left the range at 0 to 0, where 90 could not be shown.
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(90);
    m_pStatus->setText(QStringLiteral("Checking the server list..."));
    try {
        // Check throws CFailure for a list it refuses, so m_update is assigned only on success and
        // stays empty otherwise.
        m_update = CServersUpdate::Check(m_pFetch->GetData(), m_methods, m_pFetch->GetSource());
    } catch (const CFailure& failure) {
        m_strError = failure.GetMessage();
        QDialog::reject();
        return;
    }
    m_pProgress->setValue(100);
    m_pStatus->setText(QStringLiteral("The server list is complete."));
    accept();
}
