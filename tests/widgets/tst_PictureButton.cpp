/*
 * Tests the picture button in two ways: ComputeLayout is checked as plain arithmetic on flags and
 * sizes, and real buttons are rendered with grab() and examined pixel by pixel. The pixel tests
 * set size, flags and picture before the first grab, then take the rectangles to examine from
 * CurrentLayout(). The last test checks no pixels and just keeps pictures of two rows of buttons.
 */
#include "resources/Artwork.h"
#include "resources/ResourceIds.h"
#include "widgets/PictureButton.h"

#include "support/widgets/WidgetShots.h"

#include <QtTest>

namespace {

using WidgetShots::Keep;
using WidgetShots::Near;

using Layout = CPictureButton::Layout;

// Counts the pixels of `area` that Near accepts as `color`; each match adds 1. QRect's bottom()
// and right() are the last row and column inside, hence <=, and an empty rectangle gives 0. The
// area must lie inside the image.
int CountNear(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += Near(image.pixel(x, y), color);
    }
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class tst_PictureButton : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void loadPicture();
    void disabledLook();
    void pressedShift();
    void screenshots();
};

// The rows use a margin of 6 at the edges and between picture and caption, and a focus rectangle 2
// larger than the caption on each side. For 0x25 in 80 x 60, the picture's y is (60 - 16) / 2 =
// 22, the caption starts at 6 + 16 + 6 = 28 and is 80 - 28 - 6 = 46 wide, and the focus starts at
// 26 with width 50.
void tst_PictureButton::layout_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("pictureRect");
    QTest::addColumn<QRect>("caption");
    QTest::addColumn<QRect>("focus");

    // Default: picture at the left, centred vertically, caption at its right.
    QTest::newRow("0x25") << 0x25u << QSize(80, 60) << QSize(16, 16) << QRect(6, 22, 16, 16) << QRect(28, 6, 46, 48)
                          << QRect(26, 4, 50, 52);
    // The main window's buttons: picture centred at the top, caption below.
    QTest::newRow("0x11") << 0x11u << QSize(73, 67) << QSize(32, 32) << QRect(20, 6, 32, 32) << QRect(6, 44, 61, 17)
                          << QRect(4, 42, 65, 21);
    // Narrower than the picture: no room to centre, so the picture keeps its left position 6.
    QTest::newRow("narrow 0x11") << 0x11u << QSize(30, 67) << QSize(32, 32) << QRect(6, 6, 32, 32)
                                 << QRect(6, 44, 18, 17) << QRect(4, 42, 22, 21);
    // Only a little room: centring never comes closer than 4 to the edge.
    QTest::newRow("tight 0x10") << 0x10u << QSize(36, 40) << QSize(32, 32) << QRect(4, 6, 32, 32) << QRect() << QRect();
    // Bit 0x02 puts the picture at the right: x is 80 - 16 - 6 = 58, and the caption gets the 58 -
    // 6 - 6 = 46 pixels before it.
    QTest::newRow("right 0x27") << 0x27u << QSize(80, 60) << QSize(16, 16) << QRect(58, 22, 16, 16)
                                << QRect(6, 6, 46, 48) << QRect(4, 4, 50, 52);
    // Bit 0x08 does the same downwards: y is 80 - 16 - 6 = 58. Without 0x10 the picture is not
    // centred across and stays at x = 6.
    QTest::newRow("bottom 0x09") << 0x09u << QSize(60, 80) << QSize(16, 16) << QRect(6, 58, 16, 16)
                                 << QRect(6, 6, 48, 46) << QRect(4, 4, 52, 50);
    // 0x04 and 0x08 are both set here, and the result equals that of the 0x25 row.
    QTest::newRow("centre wins over bottom 0x0D") << 0x0Du << QSize(80, 60) << QSize(16, 16) << QRect(6, 22, 16, 16)
                                                  << QRect(28, 6, 46, 48) << QRect(26, 4, 50, 52);
    // With a height of 12 a 16 pixel picture cannot be centred, so y stays 6. The caption height
    // is 12 - 6 - 6 = 0, yet the focus rectangle still adds 2 above and below and is 4 high.
    QTest::newRow("short button 0x05") << 0x05u << QSize(80, 12) << QSize(16, 16) << QRect(6, 6, 16, 16)
                                       << QRect(28, 6, 46, 0) << QRect(26, 4, 50, 4);
    // With bit 0x01 clear, caption and focus are both the null rectangle.
    QTest::newRow("no caption 0x24") << 0x24u << QSize(80, 60) << QSize(16, 16) << QRect(6, 22, 16, 16) << QRect()
                                     << QRect();
}

