#pragma once

#include <QImage>

class QColor;
class QPainter;
class QPoint;

// The platform's disabled look of a picture, shared by the picture button and the menu: the
// picture is put on white, every pixel that is not white becomes the shape, and the shape is
// painted one pixel down and right in the 3-D highlight colour, then in place in the 3-D shadow
// colour. White and transparent parts stay untouched.
namespace Emboss {

// The picture's shape as a grey-scale image: 0 where the picture, put on white, is not white; 255 elsewhere.
QImage Shape(const QImage& picture);

void Draw(
    QPainter& painter, const QPoint& topLeft, const QImage& picture, const QColor& highlight, const QColor& shadow);

} // namespace Emboss
