/*
 * Builds the box that lists the findings of a PAD check, all of it in the constructor: a heading
 * from CPadCheck::Verdict, a table with one row per finding in the order given, and buttons that
 * depend on the mode. The caller learns the user's choice from the dialog's result code. Controls
 * are placed in dialog units under resource ids, and the layout map names the same ids, so a
 * control whose id changes must be changed in both places.
 */
#include "dialogs/PadFindingsDlg.h"

#include "pad/PadCheck.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

// Holds the buttons of both modes, although one box creates only those of its own mode. The entry
// with id -1 ends the table, since GetLayoutMap hands out a bare pointer without a length.
const CStretchDialog::LayoutMapEntry s_layoutMap[] = {
    { Ids::IDC_PAD_FINDINGS_TEXT, CStretchDialog::StretchRight },
    { Ids::IDC_PAD_FINDINGS_LIST, CStretchDialog::StretchRight | CStretchDialog::StretchBottom },
    { Ids::IDC_PAD_START_ANYWAY, CStretchDialog::MoveRight | CStretchDialog::MoveBottom },
    { Ids::IDC_CANCEL_BUTTON, CStretchDialog::MoveRight | CStretchDialog::MoveBottom },
    { Ids::IDC_PAD_CLOSE, CStretchDialog::MoveRight | CStretchDialog::MoveBottom },
    { -1, 0 },
};

} // namespace

// The mode decides two things only: whether the heading goes on to ask about starting, and which
// buttons are made. The table is the same in both.
CPadFindingsDlg::CPadFindingsDlg(const std::vector<CPadFinding>& findings, EMode mode, QWidget* parent)
    : CStretchDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    using DialogUnits::PlaceControl;
    setObjectName(Ids::ControlName(Ids::IDD_PAD_FINDINGS));
    setWindowTitle(QStringLiteral("PAD check"));
    resize(DialogUnits::ToPixels(font(), 380, 190));

    QString heading = CPadCheck::Verdict(findings);
    if (mode == ModeBeforeStart)
        heading += QStringLiteral(" Download sites may refuse or misfile this PAD file. Start the submission anyway?");
    auto* text = PlaceControl(new QLabel(heading, this), Ids::IDC_PAD_FINDINGS_TEXT, 7, 7, 366, 18);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* list = PlaceControl(new QTableWidget(0, 3, this), Ids::IDC_PAD_FINDINGS_LIST, 7, 28, 366, 135);
    list->setHorizontalHeaderLabels({ QStringLiteral("Severity"), QStringLiteral("Field"), QStringLiteral("Problem") });
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With sorting on, setItem could move a row that is only half filled; off, the rows also keep
    // the order of the findings.
    list->setSortingEnabled(false);
    list->setShowGrid(false);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionsClickable(false);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The last column takes the width the first two leave, so resizing the window changes it and,
    // through the connection below, the row heights.
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, DialogUnits::ToPixels(font(), 45, 0).width());
    list->setColumnWidth(1, DialogUnits::ToPixels(font(), 90, 0).width());
    // Sentences are longer than the list is wide: rows grow to hold them whole, also as the
    // window is resized.
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    // Queued: while the header is still laying out its sections, rows measure the old widths.
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, list, &QTableWidget::resizeRowsToContents,
        Qt::QueuedConnection);
    for (const CPadFinding& finding : findings) {
        const int row = list->rowCount();
        list->insertRow(row);
        auto* severity = new QTableWidgetItem(
            style()->standardIcon(
                finding.severity == CPadFinding::error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning),
            CPadCheck::SeverityName(finding.severity));
        // The element's name is what an author looks for; its place in the file is in the tip.
        auto* field = new QTableWidgetItem(finding.field.section(QLatin1Char('/'), -1));
        // A field "A/B/C" shows as "C" in the cell and whole in the tip; without a slash both are
        // the same.
        field->setToolTip(finding.field);
        list->setItem(row, 0, severity);
        list->setItem(row, 1, field);
        // The rule id, as the console and the log give it: what to look up, or to search for.
        list->setItem(row, 2,
            new QTableWidgetItem(finding.rule.isEmpty()
                    ? finding.sentence
                    : finding.sentence + QStringLiteral(" [") + finding.rule + u']'));
    }
    // Measures the rows once now; the queued connection above acts only when the event loop runs.
    list->resizeRowsToContents();
    if (list->rowCount() > 0)
        list->selectRow(0);

    if (mode == ModeBeforeStart) {
        auto* start = PlaceControl(
            new QPushButton(QStringLiteral("Start anyway"), this), Ids::IDC_PAD_START_ANYWAY, 261, 169, 55, 14);
        auto* cancel
            = PlaceControl(new QPushButton(QStringLiteral("Cancel"), this), Ids::IDC_CANCEL_BUTTON, 318, 169, 55, 14);
        // Enter must not start a pass the author was just warned about.
        start->setAutoDefault(false);
        cancel->setDefault(true);
        connect(start, &QPushButton::clicked, this, &CPadFindingsDlg::accept);
        connect(cancel, &QPushButton::clicked, this, &CPadFindingsDlg::reject);
        // Focus on Cancel makes Space press it too, not only Enter.
        cancel->setFocus();
    } else {
        auto* close
            = PlaceControl(new QPushButton(QStringLiteral("Close"), this), Ids::IDC_PAD_CLOSE, 318, 169, 55, 14);
        close->setDefault(true);
        // Close accepts while Escape rejects, so in this mode the result code carries no answer.
        connect(close, &QPushButton::clicked, this, &CPadFindingsDlg::accept);
        close->setFocus();
    }
    InitLayout(CStretchDialog::WithGrip, CStretchDialog::MinSizeIsInitial);
}

// The table is static, so the pointer stays valid for the life of the dialog. InitLayout is called
// from this class's constructor body, where a virtual call already reaches this override.
const CStretchDialog::LayoutMapEntry* CPadFindingsDlg::GetLayoutMap() const
{
    return s_layoutMap;
}
