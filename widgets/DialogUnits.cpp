/*
 * Converts dialog units to pixels by scaling with the base width over 4 and the base height over
 * 8. The overloads that take a font measure it on each call, and Place passes their result to the
 * widget as its geometry.
 */
#include "widgets/DialogUnits.h"

#include "resources/ResourceIds.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace DialogUnits {

namespace {

// The 64-bit product cannot overflow. Division truncates toward zero, so half is added or
// subtracted by sign: 13 * 6 = 78 gives 80 / 4 = 20, and -13 gives -20. The denominator must be
// positive.
int MulDiv(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

QSize BaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int letters
        = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters / 26 is twice the average width, so adding 1 before halving rounds: 338 gives 13,
    // then 7.
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

int ToPixelsX(int x, const QSize& baseUnits)
{
    return MulDiv(x, baseUnits.width(), 4);
}

int ToPixelsY(int y, const QSize& baseUnits)
{
    return MulDiv(y, baseUnits.height(), 8);
}

QRect ToPixels(const QRect& dialogUnits, const QSize& baseUnits)
{
    return QRect(ToPixelsX(dialogUnits.x(), baseUnits), ToPixelsY(dialogUnits.y(), baseUnits),
        ToPixelsX(dialogUnits.width(), baseUnits), ToPixelsY(dialogUnits.height(), baseUnits));
}

QRect ToPixels(const QFont& font, int x, int y, int cx, int cy)
{
    return ToPixels(QRect(x, y, cx, cy), BaseUnits(font));
}

QSize ToPixels(const QFont& font, int cx, int cy)
{
    const QSize units = BaseUnits(font);
    return QSize(ToPixelsX(cx, units), ToPixelsY(cy, units));
}

void Place(QWidget* widget, int x, int y, int cx, int cy)
{
    const QWidget* parent = widget->parentWidget();
    widget->setGeometry(ToPixels(parent ? parent->font() : widget->font(), x, y, cx, cy));
}

void NameControl(QWidget* widget, int id)
{
    if (id != 0)
        widget->setObjectName(Ids::ControlName(id));
}

} // namespace DialogUnits
