#include "widgets/HoverTip.h"

#include <QFontMetrics>

CHoverTip::CHoverTip(QWidget* owner, bool bordered)
    : QLabel(owner,
        Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus
            | Qt::BypassWindowManagerHint)
    , m_bBordered(bordered)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(true);
    setFont(owner->font());
    if (bordered)
        setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(bordered ? 1 : 0);
}

void CHoverTip::ShowOver(const QRect& area, int indent, const QString& text, const QColor& background,
    const QColor& foreground)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    setPalette(pal);
    setText(text);
    setFont(parentWidget() ? parentWidget()->font() : font());

    const int frame = m_bBordered ? 1 : 0;
    setContentsMargins(indent, 0, 2, 0);
    const int width = indent + QFontMetrics(font()).horizontalAdvance(text) + 2 + 2 * frame;
    setGeometry(area.left() - frame, area.top() - frame, width, area.height() + 2 * frame);
    if (!isVisible())
        show();
    raise();
}
