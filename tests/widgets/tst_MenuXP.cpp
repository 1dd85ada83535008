/*
 * Tests the owner-drawn popup menu at three levels. Sizes are checked first as plain arithmetic
 * and then in a menu that is really shown. Commands are checked through the lookup, the enabled
 * state and the signal sent on a trigger. Drawing is checked by painting single items into an
 * image with DrawItem and reading pixels back, so no window is involved there. The last test only
 * produces pictures and is skipped unless a folder for them is set.
 */
#include "resources/Artwork.h"
#include "resources/ResourceIds.h"
#include "widgets/MenuXP.h"
#include "widgets/MenuXPEntry.h"

#include "support/widgets/WidgetShots.h"
#include <QPainter>
#include <QStyle>

#include <QtTest>

namespace {

using WidgetShots::Keep;
using WidgetShots::Near;

QRgb Rgb(const QColor& color)
{
    // QColor::rgb() sets the alpha byte to 0xFF; it is masked off so that values compare with
    // pixels masked the same way. (102, 153, 255) becomes 0x6699FF.
    return color.rgb() & 0xFFFFFFu;
}

// The File popup of the main window.
void FillFileMenu(CMenuXP& menu)
{
    // The tests rely on the order below: three entries at indexes 0 to 2, the separator at 3, then
    // Exit.
    menu.SetSelectionColor(QColor(102, 153, 255));
    menu.AppendEntry(CMenuXP::MF_ENABLED,
        std::make_unique<CMenuXPEntry>(Ids::ID_START_SUBMISSION, QStringLiteral("Start submission"), Ids::IDI_START));
    menu.AppendEntry(CMenuXP::MF_DISABLED | CMenuXP::MF_GRAYED,
        std::make_unique<CMenuXPEntry>(Ids::ID_PAUSE_SUBMISSION, QStringLiteral("Pause submission"), Ids::IDI_PAUSE));
    menu.AppendEntry(CMenuXP::MF_DISABLED | CMenuXP::MF_GRAYED,
        std::make_unique<CMenuXPEntry>(Ids::ID_STOP_SUBMISSION, QStringLiteral("Stop submission"), Ids::IDI_STOP));
    menu.AppendSeparator();
    menu.AppendEntry(
        CMenuXP::MF_ENABLED, std::make_unique<CMenuXPEntry>(Ids::ID_EXIT, QStringLiteral("Exit"), Ids::IDI_EXIT));
}

} // namespace

class tst_MenuXP : public QObject {
    Q_OBJECT

private slots:
    void measure_data();
    void measure();
    void itemSizesInAMenu();
    void commands();
    void disabledSelectedItem();
    void checkedItemWithoutIcon();
    void textParts();
    void screenshots();
};

void tst_MenuXP::measure_data()
{
    QTest::addColumn<bool>("separator");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("textHeight");
    QTest::addColumn<QSize>("expected");

    // The text width is ignored for a separator, and its height is half of the last argument of
    // MeasureEntry in integer division: 13 / 2 = 6.
    QTest::newRow("separator") << true << 100 << 13 << QSize(0, 6);
    // The width is the text plus 44 (30 + 44 = 74); the height is at least 20, and a taller font
    // raises it, as in the last row (27).
    QTest::newRow("short text") << false << 30 << 13 << QSize(74, 20);
    QTest::newRow("long text") << false << 400 << 13 << QSize(444, 20);
    QTest::newRow("tall font") << false << 30 << 27 << QSize(74, 27);
}

void tst_MenuXP::measure()
{
    QFETCH(bool, separator);
    QFETCH(int, textWidth);
    QFETCH(int, textHeight);
    QFETCH(QSize, expected);
    QCOMPARE(CMenuXP::MeasureEntry(separator, textWidth, textHeight, 16, 13), expected);
}

