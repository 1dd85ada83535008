#pragma once

#include "data/CategoryList.h"
#include "settings/AppSettings.h"

#include <QDialog>

#include <chrono>

class CHoverTipComboBox;
class CPadCheck;
class CPadFetchDlg;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Dialog 132: the user's settings. It reads them on opening and writes them back only on a valid
// OK; it writes no file itself (the main window saves the settings after that OK). The categories are only
// read, except that a category "Fill from PAD" found missing is appended to them on that OK.
class CSettingsDlg : public QDialog {
    Q_OBJECT

public:
    CSettingsDlg(CAppSettings& settings, CCategoryList& categories, QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    // Before "Fill from PAD": how long the PAD's server may send nothing (tests shorten it).
    void SetPadTimeout(std::chrono::milliseconds timeout);

    void accept() override;
    void reject() override;

    // Shown in the empty category box when there are no categories at all.
    static QString NoCategoriesHint();

private:
    void OnBrowseLogfile();
    void OnFillFromPad();
    void OnPadRead();
    // Selects the entry named `name` exactly, adding it as the pending new category when the box
    // lacks it; returns whether it is new.
    bool SelectCategory(const QString& name);

    CAppSettings& m_settings;
    CCategoryList& m_categories;
    // The box's entries 0 to count - 1 are the categories; a pending new one follows them.
    int m_nListedCategories = 0;
    QString m_strNewCategory;
    CPadCheck* m_pPadCheck;
    // Shown while "Fill from PAD" waits on a slow server, with Cancel.
    CPadFetchDlg* m_pPadFetch;
    QPushButton* m_pFillFromPad;
    // Under the category box: the hint for an empty category list, or what "Fill from PAD" did.
    QLabel* m_pNote;
    QString m_strHint;
    QLineEdit* m_pPadUrl;
    QLineEdit* m_pEmail;
    CHoverTipComboBox* m_pCategories;
    QLineEdit* m_pLogfile;
    QSpinBox* m_pSiteTimeout = nullptr;
    QSpinBox* m_pParallelSites = nullptr;
    QCheckBox* m_pSkipAccepted = nullptr;
    QCheckBox* m_pStrictPadCheck = nullptr;
    QSpinBox* m_pDelay;
    QCheckBox* m_pViewHtml;
    QCheckBox* m_pManualMode;
};
