#pragma once

#include <QDialog>

// The about box (dialog 100): the program's icon, name and version, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
