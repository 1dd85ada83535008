#pragma once

#include <QRect>
#include <QSize>

class QFont;
class QWidget;

// Dialog templates give positions in dialog units, a quarter of the font's average character
// width across and an eighth of its height down. Every window that is laid out from a template
// converts through here, so all of them scale with the dialog font the same way.
namespace DialogUnits {

// The base units of `font`: the average width of the 52 Latin letters, rounded, and the font height.
QSize BaseUnits(const QFont& font);

// MulDiv-style conversion, rounded half away from zero; each value converts on its own, as the
// dialog manager does (so a rectangle's size does not depend on its position).
int ToPixelsX(int x, const QSize& baseUnits);
int ToPixelsY(int y, const QSize& baseUnits);
QRect ToPixels(const QRect& dialogUnits, const QSize& baseUnits);
QRect ToPixels(const QFont& font, int x, int y, int cx, int cy);
QSize ToPixels(const QFont& font, int cx, int cy);

// Places `widget` at the template rectangle (x, y, cx, cy), measured in its parent's font
// (its own font when it has no parent).
void Place(QWidget* widget, int x, int y, int cx, int cy);

void NameControl(QWidget* widget, int id);

// Place, and names the widget after control id `id` (Ids::ControlName) unless `id` is 0.
// Returns the widget, so that a control can be created, named and placed in one line.
template <typename W> W* PlaceControl(W* widget, int id, int x, int y, int cx, int cy)
{
    NameControl(widget, id);
    Place(widget, x, y, cx, cy);
    return widget;
}

} // namespace DialogUnits
