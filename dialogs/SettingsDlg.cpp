/*
 * Edits the application's settings in a fixed form and can take the e-mail address and the
 * category from the PAD file. The constructor copies the settings into the controls, and only
 * accept writes them back. Reading the PAD is asynchronous: OnFillFromPad starts the check,
 * CPadFetchDlg offers to cancel it, and OnPadRead takes the result when Finished arrives. A
 * category the box does not list stays pending, as one extra item and in m_strNewCategory, until
 * accept adds it to the collection.
 */
#include "dialogs/SettingsDlg.h"

#include "dialogs/PadFetchDlg.h"
#include "pad/PadCheck.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/HoverTipComboBox.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>

// Both the settings and the categories are held by reference and must outlive the dialog. The
// controls are all created first and filled at the end, so the settings' lock is held only for the
// filling.
CSettingsDlg::CSettingsDlg(CAppSettings& settings, CCategoryList& categories, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_settings(settings)
    , m_categories(categories)
    , m_pPadCheck(new CPadCheck(this))
{
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(DialogUnits::ToPixels(font(), 260, 270));

    using DialogUnits::PlaceControl;
    auto label
        = [this](const QString& text, int x, int y, int cx) { PlaceControl(new QLabel(text, this), 0, x, y, cx, 8); };

    PlaceControl(new QGroupBox(QStringLiteral("Submit Options"), this), 0, 7, 4, 246, 98);
    label(QStringLiteral("PAD URL:"), 14, 22, 60);
    m_pPadUrl = PlaceControl(new QLineEdit(this), Ids::IDC_PAD_URL, 80, 20, 106, 12);
    m_pFillFromPad
        = PlaceControl(new QPushButton(QStringLiteral("Fill from PAD"), this), Ids::IDC_FILL_FROM_PAD, 189, 19, 57, 14);
    // With auto-default off, Enter presses Ok, the default button, even while this button has the
    // focus.
    m_pFillFromPad->setAutoDefault(false);
    m_pFillFromPad->setToolTip(QStringLiteral("Take the e-mail address and the category from the PAD file"));
    connect(m_pFillFromPad, &QPushButton::clicked, this, &CSettingsDlg::OnFillFromPad);
    // The box first: it has gone when OnPadRead shows a message.
    m_pPadFetch = new CPadFetchDlg(*m_pPadCheck, this);
    // Qt runs the slots of a signal in the order they were connected, so this connection must stay
    // below the construction of the box.
    connect(m_pPadCheck, &CPadCheck::Finished, this, &CSettingsDlg::OnPadRead);
    label(QStringLiteral("Author e-mail:"), 14, 42, 60);
    m_pEmail = PlaceControl(new QLineEdit(this), Ids::IDC_EMAIL, 80, 40, 166, 12);
    label(QStringLiteral("Categories:"), 14, 62, 60);
    m_pCategories = PlaceControl(new CHoverTipComboBox(this), Ids::IDC_CATEGORIES, 80, 60, 166, 14);
    // One line with three uses: the hint about missing categories, the progress of reading the
    // PAD, and what came of it.
    m_pNote = PlaceControl(new QLabel(this), Ids::IDC_SETTINGS_NOTE, 14, 79, 232, 18);
    m_pNote->setWordWrap(true);
    m_pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    label(QStringLiteral("Logfile:"), 7, 114, 60);
    m_pLogfile = PlaceControl(new QLineEdit(this), Ids::IDC_LOGFILE, 80, 112, 148, 12);
    m_pLogfile->setReadOnly(true);
    auto* browse
        = PlaceControl(new QPushButton(QStringLiteral("..."), this), Ids::IDC_BROWSE_LOGFILE, 231, 112, 22, 12);
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &CSettingsDlg::OnBrowseLogfile);

    // The delay changes only through the arrows (and the arrow keys): its text is read-only.
    label(QStringLiteral("Submission delay (sec):"), 7, 134, 85);
    m_pDelay = PlaceControl(new QSpinBox(this), Ids::IDC_DELAY_SPIN, 95, 132, 40, 12);
    // The spin box's inner edit field is reached as its child, and gets its own control name
    // besides that of the spin box.
    if (auto* edit = m_pDelay->findChild<QLineEdit*>()) {
        DialogUnits::NameControl(edit, Ids::IDC_DELAY);
        edit->setReadOnly(true);
    }
    label(QStringLiteral("Site time-out (sec, 0 = none):"), 7, 150, 110);
    m_pSiteTimeout = PlaceControl(new QSpinBox(this), Ids::IDC_SITE_TIMEOUT_SPIN, 120, 148, 44, 12);
    label(QStringLiteral("Sites at once:"), 7, 166, 110);
    m_pParallelSites = PlaceControl(new QSpinBox(this), Ids::IDC_PARALLEL_SITES_SPIN, 120, 164, 44, 12);
    m_pParallelSites->setToolTip(QStringLiteral("How many sites a pass sends to at the same time; a host still gets "
                                                "one request at a time, the delay apart"));
    m_pViewHtml = PlaceControl(
        new QCheckBox(QStringLiteral("View HTML when submitting"), this), Ids::IDC_VIEW_HTML, 7, 184, 150, 10);
    m_pManualMode
        = PlaceControl(new QCheckBox(QStringLiteral("Manual mode"), this), Ids::IDC_MANUAL_MODE, 7, 198, 150, 10);
    m_pSkipAccepted = PlaceControl(new QCheckBox(QStringLiteral("Skip sites that already accepted this version"), this),
        Ids::IDC_SKIP_ACCEPTED, 7, 212, 240, 10);
    m_pSkipAccepted->setToolTip(QStringLiteral("A pass sends nothing to a site that accepted the same PAD URL with the "
                                               "same program version, as the PAD check reads it"));
    m_pStrictPadCheck = PlaceControl(new QCheckBox(QStringLiteral("Treat the format's rules as errors"), this),
        Ids::IDC_STRICT_PAD_CHECK, 7, 226, 240, 10);
    m_pStrictPadCheck->setToolTip(QStringLiteral("The PAD check refuses a field that breaks the PAD format's rule, "
                                                 "or a link that answers wrongly, as sites that validate PAD files "
                                                 "do"));

    auto* ok = PlaceControl(new QPushButton(QStringLiteral("Ok"), this), Ids::IDC_OK, 146, 250, 50, 14);
    ok->setDefault(true);
    auto* cancel
        = PlaceControl(new QPushButton(QStringLiteral("Cancel"), this), Ids::IDC_CANCEL_BUTTON, 203, 250, 50, 14);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSettingsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CSettingsDlg::reject);

    // The values are read, and on OK written, under the settings' lock: a run's worker copies them.
    std::scoped_lock guard(m_settings.GetLock());
    // Unsorted, so entry i is category i; an index outside the box leaves it without a selection.
    const std::int32_t count = m_categories.GetCount();
    // Fixed for the life of the dialog: items 0 to m_nListedCategories - 1 are the collection's
    // categories, and the index m_nListedCategories is the place of a pending one.
    m_nListedCategories = count;
    for (std::int32_t i = 0; i < count; ++i)
        m_pCategories->addItem(m_categories.GetAt(i).m_strName);
    // With 5 categories a stored index from 0 to 4 is selected, while 5 or -1 selects nothing, and
    // accept then refuses until the user picks one.
    m_pCategories->setCurrentIndex(
        m_settings.categoryIndex >= 0 && m_settings.categoryIndex < count ? m_settings.categoryIndex : -1);
    // With categories present m_strHint stays empty, so OnPadRead can put it back into the note in
    // either case.
    if (count == 0) {
        // The box is too narrow for the whole hint; the line below holds it.
        m_strHint = NoCategoriesHint();
        m_pCategories->setPlaceholderText(m_strHint);
        m_pNote->setText(m_strHint);
    }

    m_pPadUrl->setText(m_settings.padURL);
    m_pEmail->setText(m_settings.email);
    m_pLogfile->setText(m_settings.logfileName);
    // A stored value outside its range shows as the nearest end of the range.
    const CAppSettings::Bounds delay = CAppSettings::Range(&CAppSettings::delay);
    // The range goes before the value: a new QSpinBox holds 0 to 99 and would cut a larger value
    // down. The value shown is also what Ok writes back, so a stored value outside the range is
    // replaced by the nearest end.
    m_pDelay->setRange(delay.minimum, delay.maximum);
    m_pDelay->setValue(m_settings.delay);
    const CAppSettings::Bounds timeout = CAppSettings::Range(&CAppSettings::siteTimeout);
    m_pSiteTimeout->setRange(timeout.minimum, timeout.maximum);
    m_pSiteTimeout->setValue(m_settings.siteTimeout);
    const CAppSettings::Bounds parallel = CAppSettings::Range(&CAppSettings::parallelSites);
    m_pParallelSites->setRange(parallel.minimum, parallel.maximum);
    m_pParallelSites->setValue(m_settings.parallelSites);
    m_pViewHtml->setChecked(m_settings.viewHTML);
    m_pManualMode->setChecked(m_settings.manualMode);
    m_pSkipAccepted->setChecked(m_settings.skipAccepted);
    m_pStrictPadCheck->setChecked(m_settings.strictPadCheck);
}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::SetPadTimeout(std::chrono::milliseconds timeout)
{
    m_pPadCheck->SetIdleTimeout(timeout);
}

