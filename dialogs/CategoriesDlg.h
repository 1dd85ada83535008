#pragma once

#include "data/CategoryList.h"
#include "dialogs/ListEditDlg.h"

// Dialog 133: the categories database, with Add, Modify and Delete. Every change goes straight
// into the collection, at the same index as in the list.
class CCategoriesDlg : public CListEditDlg {
    Q_OBJECT

public:
    explicit CCategoriesDlg(CCategoryList& categories, QWidget* parent = nullptr);

protected:
    void OnAdd() override;
    void OnModify() override;
    void OnDelete() override;

private:
    CCategoryList& m_categories;
};
