/*
 * Checks the tips that show a clipped name in full over a combo box and over its open list. The
 * first tests feed plain numbers, rectangles and palettes to static helpers and need no window.
 * The later ones show a real window, move the cursor, and look at the tip's visibility, timer,
 * text, place and colours. They depend on the window being exposed before the mouse moves, and on
 * the real cursor position as well as on mouse events. Some rendered images are also offered to
 * Keep.
 */
#include "widgets/HoverTip.h"
#include "widgets/HoverTipComboBox.h"
#include "widgets/HoverTipListBox.h"

#include "support/widgets/WidgetShots.h"
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <QtTest>

namespace {

using WidgetShots::Keep;

// Moves the real cursor and also sends the move event directly, so the widget has handled it when
// this returns and the tip can be checked at once. The cursor has to be there too, because the
// tip's timer reacts to where it is, not only to events.
void MoveMouse(QWidget* widget, const QPoint& pos)
{
    QCursor::setPos(widget->mapToGlobal(pos));
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The window with its tip drawn where it stands on the screen.
QImage WithTip(QWidget* window, QWidget* tip)
{
    // The tip is a window of its own, so grabbing the window leaves it out. Its geometry is in
    // screen coordinates and is shifted by the window's origin: with the window at (100, 100), a
    // tip at (115, 112) is painted at (15, 12).
    QImage image = window->grab().toImage();
    QPainter painter(&image);
    painter.drawImage(tip->geometry().topLeft() - window->mapToGlobal(QPoint(0, 0)), tip->grab().toImage());
    return image;
}

// The first column of dark ink in the rows of `band`.
int FirstInk(const QImage& image, const QRect& band)
{
    // Scans column by column, so the result is the leftmost dark pixel whatever its row. Dark
    // means a channel sum below 300: grey 99 (297) counts, grey 100 (300) does not. Without ink
    // the result is -1.
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) + qGreen(p) + qBlue(p) < 300)
                return x;
        }
    }
    return -1;
}

// Wider than the 160 pixel box and its list in these tests, so it is clipped in both.
const QString LongName = QStringLiteral("Utilities :: System Maintenance & Optimisation Tools");

} // namespace

class tst_HoverTip : public QObject {
    Q_OBJECT

private slots:
    void comboNeedsTip_data();
    void comboNeedsTip();
    void listNeedsTip_data();
    void listNeedsTip();
    void textArea();
    void tipColors();
    void comboTipOverClippedText();
    void comboTipHidesOverButtonAndOnLeaving();
    void listTipWhileOpen();
};

void tst_HoverTip::comboNeedsTip_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<bool>("tip");
    QTest::newRow("fits with room") << 50 << 100 << false;
    // The limit itself still fits: 100 - 6 = 94 gives no tip, 95 does.
    QTest::newRow("exactly area - 6") << 94 << 100 << false;
    QTest::newRow("one pixel more") << 95 << 100 << true;
    QTest::newRow("wider than the area") << 300 << 100 << true;
}

void tst_HoverTip::comboNeedsTip()
{
    QFETCH(int, textWidth);
    QFETCH(int, areaWidth);
    QFETCH(bool, tip);
    QCOMPARE(CHoverTipComboBox::NeedsTip(textWidth, areaWidth), tip);
}

void tst_HoverTip::listNeedsTip_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("itemWidth");
    QTest::addColumn<bool>("tip");
    // The list leaves a smaller margin than the box: 100 - 3 = 97 still fits.
    QTest::newRow("exactly item - 3") << 97 << 100 << false;
    QTest::newRow("one pixel more") << 98 << 100 << true;
}

void tst_HoverTip::listNeedsTip()
{
    QFETCH(int, textWidth);
    QFETCH(int, itemWidth);
    QFETCH(bool, tip);
    QCOMPARE(CHoverTipListBox::NeedsTip(textWidth, itemWidth), tip);
}

void tst_HoverTip::textArea()
{
    // The 18 pixels of the button come off the right: 120 - 18 = 102, with the height unchanged.
    QCOMPARE(CHoverTipComboBox::TextArea(QRect(0, 0, 120, 24), 18), QRect(0, 0, 102, 24));
}

void tst_HoverTip::tipColors()
{
    // Four different colours, so a swapped role or a swapped pair (background first, then text)
    // fails the comparison.
    QPalette palette;
    palette.setColor(QPalette::Highlight, Qt::darkBlue);
    palette.setColor(QPalette::HighlightedText, Qt::yellow);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    QCOMPARE(CHoverTipComboBox::TipColors(true, palette), std::make_pair(QColor(Qt::darkBlue), QColor(Qt::yellow)));
    QCOMPARE(CHoverTipComboBox::TipColors(false, palette), std::make_pair(QColor(Qt::white), QColor(Qt::black)));
}

