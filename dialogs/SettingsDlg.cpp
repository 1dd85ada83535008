#include "dialogs/SettingsDlg.h"

#include "widgets/MessageBox.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/HoverTipComboBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

CSettingsDlg::CSettingsDlg(CAppSettings& settings, const CCategoryList& categories, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_settings(settings)
    , m_categories(categories)
{
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(DialogUnits::ToPixels(font(), 260, 192));

    using DialogUnits::PlaceControl;
    auto label
        = [this](const QString& text, int x, int y, int cx) { PlaceControl(new QLabel(text, this), 0, x, y, cx, 8); };

    PlaceControl(new QGroupBox(QStringLiteral("Submit Options"), this), 0, 7, 4, 246, 80);
    label(QStringLiteral("PAD URL:"), 14, 22, 60);
    m_pPadUrl = PlaceControl(new QLineEdit(this), Ids::IDC_PAD_URL, 80, 20, 166, 12);
    label(QStringLiteral("Author e-mail:"), 14, 42, 60);
    m_pEmail = PlaceControl(new QLineEdit(this), Ids::IDC_EMAIL, 80, 40, 166, 12);
    label(QStringLiteral("Categories:"), 14, 62, 60);
    m_pCategories = PlaceControl(new CHoverTipComboBox(this), Ids::IDC_CATEGORIES, 80, 60, 166, 14);

    label(QStringLiteral("Logfile:"), 7, 96, 60);
    m_pLogfile = PlaceControl(new QLineEdit(this), Ids::IDC_LOGFILE, 80, 94, 148, 12);
    m_pLogfile->setReadOnly(true);
    auto* browse = PlaceControl(new QPushButton(QStringLiteral("..."), this), Ids::IDC_BROWSE_LOGFILE, 231, 94, 22, 12);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CSettingsDlg::OnBrowseLogfile);

    // The delay changes only through the arrows (and the arrow keys): its text is read-only.
    label(QStringLiteral("Submission delay (sec):"), 7, 116, 85);
    m_pDelay = PlaceControl(new QSpinBox(this), Ids::IDC_DELAY_SPIN, 95, 114, 40, 12);
    if (auto* edit = m_pDelay->findChild<QLineEdit*>()) {
        DialogUnits::NameControl(edit, Ids::IDC_DELAY);
        edit->setReadOnly(true);
    }
    m_pViewHtml = PlaceControl(
        new QCheckBox(QStringLiteral("View HTML when submitting"), this), Ids::IDC_VIEW_HTML, 7, 134, 150, 10);
    m_pManualMode
        = PlaceControl(new QCheckBox(QStringLiteral("Manual mode"), this), Ids::IDC_MANUAL_MODE, 7, 148, 150, 10);

    auto* ok = PlaceControl(new QPushButton(QStringLiteral("Ok"), this), Ids::IDC_OK, 146, 172, 50, 14);
    ok->setDefault(true);
    auto* cancel
        = PlaceControl(new QPushButton(QStringLiteral("Cancel"), this), Ids::IDC_CANCEL_BUTTON, 203, 172, 50, 14);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);

    // Unsorted, so entry i is category i; an index outside the box leaves it without a selection.
    const std::int32_t count = m_categories.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        m_pCategories->addItem(m_categories.GetAt(i).m_strName);
    m_pCategories->setCurrentIndex(
        m_settings.categoryIndex >= 0 && m_settings.categoryIndex < count ? m_settings.categoryIndex : -1);

    m_pPadUrl->setText(m_settings.padURL);
    m_pEmail->setText(m_settings.email);
    m_pLogfile->setText(m_settings.logfileName);
    // A stored delay outside 1 to 60 shows as the nearest end of the range.
    m_pDelay->setRange(1, 60);
    m_pDelay->setValue(m_settings.delay);
    m_pViewHtml->setChecked(m_settings.viewHTML);
    m_pManualMode->setChecked(m_settings.manualMode);
}

void CSettingsDlg::OnBrowseLogfile()
{
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setNameFilter(QStringLiteral("Log files (*.log)"));
    dialog.selectFile(QStringLiteral("*.log"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_pLogfile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void CSettingsDlg::accept()
{
    const QString padUrl = m_pPadUrl->text();
    const QString email = m_pEmail->text();
    const QString logfile = m_pLogfile->text();
    if (padUrl.isEmpty() || email.isEmpty() || logfile.isEmpty() || m_pCategories->currentIndex() < 0) {
        CMessageBox::Information(this, QStringLiteral("Please specify all application options."));
        return;
    }
    if (logfile.compare(m_settings.logfileName, Qt::CaseInsensitive) != 0)
        CMessageBox::Information(this, QStringLiteral("Specified logfile will be created at the next startup."));

    m_settings.padURL = padUrl;
    m_settings.email = email;
    m_settings.categoryIndex = m_pCategories->currentIndex();
    m_settings.logfileName = logfile;
    m_settings.delay = m_pDelay->value();
    m_settings.viewHTML = m_pViewHtml->isChecked();
    m_settings.manualMode = m_pManualMode->isChecked();
    QDialog::accept();
}
