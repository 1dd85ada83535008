#include "widgets/HoverTipListBox.h"

#include "widgets/HoverTip.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

CHoverTipListBox::CHoverTipListBox(QWidget* parent)
    : QListView(parent)
    , m_pTip(new CHoverTip(this))
{
    // Plain list rows (not menu-like ones), so that the tip's text lands on the row's text.
    setItemDelegate(new QStyledItemDelegate(this));
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timer.setInterval(TimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &CHoverTipListBox::OnTimer);
}

CHoverTipListBox::~CHoverTipListBox() = default;

bool CHoverTipListBox::NeedsTip(int textWidth, int itemWidth)
{
    return textWidth > itemWidth - 3;
}

void CHoverTipListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!viewport()->rect().contains(pos)) {
        HideTip();
    } else if (const QModelIndex index = indexAt(pos); index.isValid()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        // A row of a list box spans the list's width, however long its text.
        QRect item = visualRect(index);
        item.setRight(viewport()->rect().right());
        if (NeedsTip(QFontMetrics(font()).horizontalAdvance(text), item.width())) {
            item.moveTopLeft(viewport()->mapToGlobal(item.topLeft()));
            // The row's text starts at the delegate's text margin.
            const int indent = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
            m_pTip->ShowOver(item, indent, text, palette().color(QPalette::Active, QPalette::Highlight),
                palette().color(QPalette::Active, QPalette::HighlightedText));
            m_timer.start();
        } else {
            HideTip();
        }
    }
    QListView::mouseMoveEvent(event);
}

void CHoverTipListBox::OnTimer()
{
    if (isVisible() && viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos())))
        return;
    HideTip();
}

void CHoverTipListBox::HideTip()
{
    m_timer.stop();
    m_pTip->HideTip();
}