QString CSettingsDlg::NoCategoriesHint()
{
    return QStringLiteral("No categories yet: add them in Configuration \u2192 Categories (Add standard categories)");
}

// Starts reading the PAD and returns at once; the disabled button, the note and the busy cursor
// last until OnPadRead undoes them. They are set before Start, so OnPadRead finds them in place
// however soon Finished comes.
void CSettingsDlg::OnFillFromPad()
{
    if (m_pPadCheck->IsRunning())
        return;
    m_pFillFromPad->setEnabled(false);
    m_pNote->setText(QStringLiteral("Reading the PAD file..."));
    setCursor(Qt::BusyCursor);
    // Only the fields are wanted here; the date and category checks belong to the PAD check.
    m_pPadCheck->Start(m_pPadUrl->text().trimmed(), QString(), QDate());
    // Must follow Start, as the box watches a check that is already started.
    m_pPadFetch->Watch();
}

// Runs at the end of every check, also a failed or cancelled one. The button, the cursor and the
// note are restored before the first return, so no way out leaves the dialog looking busy.
void CSettingsDlg::OnPadRead()
{
    m_pFillFromPad->setEnabled(true);
    unsetCursor();
    m_pNote->setText(m_strHint);
    // A cancelled check needs no message: the user ended it, or the dialog is closing.
    if (m_pPadCheck->IsAborted())
        return;
    if (!m_pPadCheck->IsPadRead()) {
        // The first finding serves as the reason; the general sentence covers a check that ended
        // without any.
        const auto& findings = m_pPadCheck->GetFindings();
        CMessageBox::Error(
            this, findings.empty() ? QStringLiteral("The PAD file cannot be read.") : findings.front().sentence);
        return;
    }

    const CPadFile& pad = m_pPadCheck->GetPad();
    // The e-mail address and the category are taken independently: one the PAD lacks leaves its
    // control as it was and adds a sentence to the note.
    QStringList said;
    const QString email = pad.GetEmail();
    if (email.isEmpty())
        said << QStringLiteral("The PAD gives no e-mail address.");
    else
        m_pEmail->setText(email);
    const QString category = pad.GetCategoryClass();
    if (category.isEmpty())
        said << QStringLiteral("The PAD gives no Program_Category_Class.");
    else if (SelectCategory(category))
        said << QStringLiteral("New category \"%1\": it is added to the categories on OK.").arg(category);
    // A PAD with a listed category but no address gives "Filled in from the PAD. The PAD gives no
    // e-mail address." With neither, only the two sentences about what is lacking appear.
    if (!email.isEmpty() || !category.isEmpty())
        said.prepend(QStringLiteral("Filled in from the PAD."));
    m_pNote->setText(said.join(QLatin1Char(' ')));
}

