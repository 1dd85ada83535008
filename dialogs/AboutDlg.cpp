/*
 * Builds the fixed-size about box in its constructor, converting dialog units to pixels with the
 * base units of the dialog's font.
 */
#include "dialogs/AboutDlg.h"

#include "resources/Artwork.h"
#include "resources/ResourceIds.h"
#include "resources/Version.h"
#include "widgets/DialogUnits.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(Ids::ControlName(Ids::IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("About Quellix"));
    const QSize base = DialogUnits::BaseUnits(font());
    auto place = [&](QWidget* widget, int x, int y, int cx, int cy) {
        widget->setGeometry(DialogUnits::ToPixels(QRect(x, y, cx, cy), base));
    };

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadIconResource(Ids::IDR_MAINFRAME).pixmap(32, 32));
    // Only the corner is converted from dialog units; the size stays at 32 by 32 pixels to match
    // the pixmap.
    icon->setGeometry(QRect(DialogUnits::ToPixels(QRect(7, 15, 0, 0), base).topLeft(), QSize(32, 32)));

    auto* text = new QLabel(QStringLiteral("Norvane Quellix Version " QUELLIX_VERSION), this);
    place(text, 35, 14, 140, 8);
    // Fits the label to its text, so only the corner of the rectangle set above lasts.
    text->adjustSize();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(Ids::ControlName(Ids::IDOK));
    ok->setDefault(true);
    place(ok, 179, 5, 50, 16);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(DialogUnits::ToPixels(QRect(0, 0, 235, 50), base).size());
}
