/*
 * Draws a picture in relief with two colours. Shape reduces it to a mask of 0 for the figure and
 * 255 for the ground, Colored turns the zeros into one opaque colour, and Draw paints the two
 * coloured copies.
 */
#include "widgets/Emboss.h"

#include <QColor>
#include <QPainter>
#include <QPoint>

namespace Emboss {

namespace {

QImage Colored(const QImage& shape, const QColor& color)
{
    QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb rgb = color.rgb() | 0xFF000000u;
    for (int y = 0; y < shape.height(); ++y) {
        const uchar* in = shape.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            if (in[x] == 0)
                out[x] = rgb;
        }
    }
    return image;
}

} // namespace

QImage Shape(const QImage& picture)
{
    QImage ground(picture.size(), QImage::Format_RGB32);
    // Transparent parts let this white through and so count as ground, like the picture's own
    // white.
    ground.fill(Qt::white);
    {
        QPainter painter(&ground);
        painter.drawImage(0, 0, picture);
    }
    QImage shape(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < ground.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(ground.constScanLine(y));
        uchar* out = shape.scanLine(y);
        for (int x = 0; x < ground.width(); ++x)
            out[x] = (in[x] & 0xFFFFFFu) == 0xFFFFFFu ? 255 : 0;
    }
    return shape;
}

void Draw(
    QPainter& painter, const QPoint& topLeft, const QImage& picture, const QColor& highlight, const QColor& shadow)
{
    const QImage shape = Shape(picture);
    // The highlight must come first: the shadow then covers it except along the lower right edges.
    painter.drawImage(topLeft + QPoint(1, 1), Colored(shape, highlight));
    painter.drawImage(topLeft, Colored(shape, shadow));
}

} // namespace Emboss
