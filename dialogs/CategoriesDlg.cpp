#include "dialogs/CategoriesDlg.h"

#include "dialogs/NewCategoryDlg.h"
#include "resources/ResourceIds.h"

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
