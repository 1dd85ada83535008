/*
 * Checks how a dialog's controls follow its edges when it is resized. InitLayout records the
 * controls named in the layout map, so the tests call it first, read the geometry as a baseline,
 * resize, and compare with that baseline. AnchoredRect, the rectangle arithmetic, is also tested
 * alone, without a dialog. The last test covers the conversion from dialog units to pixels.
 */
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/StretchDialog.h"

#include <QFrame>
#include <QPushButton>
#include <QSizeGrip>
#include <QtTest>

namespace {

constexpr int MissingId = 4242;

// A dialog laid out like the main window: a left column that grows in height, a right pane that
// grows both ways, buttons that stay, plus one control that moves with both edges and an id that
// does not exist.
class CTestDialog : public CStretchDialog {
public:
    CTestDialog()
    {
        resize(400, 300);
        Add(Ids::IDC_LEFT_FRAME, QRect(6, 4, 190, 290));
        Add(Ids::IDC_STATUS_LIST, QRect(12, 80, 178, 200));
        Add(Ids::IDC_BROWSER, QRect(200, 8, 194, 286));
        Add(Ids::IDC_PLACEHOLDER, QRect(200, 8, 194, 286));
        Add(Ids::IDC_START, QRect(12, 20, 60, 50));
        Add(Ids::IDC_OK, QRect(330, 270, 60, 24));
    }

    // The array is static, so the returned pointer stays valid after the call, and the entry with
    // id -1 ends it. IDC_START has no entry and must therefore stay where it is. IDC_OK has
    // MoveRight and StretchRight together, to show that moving wins and the width is kept.
    const LayoutMapEntry* GetLayoutMap() const override
    {
        static const LayoutMapEntry map[] = {
            { Ids::IDC_LEFT_FRAME, StretchBottom },
            { Ids::IDC_STATUS_LIST, StretchBottom },
            { MissingId, StretchRight | StretchBottom },
            { Ids::IDC_BROWSER, StretchRight | StretchBottom },
            { Ids::IDC_PLACEHOLDER, StretchRight | StretchBottom | Repaint },
            { Ids::IDC_OK, MoveRight | MoveBottom | StretchRight },
            { -1, 0 },
        };
        return map;
    }

    // Finds a control by the name Add gave it, so both must go through Ids::ControlName. Returns
    // null for an id without a widget.
    QWidget* Control(int id) const { return findChild<QWidget*>(Ids::ControlName(id)); }

private:
    void Add(int id, const QRect& rect)
    {
        auto* widget = new QFrame(this);
        widget->setObjectName(Ids::ControlName(id));
        widget->setGeometry(rect);
    }
};

} // namespace

class tst_StretchDialog : public QObject {
    Q_OBJECT

private slots:
    void anchoredRect_data();
    void anchoredRect();
    void growAndShrink();
    void minimumSize();
    void missingControlIsSkipped();
    void noLayoutWhileMinimised();
    void sizeGrip();
    void dialogUnits();
};

void tst_StretchDialog::anchoredRect_data()
{
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<QRect>("expected");

    // Recorded (10, 20, 30, 40), grown by (5, 7).
    QTest::newRow("none") << 0x00u << QRect(10, 20, 30, 40);
    QTest::newRow("stretch right") << 0x01u << QRect(10, 20, 35, 40);
    QTest::newRow("stretch bottom") << 0x02u << QRect(10, 20, 30, 47);
    QTest::newRow("stretch both") << 0x03u << QRect(10, 20, 35, 47);
    QTest::newRow("move right") << 0x04u << QRect(15, 20, 30, 40);
    // 0x05 is 0x04 and 0x01 together: x goes from 10 to 15, and the width stays 30 instead of
    // becoming 35.
    QTest::newRow("move right ignores stretch") << 0x05u << QRect(15, 20, 30, 40);
    QTest::newRow("move down") << 0x08u << QRect(10, 27, 30, 40);
    QTest::newRow("move down ignores stretch") << 0x0Au << QRect(10, 27, 30, 40);
    // The flags of the size grip. 0x04 and 0x08 move it by (5, 7) to (15, 27); the remaining bits
    // leave the rectangle alone.
    QTest::newRow("grip") << 0x401Cu << QRect(15, 27, 30, 40);
    QTest::newRow("repaint only") << 0x10u << QRect(10, 20, 30, 40);
}

void tst_StretchDialog::anchoredRect()
{
    QFETCH(unsigned, flags);
    QFETCH(QRect, expected);
    const QRect recorded(10, 20, 30, 40);
    // The same rectangle is passed for both arguments, so the result depends on the flags and the
    // growth alone.
    QCOMPARE(CStretchDialog::AnchoredRect(recorded, recorded, flags, 5, 7), expected);
}

