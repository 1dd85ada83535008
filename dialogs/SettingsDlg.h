#pragma once

#include "data/CategoryList.h"
#include "settings/AppSettings.h"

#include <QDialog>

class CHoverTipComboBox;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// Dialog 132: the user's settings. It reads them on opening and writes them back only on a valid
// OK; it writes no file itself (the settings save themselves at exit). The categories are only read.
class CSettingsDlg : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(CAppSettings& settings, const CCategoryList& categories, QWidget* parent = nullptr);

    void accept() override;

private:
    void OnBrowseLogfile();

    CAppSettings& m_settings;
    const CCategoryList& m_categories;
    QLineEdit* m_pPadUrl;
    QLineEdit* m_pEmail;
    CHoverTipComboBox* m_pCategories;
    QLineEdit* m_pLogfile;
    QSpinBox* m_pDelay;
    QCheckBox* m_pViewHtml;
    QCheckBox* m_pManualMode;
};
