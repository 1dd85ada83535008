#pragma once

#include <QProxyStyle>

// The style a CMenuXP paints through: items that carry a CMenuXPEntry are measured and drawn by
// the menu itself, everything else by the application's style.
class CMenuXPStyle : public QProxyStyle {
    Q_OBJECT

public:
    CMenuXPStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    // Disabled items take the selection bar too when the mouse is over them.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget = nullptr) const override;
};