void tst_StretchDialog::growAndShrink()
{
    CTestDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.InitLayout(CStretchDialog::NoGrip, CStretchDialog::MinSizeIsInitial);
    // Read from the dialog instead of assuming 400 x 300, because a window system may give a shown
    // window another size.
    const QSize initial = dialog.size();

    QMap<int, QRect> before;
    for (const int id : { Ids::IDC_LEFT_FRAME, Ids::IDC_STATUS_LIST, Ids::IDC_BROWSER, Ids::IDC_PLACEHOLDER,
             Ids::IDC_START, Ids::IDC_OK })
        before[id] = dialog.Control(id)->geometry();

    const int dx = 123;
    const int dy = 45;
    dialog.resize(initial + QSize(dx, dy));
    // A shown window may get its new size later, so this keeps handling events until the size
    // matches or the wait times out.
    QTRY_COMPARE(dialog.size(), initial + QSize(dx, dy));

    // adjusted(0, 0, 0, dy) moves the bottom edge alone: the control grows by 45 and keeps its
    // position and width.
    QCOMPARE(dialog.Control(Ids::IDC_LEFT_FRAME)->geometry(), before[Ids::IDC_LEFT_FRAME].adjusted(0, 0, 0, dy));
    QCOMPARE(dialog.Control(Ids::IDC_STATUS_LIST)->geometry(), before[Ids::IDC_STATUS_LIST].adjusted(0, 0, 0, dy));
    QCOMPARE(dialog.Control(Ids::IDC_BROWSER)->geometry(), before[Ids::IDC_BROWSER].adjusted(0, 0, dx, dy));
    QCOMPARE(dialog.Control(Ids::IDC_PLACEHOLDER)->geometry(), before[Ids::IDC_PLACEHOLDER].adjusted(0, 0, dx, dy));
    QCOMPARE(dialog.Control(Ids::IDC_START)->geometry(), before[Ids::IDC_START]);
    // translated keeps the size, so this fails if StretchRight also widened the control.
    QCOMPARE(dialog.Control(Ids::IDC_OK)->geometry(), before[Ids::IDC_OK].translated(dx, dy));

    dialog.resize(initial);
    QTRY_COMPARE(dialog.size(), initial);
    // Back at the first size, the controls must have exactly their first rectangles; an error that
    // builds up over resizes would show here.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(dialog.Control(it.key())->geometry(), it.value());
}

void tst_StretchDialog::minimumSize()
{
    CTestDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.InitLayout(CStretchDialog::NoGrip, CStretchDialog::MinSizeIsInitial);
    const QSize initial = dialog.size();
    QCOMPARE(dialog.minimumSize(), initial);

    // Qt limits a resize to the minimum size, so asking for 50 x 30 less must leave the dialog as
    // it was.
    dialog.resize(initial - QSize(50, 30));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.size(), initial);

    CTestDialog free;
    free.InitLayout(CStretchDialog::NoGrip, CStretchDialog::AnySize);
    // (0, 0) is Qt's value for a widget with no minimum size set.
    QCOMPARE(free.minimumSize(), QSize(0, 0));
}

void tst_StretchDialog::missingControlIsSkipped()
{
    CTestDialog dialog;
    dialog.InitLayout(CStretchDialog::NoGrip, CStretchDialog::AnySize);
    QList<int> ids;
    for (const auto& entry : dialog.LayoutEntries())
        ids << entry.id;
    // The map has six entries before its end marker, and five are recorded: MissingId, between the
    // status list and the browser, leaves no gap, and the others keep the order of the map.
    QCOMPARE(ids,
        (QList<int> {
            Ids::IDC_LEFT_FRAME, Ids::IDC_STATUS_LIST, Ids::IDC_BROWSER, Ids::IDC_PLACEHOLDER, Ids::IDC_OK }));

    // Calling it again records everything anew instead of adding to the old entries.
    dialog.InitLayout(CStretchDialog::NoGrip, CStretchDialog::AnySize);
    QCOMPARE(dialog.LayoutEntries().size(), 5);
}

void tst_StretchDialog::noLayoutWhileMinimised()
{
    CTestDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.InitLayout(CStretchDialog::NoGrip, CStretchDialog::AnySize);
    const QRect browser = dialog.Control(Ids::IDC_BROWSER)->geometry();

    dialog.setWindowState(Qt::WindowMinimized);
    QVERIFY(dialog.isMinimized());
    // In a window that is not minimised, this would stretch the browser by 80 both ways.
    dialog.resize(dialog.size() + QSize(80, 80));
    QCoreApplication::processEvents();
    QCOMPARE(dialog.Control(Ids::IDC_BROWSER)->geometry(), browser);
}

void tst_StretchDialog::sizeGrip()
{
    CTestDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.InitLayout(CStretchDialog::WithGrip, CStretchDialog::AnySize);

    auto* grip = dialog.findChild<QSizeGrip*>(Ids::ControlName(Ids::IDC_SIZE_GRIP));
    QVERIFY(grip);
    QCOMPARE(grip->geometry().bottomRight(), dialog.rect().bottomRight());
    // The grip's entry comes before those of the map, with the flags tested in the "grip" row.
    QCOMPARE(dialog.LayoutEntries().first().flags, 0x401Cu);

    dialog.resize(dialog.size() + QSize(30, 20));
    QTRY_COMPARE(grip->geometry().bottomRight(), dialog.rect().bottomRight());

    // A second InitLayout reuses the grip that is there.
    dialog.InitLayout(CStretchDialog::WithGrip, CStretchDialog::AnySize);
    QCOMPARE(dialog.findChildren<QSizeGrip*>().size(), 1);
}

void tst_StretchDialog::dialogUnits()
{
    const QSize units(6, 13);
    // In order: 13 * 6 / 4 = 19.5 gives 20, 26 * 13 / 8 = 42.25 gives 42, 43 * 6 / 4 = 64.5 gives
    // 65, and 41 * 13 / 8 = 66.625 gives 67.
    QCOMPARE(DialogUnits::ToPixels(QRect(13, 26, 43, 41), units), QRect(20, 42, 65, 67));
    // Rounded half away from zero, each value on its own.
    QCOMPARE(DialogUnits::ToPixelsX(2, QSize(6, 13)), 3);
    QCOMPARE(DialogUnits::ToPixelsY(4, QSize(6, 13)), 7);
    QCOMPARE(DialogUnits::ToPixelsX(-2, QSize(6, 13)), -3);
    // The font differs between systems, so the test asks for positive values and not for exact
    // ones.
    const QSize base = DialogUnits::BaseUnits(QApplication::font());
    QVERIFY(base.width() > 0 && base.height() > 0);
}

QTEST_MAIN(tst_StretchDialog)
#include "tst_StretchDialog.moc"
