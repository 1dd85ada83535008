#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>

class QSizeGrip;

// A dialog whose listed controls keep their distance to the right and bottom edges while the
// user resizes it. A derived dialog lists its controls in GetLayoutMap and calls InitLayout at
// the end of its set-up, when every control stands at its template place; from then on each
// control is placed from its recorded rectangle and the growth of the client area.
class CStretchDialog : public QDialog {
    Q_OBJECT

public:
    // Anchor flags of a layout map entry.
    enum : unsigned {
        StretchRight = 0x01, // the right edge follows the client width
        StretchBottom = 0x02, // the bottom edge follows the client height
        MoveRight = 0x04, // both left and right edges follow the client width
        MoveBottom = 0x08, // both top and bottom edges follow the client height
        Repaint = 0x10, // repainted whenever the layout is applied
        GripEntry = 0x4000, // the size grip's own entry
        AnchorMask = 0x1F,
    };

    struct LayoutMapEntry {
        int id;
        int flags;
    };

    struct LayoutEntry {
        int id;
        unsigned flags;
        QRect rect; // at InitLayout, in the coordinates of the control's parent
        QPointer<QWidget> control;
    };

    explicit CStretchDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Records every listed control's rectangle and the client size. forcedFlags are window flags
    // the dialog must carry (the resizable frame and the min/max buttons, for instance).
    enum Grip { NoGrip, WithGrip };
    // MinSizeIsInitial: the dialog cannot be made smaller than it was when the layout was taken.
    enum MinSize { AnySize, MinSizeIsInitial };
    void InitLayout(Grip grip, MinSize minSize, Qt::WindowFlags forcedFlags = {});
    // Places every registered control for a client area of cx by cy pixels.
    void ApplyLayout(int cx, int cy);

    // The rectangle of a control anchored by `flags`, for a client area grown by (dx, dy) since
    // `recorded` was taken; edges that are not anchored keep their place in `current`.
    static QRect AnchoredRect(const QRect& current, const QRect& recorded, unsigned flags, int dx, int dy);

    const QList<LayoutEntry>& LayoutEntries() const { return m_arrLayout; }
    QSizeGrip* SizeGrip() const { return m_pGrip; }

protected:
    // Pairs of control id and anchor flags, ended by {-1, 0}. This class lists nothing.
    virtual const LayoutMapEntry* GetLayoutMap() const;

    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QList<LayoutEntry> m_arrLayout;
    int m_cxRecorded = 0;
    int m_cyRecorded = 0;
    int m_cxMinTrack = -1;
    int m_cyMinTrack = -1;
    bool m_bHasGrip = false;
    QSizeGrip* m_pGrip = nullptr;
};
