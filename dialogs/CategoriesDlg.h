#pragma once

#include "data/CategoryList.h"
#include "dialogs/ListEditDlg.h"

// Dialog 133: the categories database, with Add, Modify and Delete, and "Add standard categories",
// which appends every standard PAD category class the list lacks, in the standard order. Every
// change goes straight into the collection, at the same index as in the list.
class CCategoriesDlg : public CListEditDlg {
    Q_OBJECT

public:
    explicit CCategoriesDlg(CCategoryList& categories, QWidget* parent = nullptr);

protected:
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;

private:
    void OnAddStandard();

    CCategoryList& m_categories;
};
