#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

// A push button that draws a bitmap picture beside its caption, arranged by layout flags, and
// its own pressed, focused and disabled looks (a disabled picture is shown embossed).
class CPictureButton : public QPushButton {
    Q_OBJECT

public:
    enum : unsigned {
        CaptionShown = 0x01, // without it no caption shows and the caption and focus rectangles stay empty
        PictureRight = 0x02, // picture at the right edge (otherwise at the left)
        PictureVCenter = 0x04, // picture centred vertically, caption beside it
        PictureBottom = 0x08, // picture at the bottom, caption above it (only without 0x04)
        PictureHCenter = 0x10, // picture centred horizontally
        FocusAroundCaption = 0x20, // focus rectangle around the caption rather than the button inset by 3
        DefaultFlags = 0x25,
    };

    struct Layout {
        QRect picture;
        QRect caption;
        QRect focus;
    };

    explicit CPictureButton(QWidget* parent = nullptr);
    CPictureButton(const QString& text, QWidget* parent = nullptr);

    // Takes effect at the next layout (LoadPicture or a size change).
    void SetLayoutFlags(unsigned flags) { m_nFlags = flags; }
    unsigned GetLayoutFlags() const { return m_nFlags; }

    // Loads bitmap resource `bitmapId`; pixels of `maskColor` are drawn transparent. A failed load
    // leaves the button without a picture.
    bool LoadPicture(int bitmapId, const QColor& maskColor);
    bool HasPicture() const { return m_bHasPicture; }

    // The rectangles for a client area of `client` and a picture of `picture` pixels.
    static Layout ComputeLayout(unsigned flags, const QSize& client, const QSize& picture);

    const Layout& CurrentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DoLayout();

    QColor m_clrMask;
    QPixmap m_bmpPicture; // the picture with its mask-coloured pixels transparent
    QImage m_imgDisabled; // the picture with its mask-coloured pixels turned white
    bool m_bHasPicture = false;
    unsigned m_nFlags = DefaultFlags;
    Layout m_layout;
    QColor m_clrCaption;
};