void tst_HoverTip::comboTipOverClippedText()
{
    QWidget window;
    auto* combo = new CHoverTipComboBox(&window);
    combo->addItems({ QStringLiteral("Games"), LongName });
    combo->setGeometry(10, 10, 160, combo->sizeHint().height());
    // A second widget to hold the keyboard focus, so that the box is first tested without it.
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 50, 100, 20);
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QPoint inText(20, combo->height() / 2);

    // A name that fits shows no tip.
    combo->setCurrentIndex(0);
    MoveMouse(combo, inText);
    QVERIFY(!combo->Tip()->isVisible());
    // The timer runs only while a tip is up, so both are checked together.
    QVERIFY(!combo->IsTimerActive());

    combo->setCurrentIndex(1);
    MoveMouse(combo, inText);
    QVERIFY(combo->Tip()->isVisible());
    QVERIFY(combo->IsTimerActive());
    QCOMPARE(combo->Tip()->text(), LongName);
    // Laid over the box's text: it starts inside the box and runs past its right edge.
    const QRect tip = combo->Tip()->geometry();
    const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
    QVERIFY(box.contains(tip.topLeft()));
    QVERIFY(tip.right() > box.right());
    // Without the keyboard focus: the window colours.
    QCOMPARE(combo->Tip()->palette().color(QPalette::Window), combo->palette().color(QPalette::Active, QPalette::Base));
    // The tip's text stands exactly on the box's text.
    const QImage plain = window.grab().toImage();
    const QImage covered = WithTip(&window, combo->Tip());
    // Trims the frame on three sides and 30 pixels on the right, which keeps the drop-down button
    // out of the scan. The box spans x 10 to 169, so the band spans 13 to 139.
    const QRect band = combo->geometry().adjusted(3, 3, -30, -3);
    // Guards the next comparison: -1 (no ink) fails here, and so does a frame line caught in the
    // band's first column.
    QVERIFY(FirstInk(plain, band) > band.left());
    QCOMPARE(FirstInk(covered, band), FirstInk(plain, band));
    Keep(plain, QStringLiteral("hovertip-combo-box"));
    Keep(covered, QStringLiteral("hovertip-combo-tip"));

    // With it: the selection colours.
    combo->setFocus();
    // A widget has the focus only in an active window, and activation may come later, hence the
    // wait that follows.
    window.activateWindow();
    QTRY_VERIFY(combo->hasFocus());
    // Moves again so that the tip is evaluated with the focus now on the box.
    MoveMouse(combo, inText);
    QCOMPARE(
        combo->Tip()->palette().color(QPalette::Window), combo->palette().color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(combo->Tip()->palette().color(QPalette::WindowText),
        combo->palette().color(QPalette::Active, QPalette::HighlightedText));
}

void tst_HoverTip::comboTipHidesOverButtonAndOnLeaving()
{
    QWidget window;
    auto* combo = new CHoverTipComboBox(&window);
    combo->addItem(LongName);
    combo->setGeometry(10, 10, 160, combo->sizeHint().height());
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    MoveMouse(combo, QPoint(20, combo->height() / 2));
    QVERIFY(combo->Tip()->isVisible());
    // Over the drop-down button.
    MoveMouse(combo, QPoint(combo->width() - 3, combo->height() / 2));
    QVERIFY(!combo->Tip()->isVisible());
    QVERIFY(!combo->IsTimerActive());

    // Leaving the box without a mouse move over it: the timer notices and stops itself.
    MoveMouse(combo, QPoint(20, combo->height() / 2));
    QVERIFY(combo->IsTimerActive());
    // Only the cursor moves, with no event sent to the box. (190, 75) is still in the 200 x 80
    // window but right of the box, which ends at x = 169.
    QCursor::setPos(window.mapToGlobal(QPoint(190, 75)));
    QTRY_VERIFY_WITH_TIMEOUT(!combo->Tip()->isVisible(), 2000);
    QVERIFY(!combo->IsTimerActive());
}

void tst_HoverTip::listTipWhileOpen()
{
    QWidget window;
    auto* combo = new CHoverTipComboBox(&window);
    combo->addItems({ QStringLiteral("Games"), LongName, QStringLiteral("Business") });
    combo->setGeometry(10, 10, 160, combo->sizeHint().height());
    window.resize(200, 80);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    combo->showPopup();
    CHoverTipListBox* list = combo->ListBox();
    QTRY_VERIFY(list->isVisible());
    // Precondition of the test: if the popup were wide enough for the long name, no tip would be
    // due.
    QVERIFY(list->width() < QFontMetrics(list->font()).horizontalAdvance(LongName));

    const QRect shortRow = list->visualRect(list->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the move goes to the viewport and not to the list
    // itself.
    MoveMouse(list->viewport(), QPoint(20, shortRow.center().y()));
    QVERIFY(!list->Tip()->isVisible());

    const QRect longRow = list->visualRect(list->model()->index(1, 0));
    MoveMouse(list->viewport(), QPoint(20, longRow.center().y()));
    QVERIFY(list->Tip()->isVisible());
    QVERIFY(list->IsTimerActive());
    QCOMPARE(list->Tip()->text(), LongName);
    // The list's tip starts at the corner of the row, in screen coordinates.
    QCOMPARE(list->Tip()->geometry().topLeft(), list->viewport()->mapToGlobal(longRow.topLeft()));
    QCOMPARE(
        list->Tip()->palette().color(QPalette::Window), list->palette().color(QPalette::Active, QPalette::Highlight));
    Keep(list->window()->grab().toImage(), QStringLiteral("hovertip-list"));
    Keep(WithTip(list->window(), list->Tip()), QStringLiteral("hovertip-list-tip"));

    // Closing the list hides the tip at the next tick, even with the cursor still there.
    combo->hidePopup();
    QTRY_VERIFY_WITH_TIMEOUT(!list->Tip()->isVisible(), 2000);
    QVERIFY(!list->IsTimerActive());
}

// Supplies main with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_HoverTip)
#include "tst_HoverTip.moc"