void tst_MenuXP::itemSizesInAMenu()
{
    CMenuXP menu;
    FillFileMenu(menu);
    const QString longText = QStringLiteral("A rather long entry that makes the popup much wider than the others");
    QAction* longItem = menu.AppendEntry(CMenuXP::MF_ENABLED, std::make_unique<CMenuXPEntry>(1234, longText));
    // Index 3 follows from the order in FillFileMenu; the long entry was appended after it and
    // does not shift it.
    QAction* separator = menu.actions().at(3);
    // popup() returns at once, unlike exec(), so the test can go on to measure the rows of the
    // open menu.
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    const QFontMetrics metrics(menu.MenuFont());
    // The same 44 and 20 as in measure(), now with the menu's real font.
    QCOMPARE(menu.actionGeometry(longItem).width(), metrics.horizontalAdvance(longText) + 44);
    QCOMPARE(menu.actionGeometry(longItem).height(), std::max(metrics.height(), 20));
    // Every row is as wide as the widest.
    QCOMPARE(menu.actionGeometry(menu.actions().first()).width(), menu.actionGeometry(longItem).width());
    QCOMPARE(menu.actionGeometry(separator).height(), menu.style()->pixelMetric(QStyle::PM_IndicatorHeight) / 2);
}

void tst_MenuXP::commands()
{
    CMenuXP menu;
    FillFileMenu(menu);
    QAction* start = menu.FindAction(Ids::ID_START_SUBMISSION);
    QVERIFY(start);
    QCOMPARE(start->data().toInt(), Ids::ID_START_SUBMISSION);
    // An id that was not appended gives null, not some other action.
    QVERIFY(!menu.FindAction(Ids::ID_ABOUT));

    QVERIFY(menu.IsEntryEnabled(Ids::ID_START_SUBMISSION));
    QVERIFY(!menu.IsEntryEnabled(Ids::ID_PAUSE_SUBMISSION));
    QVERIFY(!menu.IsEntryEnabled(Ids::ID_STOP_SUBMISSION));
    // Both directions are tried: an enabled entry is turned off and a disabled one on.
    menu.EnableEntry(Ids::ID_START_SUBMISSION, false);
    menu.EnableEntry(Ids::ID_PAUSE_SUBMISSION, true);
    QVERIFY(!menu.IsEntryEnabled(Ids::ID_START_SUBMISSION));
    QVERIFY(menu.IsEntryEnabled(Ids::ID_PAUSE_SUBMISSION));

    QSignalSpy spy(&menu, &CMenuXP::CommandTriggered);
    // Exit was appended enabled; QAction::trigger() does nothing on a disabled action.
    menu.FindAction(Ids::ID_EXIT)->trigger();
    QCOMPARE(spy.size(), 1);
    // The first emission's first argument is the command id.
    QCOMPARE(spy.at(0).at(0).toInt(), Ids::ID_EXIT);

    // Items that were not appended as entries are not the menu's to answer for.
    QAction* foreign = menu.addAction(QStringLiteral("foreign"));
    QVERIFY(!menu.EntryOf(foreign));
    foreign->trigger();
    // Still 1: triggering the foreign action sent no command.
    QCOMPARE(spy.size(), 1);
}

