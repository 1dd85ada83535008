/*
 * Saves test images on request and compares colours with a tolerance.
 */
#include "support/widgets/WidgetShots.h"

#include <QtGlobal>

#include <cstdlib>

namespace WidgetShots {

void Keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUELLIX_SHOTS");
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

bool Near(QRgb pixel, const QColor& color)
{
    // The channel differences are summed: 10 + 10 + 9 = 29 is near, 10 + 10 + 10 = 30 is not.
    return std::abs(qRed(pixel) - color.red()) + std::abs(qGreen(pixel) - color.green())
        + std::abs(qBlue(pixel) - color.blue())
        < 30;
}

} // namespace WidgetShots
