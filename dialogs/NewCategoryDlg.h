#pragma once

#include "data/Category.h"

#include <QDialog>

class QLineEdit;

// Dialog 134: edits one category name, for adding or renaming. On OK the category holds the text
// exactly as typed; an empty name is refused.
class CNewCategoryDlg : public QDialog {
    Q_OBJECT

public:
    enum Mode { ModeAdd = 0, ModeModify = 1 };

    CNewCategoryDlg(CCategory& category, int mode, QWidget* parent = nullptr);

    void accept() override;

private:
    CCategory& m_category;
    int m_nMode;
    QLineEdit* m_pName;
};
