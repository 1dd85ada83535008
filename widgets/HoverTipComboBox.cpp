#include "widgets/HoverTipComboBox.h"

#include "widgets/HoverTip.h"
#include "widgets/HoverTipListBox.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// A plain drop-down list: it opens below the box and is as wide as the box, so that entries that
// are too long get clipped in it (and get their tips), rather than a menu that grows to its
// widest entry.
class CDropDownListStyle : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

CHoverTipComboBox::CHoverTipComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_pList(new CHoverTipListBox)
    , m_pTip(new CHoverTip(this))
{
    auto* style = new CDropDownListStyle;
    style->setParent(this);
    setStyle(style);
    setView(m_pList);
    setMouseTracking(true);
    m_timer.setInterval(TimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &CHoverTipComboBox::OnTimer);
}

CHoverTipComboBox::~CHoverTipComboBox() = default;

QRect CHoverTipComboBox::TextArea(const QRect& client, int buttonWidth)
{
    return client.adjusted(0, 0, -buttonWidth, 0);
}

bool CHoverTipComboBox::NeedsTip(int textWidth, int textAreaWidth)
{
    return textWidth > textAreaWidth - 6;
}

std::pair<QColor, QColor> CHoverTipComboBox::TipColors(bool hasFocus, const QPalette& palette)
{
    if (hasFocus)
        return { palette.color(QPalette::Active, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::HighlightedText) };
    return { palette.color(QPalette::Active, QPalette::Base), palette.color(QPalette::Active, QPalette::Text) };
}

QRect CHoverTipComboBox::CurrentTextArea() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const int buttonWidth = button.isValid() ? rect().right() - button.left() + 1 : 0;
    return TextArea(rect(), buttonWidth);
}

void CHoverTipComboBox::mouseMoveEvent(QMouseEvent* event)
{
    const QRect area = CurrentTextArea();
    if (!area.contains(event->position().toPoint())) {
        HideTip();
    } else {
        const QString text = currentText();
        if (NeedsTip(QFontMetrics(font()).horizontalAdvance(text), area.width())) {
            // Lay the tip over the text exactly where the style draws it: in the edit field, one
            // pixel in.
            QStyleOptionComboBox option;
            initStyleOption(&option);
            QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
            field.moveTopLeft(mapToGlobal(field.topLeft()));
            const auto [background, foreground] = TipColors(hasFocus(), palette());
            m_pTip->ShowOver(field, 1, text, background, foreground);
            m_timer.start();
        } else {
            HideTip();
        }
    }
    QComboBox::mouseMoveEvent(event);
}

void CHoverTipComboBox::showPopup()
{
    // The open list shows the entries itself (and its own tips); a tip over the box would cover it.
    HideTip();
    QComboBox::showPopup();
}

void CHoverTipComboBox::OnTimer()
{
    if (CurrentTextArea().contains(mapFromGlobal(QCursor::pos())))
        return;
    HideTip();
}

void CHoverTipComboBox::HideTip()
{
    m_timer.stop();
    m_pTip->HideTip();
}