// Selects the category of this name and returns true when it is not among the listed ones, so that
// it is now pending. Names must match exactly, including case. The box holds at most one pending
// item, and m_strNewCategory is non-empty just while it does.
bool CSettingsDlg::SelectCategory(const QString& name)
{
    // With 5 listed categories a pending one is item 5; -1 means there is none.
    const int pending = m_strNewCategory.isEmpty() ? -1 : m_nListedCategories;
    for (int i = 0; i < m_nListedCategories; ++i) {
        if (m_pCategories->itemText(i) == name) {
            m_pCategories->setCurrentIndex(i);
            // A pending category an earlier PAD asked for is not wanted any more.
            if (pending >= 0) {
                // The selection has already moved to a listed item, which lies before this one, so
                // removing it shifts nothing.
                m_pCategories->removeItem(pending);
                m_strNewCategory.clear();
            }
            return false;
        }
    }
    // A second unknown name replaces the first: with 5 listed, "X" becomes item 5, and a later "Y"
    // renames item 5 instead of adding item 6.
    if (pending >= 0)
        m_pCategories->setItemText(pending, name);
    else
        m_pCategories->addItem(name);
    m_strNewCategory = name;
    m_pCategories->setCurrentIndex(m_nListedCategories);
    return true;
}

// Only puts the chosen path into the read-only field; the settings get it on Ok. A name typed
// without an extension gets ".log", so "pass" becomes "pass.log".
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