void tst_MenuXP::disabledSelectedItem()
{
    CMenuXP menu;
    menu.SetSelectionColor(QColor(102, 153, 255));
    const CMenuXPEntry entry(Ids::ID_PAUSE_SUBMISSION, QStringLiteral("Pause submission"), Ids::IDI_PAUSE);
    QImage image(200, 20, QImage::Format_RGB32);
    // A colour the item does not use, so that pixels left unpainted stand out.
    image.fill(Qt::magenta);
    {
        // The inner block ends the painter before the image is saved and read.
        QPainter painter(&image);
        CMenuXP::ItemState state;
        state.selected = true;
        state.grey = true;
        menu.DrawItem(&painter, image.rect(), entry, state);
    }
    Keep(image, QStringLiteral("menu-disabled-selected"));

    // The selection bar, no cell border, the icon embossed (none of its colours), grey text
    // without the white shadow.
    const QPalette& pal = menu.palette();
    // Far right in the row, beyond the text, where only the bar shows: (102, 153, 255) is
    // 0x6699FF.
    QCOMPARE(image.pixel(190, 2) & 0xFFFFFFu, 0x6699FFu);
    const QImage icon = LoadIconResource(Ids::IDI_PAUSE).pixmap(16, 16).toImage();
    // The icon sits 2 pixels into the cell, so its pixel (0, 0) is compared with image pixel (2,
    // 2), and (15, 15) with (17, 17).
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb source = icon.pixel(x, y);
            // Only fully opaque pixels that are not white are compared; translucent ones are
            // blended with the background and keep no colour of their own.
            if (qAlpha(source) == 255 && (source & 0xFFFFFFu) != 0xFFFFFFu)
                QVERIFY((image.pixel(x + 2, y + 2) & 0xFFFFFFu) != (source & 0xFFFFFFu));
        }
    }
    int grey = 0;
    int white = 0;
    // The second argument is the icon size, the same 16 pixels at which the icon was loaded above.
    const QRect text = CMenuXP::TextRect(image.rect(), 16);
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            // Near gives a bool, so each match adds 1. It tolerates antialiased edges, where an
            // exact comparison would miss part of the ink.
            grey += Near(image.pixel(x, y), pal.color(QPalette::Disabled, QPalette::WindowText));
            white += Near(image.pixel(x, y), QApplication::palette("QMenu").color(QPalette::HighlightedText));
        }
    }
    // A handful of matches is enough to show that the text was drawn in grey; the exact number
    // depends on the font.
    QVERIFY(grey > 5);
    QCOMPARE(white, 0);
    // The cell has no raised border: its edges have the fill colour of its inside.
    const QRgb fill = image.pixel(1, 1);
    // Walks the four edges of the 20 x 20 cell at once: rows 0 and 19, columns 0 and 19. The
    // reference pixel (1, 1) lies between the edge and the icon, which starts at 2.
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(image.pixel(i, 0), fill);
        QCOMPARE(image.pixel(i, 19), fill);
        QCOMPARE(image.pixel(0, i), fill);
        QCOMPARE(image.pixel(19, i), fill);
    }
}

void tst_MenuXP::checkedItemWithoutIcon()
{
    CMenuXP menu;
    // No icon id is given, so the cell is free for the check mark.
    const CMenuXPEntry entry(7, QStringLiteral("Checked"));
    QImage image(120, 20, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CMenuXP::ItemState state;
        state.checked = true;
        menu.DrawItem(&painter, image.rect(), entry, state);
    }
    Keep(image, QStringLiteral("menu-checked"));

    const QRect area = CMenuXP::IconArea(CMenuXP::IconCell(image.rect()));
    // A 20 pixel high row gives a 20 x 20 cell, and 2 pixels off each side leave 16 x 16.
    QCOMPARE(area, QRect(2, 2, 16, 16));
    // The strokes' corners in an 8 x 8 box at (6, 6).
    const auto strokes = CMenuXP::CheckMarkStrokes(area);
    QCOMPARE(strokes[0], QPolygon({ QPoint(6, 9), QPoint(8, 11), QPoint(13, 6) }));
    QCOMPARE(strokes[2], QPolygon({ QPoint(6, 11), QPoint(8, 13), QPoint(13, 8) }));
    // Only the corners are tested, and each must be pure black.
    for (const QPolygon& stroke : strokes) {
        for (const QPoint& p : stroke)
            QCOMPARE(image.pixel(p) & 0xFFFFFFu, 0u);
    }
    // A sunken, light cell: shadow at the top-left edge, the 3-D highlight inside.
    const QPalette& pal = menu.palette();
    QCOMPARE(image.pixel(0, 0) & 0xFFFFFFu, Rgb(pal.color(QPalette::Active, QPalette::Dark)));
    QCOMPARE(image.pixel(19, 19) & 0xFFFFFFu, Rgb(pal.color(QPalette::Active, QPalette::Light)));
    // (3, 3) is inside the cell but clear of the strokes, which start at x = 6, so it shows the
    // fill.
    QCOMPARE(image.pixel(3, 3) & 0xFFFFFFu, Rgb(pal.color(QPalette::Active, QPalette::Light)));
}

