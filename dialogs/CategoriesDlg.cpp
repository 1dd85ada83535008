/*
 * Edits the category collection through a list that mirrors it. The constructor copies the names
 * into rows; from then on each command changes the collection first and the matching row second,
 * which keeps index and row number equal. Adding and modifying work on a local CCategory that is
 * stored only after its box was accepted.
 */
#include "dialogs/CategoriesDlg.h"

#include "dialogs/NewCategoryDlg.h"
#include "pad/StandardCategories.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBox.h"

#include <QPushButton>
#include <QSet>

CCategoriesDlg::CCategoriesDlg(CCategoryList& categories, QWidget* parent)
    : CListEditDlg(QStringLiteral("Categories"), Ids::IDC_CATEGORIES_LIST, parent)
    , m_categories(categories)
{
    SetColumns({ QStringLiteral("Category name") }, { 0 });
    QList<QStringList> rows;
    const std::int32_t count = m_categories.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        rows.append({ m_categories.GetAt(i).m_strName });
    FillList(rows);

    auto* standard = DialogUnits::PlaceControl(
        new QPushButton(QStringLiteral("Add standard categories"), this), Ids::IDC_ADD_STANDARD, 206, 7, 100, 18);
    // A push button in a dialog is auto-default unless told otherwise and could then take Enter,
    // which belongs to Modify here.
    standard->setAutoDefault(false);
    connect(standard, &QPushButton::clicked, this, &CCategoriesDlg::OnAddStandard);
}

void CCategoriesDlg::OnAddStandard()
{
    // Names are compared exactly, so one that differs only in case counts as missing.
    QSet<QString> present;
    const std::int32_t count = m_categories.GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        present.insert(m_categories.GetAt(i).m_strName);
    // The count before adding is the row of the first new name: with 5 rows it lands in row 5, and
    // a count still at 5 afterwards means nothing was added.
    const int firstNew = RowCount();
    for (const QString& name : CStandardCategories::GetAll()) {
        if (present.contains(name))
            continue;
        m_categories.Add(CCategory(name));
        AppendRow({ name });
    }
    if (RowCount() == firstNew)
        CMessageBox::Information(this, QStringLiteral("Every standard category is already in the list."));
    else
        SelectRow(firstNew);
}

void CCategoriesDlg::OnAdd()
{
    CCategory category;
    CNewCategoryDlg dialog(category, CNewCategoryDlg::ModeAdd, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_categories.Add(category);
    AppendRow({ category.m_strName });
    SelectRow(RowCount() - 1);
}

void CCategoriesDlg::OnModify()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    CCategory category = m_categories.GetAt(row);
    CNewCategoryDlg dialog(category, CNewCategoryDlg::ModeModify, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_categories.SetAt(row, category);
        SetRow(row, { category.m_strName });
    }
    SelectRow(row);
}

void CCategoriesDlg::OnDelete()
{
    const int row = ConfirmedRowToDelete();
    if (row < 0)
        return;
    m_categories.RemoveAt(row);
    RemoveRow(row);
}
