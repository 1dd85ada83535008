/*
 * Draws a push button with a masked bitmap, a caption, and its own frame and focus marks. Loading
 * a picture prepares a normal and a disabled image, then refreshes the stored layout; a resize
 * refreshes it too. Painting only reads that stored layout and the images, so anything that alters
 * the rectangles has to run the layout step before the repaint. The rectangle arithmetic is a
 * static function of flags and sizes and needs no widget.
 */
#include "widgets/PictureButton.h"

#include "resources/Artwork.h"
#include "widgets/Emboss.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// Right and bottom are exclusive here, unlike QRect::right() and QRect::bottom(): edges 6 and 22
// give a width of 16. Crossed edges give a negative size, which QRect::isEmpty() reports as empty.
QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

CPictureButton::CPictureButton(QWidget* parent)
    : CPictureButton(QString(), parent)
{
}

CPictureButton::CPictureButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_clrCaption(palette().color(QPalette::Active, QPalette::WindowText))
{
}

bool CPictureButton::LoadPicture(int bitmapId, const QColor& maskColor)
{
    // The old picture is dropped before the load is tried, so a failure cannot leave the previous
    // one on the button.
    if (m_bHasPicture) {
        m_bmpPicture = QPixmap();
        m_imgDisabled = QImage();
        m_bHasPicture = false;
    }

    const QPixmap bitmap = LoadBitmapResource(bitmapId);
    if (bitmap.isNull())
        return false;

    // One pass gives both looks: the drawn picture with the mask colour transparent, and the
    // disabled one with the mask colour white (the emboss treats white as ground).
    QImage picture = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage disabled = picture;
    // Only the 24 colour bits are compared, since QColor::rgb() always sets the alpha byte to 255.
    const QRgb mask = maskColor.rgb() & 0xFFFFFFu;
    for (int y = 0; y < picture.height(); ++y) {
        auto* drawn = reinterpret_cast<QRgb*>(picture.scanLine(y));
        auto* grey = reinterpret_cast<QRgb*>(disabled.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Pixels that are not fully opaque keep their own alpha, even when their colour
            // matches the mask.
            if ((drawn[x] & 0xFFFFFFu) == mask && qAlpha(drawn[x]) == 255) {
                drawn[x] = qRgba(0, 0, 0, 0);
                grey[x] = qRgb(255, 255, 255);
            }
        }
    }
    m_clrMask = maskColor;
    m_bmpPicture = QPixmap::fromImage(picture);
    m_imgDisabled = disabled;
    m_bHasPicture = true;

    // The layout reads m_bHasPicture and the pixmap's size, so it must come after both are set.
    DoLayout();
    update();
    return true;
}