void tst_PictureButton::layout()
{
    QFETCH(unsigned, flags);
    QFETCH(QSize, client);
    QFETCH(QSize, picture);
    QFETCH(QRect, pictureRect);
    QFETCH(QRect, caption);
    QFETCH(QRect, focus);

    // ComputeLayout is called without a button, so these rows need neither a widget nor a bitmap.
    const Layout layout = CPictureButton::ComputeLayout(flags, client, picture);
    QCOMPARE(layout.picture, pictureRect);
    QCOMPARE(layout.caption, caption);
    QCOMPARE(layout.focus, focus);
}

void tst_PictureButton::loadPicture()
{
    CPictureButton button(QStringLiteral("Start"));
    QCOMPARE(button.GetLayoutFlags(), 0x25u);
    QVERIFY(!button.HasPicture());

    QVERIFY(button.LoadPicture(Ids::IDB_ADD, QColor(255, 1, 1)));
    QVERIFY(button.HasPicture());

    // A failed load leaves no picture, also when one was loaded before.
    QVERIFY(!button.LoadPicture(9999, QColor(255, 0, 0)));
    QVERIFY(!button.HasPicture());

    // Flags take effect at the next layout.
    button.resize(73, 67);
    button.SetLayoutFlags(0x11);
    QVERIFY(button.LoadPicture(Ids::IDB_START, QColor(255, 0, 0)));
    // Same numbers as the 0x11 row: (73 - 32) / 2 = 20 across, rounded down, and the margin of 6
    // at the top.
    QCOMPARE(button.CurrentLayout().picture, QRect(20, 6, 32, 32));
}

void tst_PictureButton::disabledLook()
{
    CPictureButton button(QStringLiteral("Pause"));
    button.resize(73, 67);
    button.SetLayoutFlags(0x11);
    QVERIFY(button.LoadPicture(Ids::IDB_PAUSE, QColor(255, 0, 0)));

    // grab() renders the widget without showing it. The checks use widget coordinates as pixel
    // coordinates, which holds at a device pixel ratio of 1.
    const QImage enabled = button.grab().toImage();
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    Keep(disabled, QStringLiteral("picturebutton-disabled"));

    // The lookups below name the colour group, because the button is disabled by now and a lookup
    // by role alone would take the disabled colours.
    const QPalette& pal = button.palette();
    const QRect picture = button.CurrentLayout().picture;
    // One pixel wider and higher than the caption, since its shadow lies one pixel down and right
    // and may reach past the edge.
    const QRect caption = button.CurrentLayout().caption.adjusted(0, 0, 1, 1);

    // The picture is embossed: only the shadow and highlight colours (and the face) are left of it,
    // and the shadow shape stands one pixel up-left of the highlight shape.
    const QImage original = LoadBitmapResource(Ids::IDB_PAUSE).toImage();
    QVERIFY(CountNear(disabled, picture, pal.color(QPalette::Active, QPalette::Dark)) > 50);
    int shadowWithLightBelow = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y) {
        for (int x = picture.left(); x <= picture.right(); ++x) {
            // The alpha byte is dropped, so that colours compare by red, green and blue alone.
            const QRgb source = original.pixel(x - picture.left(), y - picture.top()) & 0xFFFFFFu;
            // Mask and white are ground; any other colour of the picture must be gone.
            if (source != 0xFF0000u && source != 0xFFFFFFu)
                QVERIFY2((disabled.pixel(x, y) & 0xFFFFFFu) != source, "a colour of the picture shows through");
        }
    }
    // Stops one short of the last row and column, because the body also reads the pixel at (x + 1,
    // y + 1). Inside the shape the shadow covers the highlight, so such a pair appears just along
    // lower right edges; one is enough as proof.
    for (int y = picture.top(); y < picture.bottom(); ++y) {
        for (int x = picture.left(); x < picture.right(); ++x) {
            if ((disabled.pixel(x, y) & 0xFFFFFFu) == (pal.color(QPalette::Active, QPalette::Dark).rgb() & 0xFFFFFFu)
                && (disabled.pixel(x + 1, y + 1) & 0xFFFFFFu)
                    == (pal.color(QPalette::Active, QPalette::Light).rgb() & 0xFFFFFFu))
                ++shadowWithLightBelow;
        }
    }
    QVERIFY(shadowWithLightBelow > 0);

    // The caption is grey with a white shadow one pixel down and right; enabled it is in the
    // caption colour and has no shadow.
    const QColor grey = pal.color(QPalette::Disabled, QPalette::WindowText);
    const QColor white = pal.color(QPalette::Active, QPalette::Base);
    // Counts caption pixels that are grey and have a white one diagonally below. The enlarged
    // rectangle keeps the x + 1 and y + 1 reads in range.
    auto shadowed = [&](const QImage& image) {
        int count = 0;
        for (int y = caption.top(); y < caption.bottom(); ++y) {
            for (int x = caption.left(); x < caption.right(); ++x)
                count += Near(image.pixel(x, y), grey) && Near(image.pixel(x + 1, y + 1), white);
        }
        return count;
    };
    QVERIFY(shadowed(disabled) > 5);
    QCOMPARE(CountNear(disabled, caption, pal.color(QPalette::Active, QPalette::WindowText)), 0);
    // Gives the zero above its meaning: the same search in the same rectangle does find the
    // caption colour while the button is enabled.
    QVERIFY(CountNear(enabled, caption, pal.color(QPalette::Active, QPalette::WindowText)) > 5);
}

