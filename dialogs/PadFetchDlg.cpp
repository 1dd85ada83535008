/*
 * Shows a busy box while a CPadCheck runs and lets the user cancel it. Run ties the steps
 * together: it builds the box, starts the check, arms the delay through Watch and waits for the
 * result. The box opens only if the check is still running when the timer fires, so a quick one
 * passes without a flicker. The check's Finished signal stops the timer and hides the box.
 */
#include "dialogs/PadFetchDlg.h"

#include "pad/PadCheck.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

CPadFetchDlg::CPadFetchDlg(CPadCheck& check, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) // no close box
    , m_check(check)
    , m_pShow(new QTimer(this))
    , m_pCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(Ids::ControlName(Ids::IDD_PAD_FETCH));
    setWindowTitle(QStringLiteral("PAD file"));
    setModal(true);
    // A check that opens the PAD's links offers to leave them, now and next time.
    const bool links = check.GetLinks() != CPadCheck::ELinks::none;
    // The checkbox takes 14 more units: it fills 44 to 54 and moves Cancel from 46 down to 60.
    setFixedSize(DialogUnits::ToPixels(font(), 186, links ? 82 : 68));

    auto* status = new QLabel(QStringLiteral("Reading the PAD file..."), this);
    status->setObjectName(Ids::ControlName(Ids::IDC_PAD_FETCH_STATUS));
    status->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    DialogUnits::Place(status, 26, 11, 134, 8);

    auto* busy = new QProgressBar(this);
    busy->setTextVisible(false);
    // An empty range makes Qt draw a moving bar with no percentage.
    busy->setRange(0, 0);
    DialogUnits::Place(busy, 26, 25, 134, 14);

    m_pCancel->setObjectName(Ids::ControlName(Ids::IDC_PAD_FETCH_CANCEL));
    m_pCancel->setDefault(true);
    DialogUnits::Place(m_pCancel, 68, links ? 60 : 46, 50, 14);
    connect(m_pCancel, &QPushButton::clicked, this, &CPadFetchDlg::reject);
    if (links) {
        auto* offline = new QCheckBox(QStringLiteral("Do not open the PAD's links (offline)"), this);
        offline->setObjectName(Ids::ControlName(Ids::IDC_OFFLINE_PAD_CHECK));
        offline->setChecked(check.GetLinks() == CPadCheck::ELinks::offline);
        offline->setToolTip(QStringLiteral("The download address, the icon, the screenshot and the other pages the "
                                           "PAD gives are not opened; ticked while they are, the check ends with "
                                           "the fields"));
        DialogUnits::Place(offline, 26, 44, 150, 10);
        // Connected after setChecked, so setting the initial tick does not call SetLinks.
        connect(offline, &QCheckBox::toggled, this,
            [this](bool on) { m_check.SetLinks(on ? CPadCheck::ELinks::offline : CPadCheck::ELinks::online); });
    }

    m_pShow->setSingleShot(true);
    connect(m_pShow, &QTimer::timeout, this, [this] {
        if (m_check.IsRunning())
            show();
    });
    connect(&m_check, &CPadCheck::Finished, this, &CPadFetchDlg::OnFinished);
}

CPadFetchDlg::~CPadFetchDlg() = default;

void CPadFetchDlg::Watch()
{
    if (m_check.IsRunning())
        m_pShow->start(kShowAfter);
}

bool CPadFetchDlg::Run(
    CPadCheck& check, const QString& padUrl, const QString& submittedCategory, QDate today, QWidget* parent)
{
    CPadFetchDlg box(check, parent);
    // The box has to exist first, so that its connection catches a Finished sent as early as
    // during Start; Watch then finds nothing running and leaves the timer alone.
    check.Start(padUrl, submittedCategory, today);
    box.Watch();
    return check.WaitForFinished();
}

// Escape ends up here too, so it cancels the check just as the button does.
void CPadFetchDlg::reject()
{
    m_check.Abort(); // its Finished hides the box
    QDialog::reject();
}

void CPadFetchDlg::OnFinished()
{
    // Keeps the box from opening after a check that ended within the delay.
    m_pShow->stop();
    hide();
}