// Places the picture first, then gives the caption and focus rectangles what is left beside, above
// or below it. With the default flags, a 100x40 client and a 16x16 picture, the picture spans x 6
// to 22 and y 12 to 28, the caption x 28 to 94 and y 6 to 34, and the focus x 26 to 96 and y 4 to
// 36, with exclusive ends.
CPictureButton::Layout CPictureButton::ComputeLayout(unsigned flags, const QSize& client, const QSize& picture)
{
    const int cw = client.width();
    const int ch = client.height();
    const int w = picture.width();
    const int h = picture.height();

    int pl = 6, pt = 6, pr = 6 + w, pb = 6 + h;
    if (flags & PictureRight) {
        pl = cw - w - 6;
        pr = pl + w;
    }
    if (flags & PictureVCenter) {
        const int d = ch - h;
        if (d > 0) {
            // Centring keeps a margin of at least 4: a spare height of 24 gives 12, but one of 3
            // gives 4. With no spare height the top stays at 6.
            pt = std::max(d / 2, 4);
            pb = pt + h;
        }
    } else if (flags & PictureBottom) {
        pt = std::max(ch - h - 6, 6);
        pb = pt + h;
    }
    // This runs after the right-edge case and overrides it whenever the client is wider than the
    // picture.
    if (flags & PictureHCenter) {
        const int d = cw - w;
        if (d > 0) {
            pl = std::max(d / 2, 4);
            pr = pl + w;
        }
    }

    Layout layout;
    layout.picture = Edges(pl, pt, pr, pb);
    if (!(flags & CaptionShown))
        return layout;

    // Vertical centring is tested first here as above, so it wins over PictureBottom when both
    // flags are set.
    if (flags & PictureVCenter) {
        if (flags & PictureRight) {
            layout.caption = Edges(6, 6, pl - 6, ch - 6);
            layout.focus = Edges(4, 4, pl - 4, ch - 4);
        } else {
            layout.caption = Edges(pr + 6, 6, cw - 6, ch - 6);
            layout.focus = Edges(pr + 4, 4, cw - 4, ch - 4);
        }
    } else if (flags & PictureBottom) {
        layout.caption = Edges(6, 6, cw - 6, pt - 6);
        layout.focus = Edges(4, 4, cw - 4, pt - 4);
    } else {
        layout.caption = Edges(6, pb + 6, cw - 6, ch - 6);
        layout.focus = Edges(4, pb + 4, cw - 4, ch - 4);
    }
    return layout;
}

void CPictureButton::DoLayout()
{
    m_layout = ComputeLayout(m_nFlags, size(), m_bHasPicture ? m_bmpPicture.size() : QSize());
}

void CPictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool pressed = isDown();
    const bool focused = hasFocus();
    const bool disabled = !isEnabled();
    const QPalette& pal = palette();

    const QRect r = rect();
    // Colours are taken from the Active group by name, so a disabled button keeps the same
    // background.
    painter.fillRect(r, pal.color(QPalette::Active, QPalette::Button));

    // Focus gives up one pixel on each side to the black outline drawn below, and the panel
    // shrinks to fit inside it.
    const QRect inner = focused ? r.adjusted(1, 1, -1, -1) : r;
    const QRect inset = inner.adjusted(3, 3, -3, -3);

    if (!pressed) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = inner;
        option.state |= QStyle::State_Raised;
        // The style must not add its own focus or hover look to the panel, because focus is drawn
        // separately below.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
    }

    if (!disabled) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just outside the given rectangle, hence
        // the size reduced by one.
        if (focused)
            painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (pressed)
            painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }

    if (focused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = (m_nFlags & FocusAroundCaption) ? m_layout.focus : inset;
        option.backgroundColor = pal.color(QPalette::Button);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // Picture and caption move together by one pixel while pressed; the focus rectangle stays put.
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    if (m_bHasPicture) {
        const QPoint at = m_layout.picture.topLeft() + shift;
        if (disabled)
            Emboss::Draw(painter, at, m_imgDisabled, pal.color(QPalette::Active, QPalette::Light),
                pal.color(QPalette::Active, QPalette::Dark));
        else
            painter.drawPixmap(at, m_bmpPicture);
    }

    // A picture that leaves no room yields an empty caption rectangle, and the text is then
    // skipped.
    if (!m_layout.caption.isEmpty() && !text().isEmpty()) {
        painter.setFont(font());
        const int align = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        const QRect caption = m_layout.caption.translated(shift);
        if (disabled) {
            painter.setPen(pal.color(QPalette::Active, QPalette::Base));
            // The lighter copy, one pixel down and right, goes first so that the disabled text
            // lies on top of it and looks engraved.
            painter.drawText(caption.translated(1, 1), align, text());
            painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        } else {
            painter.setPen(m_clrCaption);
        }
        painter.drawText(caption, align, text());
    }
}

void CPictureButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    DoLayout();
    update();
}

void CPictureButton::focusInEvent(QFocusEvent* event)
{
    QPushButton::focusInEvent(event);
    update();
}

void CPictureButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // Palette and style affect only the painting, not the rectangles, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}