// All checks come first, so a refused Ok changes neither the settings nor the categories and
// leaves the dialog open.
void CSettingsDlg::accept()
{
    const QString padUrl = m_pPadUrl->text();
    const QString email = m_pEmail->text();
    const QString logfile = m_pLogfile->text();
    if (padUrl.isEmpty() || email.isEmpty() || logfile.isEmpty() || m_pCategories->currentIndex() < 0) {
        CMessageBox::Information(this, QStringLiteral("Please specify all application options."));
        return;
    }
    // Paths that differ only in case count as the same file and bring no message, though the new
    // spelling is still stored.
    if (logfile.compare(m_settings.logfileName, Qt::CaseInsensitive) != 0)
        CMessageBox::Information(this, QStringLiteral("Specified logfile will be created at the next startup."));

    // Stops a reading that is still going on; OnPadRead leaves the fields alone once the check is
    // aborted.
    m_pPadCheck->Abort();
    int categoryIndex = m_pCategories->currentIndex();
    // A pending category is added even if the user has since picked another. With 5 listed, a
    // selected item 5 is replaced by the index Add returns, while a selected item 2 stays 2.
    if (!m_strNewCategory.isEmpty()) {
        const std::int32_t added = m_categories.Add(CCategory(m_strNewCategory));
        if (categoryIndex == m_nListedCategories)
            categoryIndex = added;
    }

    // Taken only after the message boxes, so a run's worker never waits for the user to close one.
    // Writing all values under one lock keeps it from copying a mix of old and new settings.
    std::scoped_lock guard(m_settings.GetLock());
    m_settings.padURL = padUrl;
    m_settings.email = email;
    m_settings.categoryIndex = categoryIndex;
    m_settings.logfileName = logfile;
    m_settings.delay = m_pDelay->value();
    m_settings.viewHTML = m_pViewHtml->isChecked();
    m_settings.manualMode = m_pManualMode->isChecked();
    m_settings.siteTimeout = m_pSiteTimeout->value();
    m_settings.parallelSites = m_pParallelSites->value();
    m_settings.skipAccepted = m_pSkipAccepted->isChecked();
    m_settings.strictPadCheck = m_pStrictPadCheck->isChecked();
    QDialog::accept();
}

// Cancel, Escape and the close box all end here. The settings were not touched, and a pending
// category is dropped, as it exists only in this dialog.
void CSettingsDlg::reject()
{
    m_pPadCheck->Abort();
    QDialog::reject();
}