void tst_PictureButton::pressedShift()
{
    CPictureButton button(QStringLiteral("Start"));
    button.resize(73, 67);
    button.SetLayoutFlags(0x11);
    QVERIFY(button.LoadPicture(Ids::IDB_START, QColor(255, 0, 0)));

    const QImage released = button.grab().toImage();
    // setDown gives the pressed look without any mouse event.
    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    Keep(pressed, QStringLiteral("picturebutton-pressed"));
    Keep(released, QStringLiteral("picturebutton-released"));

    // Every opaque pixel of the picture moved by one down and right.
    const QImage original = LoadBitmapResource(Ids::IDB_START).toImage();
    const QPoint at = button.CurrentLayout().picture.topLeft();
    for (int y = 0; y < original.height(); ++y) {
        for (int x = 0; x < original.width(); ++x) {
            // Pixels in the mask colour are skipped, since the button's own face shows there.
            // White pixels are compared here, unlike in disabledLook.
            if ((original.pixel(x, y) & 0xFFFFFFu) == 0xFF0000u)
                continue;
            // With the picture at (20, 6), bitmap pixel (0, 0) is at (20, 6) when released and at
            // (21, 7) when pressed.
            QCOMPARE(pressed.pixel(at + QPoint(x + 1, y + 1)), released.pixel(at + QPoint(x, y)));
        }
    }
    // The pressed button has a black frame in place of the raised one.
    QCOMPARE(pressed.pixel(0, 0) & 0xFFFFFFu, 0u);
    // The last pixel of a 73 x 67 button; together with (0, 0) it covers two opposite corners of
    // the frame.
    QCOMPARE(pressed.pixel(72, 66) & 0xFFFFFFu, 0u);
    QVERIFY((released.pixel(36, 0) & 0xFFFFFFu) != 0u);
}

void tst_PictureButton::screenshots()
{
    if (qEnvironmentVariableIsEmpty("QUELLIX_SHOTS"))
        QSKIP("set QUELLIX_SHOTS to a folder to keep screenshots");
    QWidget panel;
    panel.resize(260, 130);
    const int ids[] = { Ids::IDB_START, Ids::IDB_PAUSE, Ids::IDB_STOP };
    const char* names[] = { "Start", "Pause", "Stop" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new CPictureButton(QString::fromLatin1(names[i]), &panel);
        // A step of 78 leaves 5 pixels between buttons of width 73, and the third ends at 10 + 156
        // + 73 = 239, inside the panel's 260. The panel is the parent and deletes the buttons.
        button->setGeometry(10 + i * 78, 10, 73, 67);
        button->SetLayoutFlags(0x11);
        button->LoadPicture(ids[i], QColor(255, 0, 0));
        button->setEnabled(i == 0);
    }
    const int small[] = { Ids::IDB_ADD, Ids::IDB_MODIFY, Ids::IDB_DELETE };
    const char* smallNames[] = { "Add", "Modify", "Delete" };
    for (int i = 0; i < 3; ++i) {
        // This row keeps the flags a new button has, 0x25, so the picture stands left of the
        // caption. The three buttons show the plain, the focused and the disabled state.
        auto* button = new CPictureButton(QString::fromLatin1(smallNames[i]), &panel);
        button->setGeometry(10 + i * 78, 90, 73, 28);
        button->LoadPicture(small[i], QColor(255, 1, 1));
        button->setEnabled(i != 2);
        if (i == 1)
            button->setFocus();
    }
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    Keep(panel.grab().toImage(), QStringLiteral("picturebuttons"));
}

QTEST_MAIN(tst_PictureButton)
#include "tst_PictureButton.moc"
