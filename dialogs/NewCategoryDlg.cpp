/*
 * Lets the user edit one name in a text field and writes it to the caller's CCategory only when Ok
 * is accepted.
 */
#include "dialogs/NewCategoryDlg.h"

#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The category is kept by reference and must outlive the box; the mode chooses the title.
CNewCategoryDlg::CNewCategoryDlg(CCategory& category, int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_category(category)
    , m_nMode(mode)
{
    setWindowTitle(mode == ModeAdd ? QStringLiteral("Add New Category") : QStringLiteral("Modify Category"));
    setFixedSize(DialogUnits::ToPixels(font(), 193, 50));

    DialogUnits::PlaceControl(new QLabel(QStringLiteral("Category name"), this), 0, 7, 9, 55, 8);
    m_pName = DialogUnits::PlaceControl(new QLineEdit(this), Ids::IDC_CATEGORY_NAME, 64, 7, 122, 12);
    m_pName->setText(m_category.m_strName);

    auto* ok = DialogUnits::PlaceControl(new QPushButton(QStringLiteral("Ok"), this), Ids::IDC_OK, 43, 29, 50, 14);
    ok->setDefault(true);
    auto* cancel = DialogUnits::PlaceControl(
        new QPushButton(QStringLiteral("Cancel"), this), Ids::IDC_CANCEL_BUTTON, 100, 29, 50, 14);
    connect(ok, &QPushButton::clicked, this, &CNewCategoryDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CNewCategoryDlg::reject);
}

void CNewCategoryDlg::accept()
{
    const QString name = m_pName->text();
    // Only a text with no characters is refused, and the box then stays open for another try. A
    // single space passes, since nothing is trimmed.
    if (name.isEmpty()) {
        CMessageBox::Information(this, QStringLiteral("Category name can not be empty."));
        return;
    }
    // Stored before the base class closes the box, so the name is in place when exec returns
    // Accepted.
    m_category.m_strName = name;
    QDialog::accept();
}