void tst_MenuXP::textParts()
{
    CMenuXP menu;
    // The tab splits the text: the part before it is drawn at the left, the part after it against
    // the right edge.
    const CMenuXPEntry entry(8, QStringLiteral("Left\tRight"));
    QImage image(240, 20, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        menu.DrawItem(&painter, image.rect(), entry, {});
    }
    Keep(image, QStringLiteral("menu-tab"));
    const QRect text = CMenuXP::TextRect(image.rect(), 16);
    const QRgb textColor = Rgb(QApplication::palette("QMenu").color(QPalette::WindowText));
    // Looks for a pixel of exactly the text colour in the columns from `from` up to, but not
    // including, `to`. Blended edge pixels do not count.
    auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < 20; ++y) {
                if ((image.pixel(x, y) & 0xFFFFFFu) == textColor)
                    return true;
            }
        }
        return false;
    };
    const int rightWidth = QFontMetrics(menu.MenuFont()).horizontalAdvance(QStringLiteral("Right"));
    QVERIFY(inked(text.left(), text.left() + 10));
    // The gap between the parts must be empty; 2 pixels are left before "Right" for ink that
    // reaches past its advance width.
    QVERIFY(!inked(text.left() + 60, text.right() - rightWidth - 2));
    // QRect::right() is the last column inside the rectangle, so 1 is added to make the exclusive
    // end include it.
    QVERIFY(inked(text.right() - rightWidth, text.right() + 1));
}

void tst_MenuXP::screenshots()
{
    if (qEnvironmentVariableIsEmpty("QUELLIX_SHOTS"))
        QSKIP("set QUELLIX_SHOTS to a folder to keep screenshots");
    CMenuXP file;
    FillFileMenu(file);
    CMenuXP configuration;
    configuration.SetSelectionColor(QColor(102, 153, 255));
    configuration.AppendEntry(0, std::make_unique<CMenuXPEntry>(Ids::ID_SERVERS, QStringLiteral("Servers")));
    configuration.AppendEntry(0, std::make_unique<CMenuXPEntry>(Ids::ID_CATEGORIES, QStringLiteral("Categories")));
    configuration.AppendSeparator();
    configuration.AppendEntry(0,
        std::make_unique<CMenuXPEntry>(
            Ids::ID_UPDATE_SERVERS, QStringLiteral("Update servers database"), Ids::IDI_UPDATE));
    configuration.AppendSeparator();
    configuration.AppendEntry(
        0, std::make_unique<CMenuXPEntry>(Ids::ID_SETTINGS, QStringLiteral("Settings..."), Ids::IDI_SETTINGS));
    CMenuXP help;
    help.SetSelectionColor(QColor(102, 153, 255));
    help.AppendEntry(
        0, std::make_unique<CMenuXPEntry>(Ids::ID_HELP_TOPICS, QStringLiteral("Help topics"), Ids::IDI_HELP));
    help.AppendEntry(
        0, std::make_unique<CMenuXPEntry>(Ids::ID_WEB_SITE, QStringLiteral("Norvane in the Web"), Ids::IDI_WEB));
    help.AppendEntry(0, std::make_unique<CMenuXPEntry>(Ids::ID_ABOUT, QStringLiteral("About"), Ids::IDI_ABOUT));

    struct Shot {
        CMenuXP* menu;
        int selected;
        const char* name;
    };
    // The file menu appears twice, once with an enabled and once with a disabled entry selected.
    // The menus are locals that outlive the loop, so plain pointers do.
    for (const Shot& shot : { Shot { &file, Ids::ID_START_SUBMISSION, "menu-file" },
             Shot { &file, Ids::ID_PAUSE_SUBMISSION, "menu-file-disabled" },
             Shot { &configuration, Ids::ID_SETTINGS, "menu-configuration" },
             Shot { &help, Ids::ID_WEB_SITE, "menu-help" } }) {
        shot.menu->popup(QPoint(20, 20));
        QVERIFY(QTest::qWaitForWindowExposed(shot.menu));
        // Highlights the entry without a mouse, so the picture does not depend on the cursor.
        shot.menu->setActiveAction(shot.menu->FindAction(shot.selected));
        Keep(shot.menu->grab().toImage(), QString::fromLatin1(shot.name));
        // Hidden before the next round, which may open the same menu again.
        shot.menu->hide();
    }
}

// As the Q_OBJECT class is defined in this source file, its generated moc code has to be included
// after it.
QTEST_MAIN(tst_MenuXP)
#include "tst_MenuXP.moc"
