#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// Helpers for tests that look at rendered widgets.
namespace WidgetShots {

// Saves `image` as <name>.png in the folder that QUELLIX_SHOTS names, for a person to look at;
// does nothing when it is not set.
void Keep(const QImage& image, const QString& name);

// Text is antialiased: its ink comes close to the pen colour without always reaching it.
bool Near(QRgb pixel, const QColor& color);

} // namespace WidgetShots
