/*
 * Sets up a tool-tip window that takes neither focus nor mouse input, then recolours, sizes and
 * places it on each showing.
 */
#include "widgets/HoverTip.h"

#include <QFontMetrics>

CHoverTip::CHoverTip(QWidget* owner)
    : QLabel(owner,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
            | Qt::BypassWindowManagerHint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
    setIndent(0);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(true);
    setFont(owner->font());
}

void CHoverTip::ShowOver(
    const QRect& area, int indent, const QString& text, const QColor& background, const QColor& foreground)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    setPalette(pal);
    setText(text);
    // The font is refreshed before the width is measured with it below.
    setFont(parentWidget() ? parentWidget()->font() : font());

    setContentsMargins(indent, 0, 2, 0);
    // The width follows the text, not the area: 100 pixels of text at indent 1 give 1 + 100 + 2 =
    // 103.
    const int width = indent + QFontMetrics(font()).horizontalAdvance(text) + 2;
    setGeometry(area.left(), area.top(), width, area.height());
    if (!isVisible())
        show();
    raise();
}
