/*
 * Keeps a dialog's controls anchored while it is resized. Set-up records the client size and each
 * listed control's rectangle; every later resize works out the total growth since then and places
 * the controls from those records. Because nothing is added up from one resize to the next,
 * returning to the recorded size brings anchored edges back exactly. Set-up has to run after the
 * controls exist under their names, since they are found by object name.
 */
#include "widgets/StretchDialog.h"

#include "resources/ResourceIds.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSizeGrip>

namespace {

// Just the end marker, so the loop in InitLayout registers nothing.
const CStretchDialog::LayoutMapEntry s_emptyMap[] = { { -1, 0 } };

} // namespace

CStretchDialog::CStretchDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

const CStretchDialog::LayoutMapEntry* CStretchDialog::GetLayoutMap() const
{
    return s_emptyMap;
}

void CStretchDialog::InitLayout(Grip grip, MinSize minSize, Qt::WindowFlags forcedFlags)
{
    if ((windowFlags() & forcedFlags) != forcedFlags) {
        // Changing the flags of a shown window hides it; bring it back as it was.
        const bool wasVisible = isVisible();
        setWindowFlags(windowFlags() | forcedFlags);
        if (wasVisible)
            show();
    }

    // Everything recorded is reset, so a repeated call takes the present geometry as its new
    // baseline.
    m_arrLayout.clear();
    m_cxMinTrack = -1;
    m_cyMinTrack = -1;
    m_bHasGrip = false;

    m_cxRecorded = width();
    m_cyRecorded = height();

    if (grip == WithGrip) {
        const QString gripName = Ids::ControlName(Ids::IDC_SIZE_GRIP);
        // A grip left by an earlier call is reused rather than created twice.
        if (!findChild<QWidget*>(gripName)) {
            m_pGrip = new QSizeGrip(this);
            m_pGrip->setObjectName(gripName);
            const QSize size = m_pGrip->sizeHint();
            m_pGrip->setGeometry(width() - size.width(), height() - size.height(), size.width(), size.height());
            m_pGrip->show();
        }
        if (auto* grip = findChild<QSizeGrip*>(gripName)) {
            m_pGrip = grip;
            m_bHasGrip = true;
            // Moving both pairs of edges keeps the grip's size and holds it in the bottom right
            // corner.
            m_arrLayout.append(
                { Ids::IDC_SIZE_GRIP, GripEntry | Repaint | MoveRight | MoveBottom, grip->geometry(), grip });
        }
    }

    if (minSize == MinSizeIsInitial) {
        m_cxMinTrack = width();
        m_cyMinTrack = height();
        setMinimumSize(m_cxMinTrack, m_cyMinTrack);
    }

    // Only the pair -1 and 0 together ends the list. Ids with no matching child are passed over.
    for (const LayoutMapEntry* entry = GetLayoutMap(); entry->id != -1 || entry->flags != 0; ++entry) {
        if (auto* control = findChild<QWidget*>(Ids::ControlName(entry->id)))
            m_arrLayout.append({ entry->id, static_cast<unsigned>(entry->flags), control->geometry(), control });
    }
}

// Anchored edges come from the recorded rectangle plus the growth. For a control recorded at left
// 10 with width 80 and dx 50, StretchRight gives left 10 and width 130, while MoveRight gives left
// 60 and width 80.
QRect CStretchDialog::AnchoredRect(const QRect& current, const QRect& recorded, unsigned flags, int dx, int dy)
{
    // Edges as (left, top, right, bottom) with an exclusive right and bottom, so that moving an
    // edge changes the size by exactly the client's growth.
    int left = current.left();
    int top = current.top();
    int right = current.left() + current.width();
    int bottom = current.top() + current.height();
    if (flags & (StretchRight | MoveRight)) {
        right = recorded.left() + recorded.width() + dx;
        if (flags & MoveRight)
            left = recorded.left() + dx;
    }
    if (flags & (StretchBottom | MoveBottom)) {
        bottom = recorded.top() + recorded.height() + dy;
        if (flags & MoveBottom)
            top = recorded.top() + dy;
    }
    return QRect(left, top, right - left, bottom - top);
}

void CStretchDialog::ApplyLayout(int cx, int cy)
{
    const int dx = cx - m_cxRecorded;
    const int dy = cy - m_cyRecorded;
    for (const LayoutEntry& entry : std::as_const(m_arrLayout)) {
        // Repaint is part of the mask, so an entry with that flag alone gets here too: it keeps
        // its current rectangle and is repainted.
        if (!(entry.flags & AnchorMask))
            continue;
        // A control may have been replaced under the same id since InitLayout (the browser takes
        // the place of its frame); look the id up again then.
        QWidget* control = entry.control ? entry.control.data() : findChild<QWidget*>(Ids::ControlName(entry.id));
        if (!control)
            continue;
        control->setGeometry(AnchoredRect(control->geometry(), entry.rect, entry.flags, dx, dy));
        if (entry.flags & Repaint)
            control->update();
    }
    update();
}

void CStretchDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Controls keep their last places while the dialog is minimized.
    if (isMinimized())
        return;
    ApplyLayout(event->size().width(), event->size().height());
}

void CStretchDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The grip is hidden while the dialog is maximized and returns with the normal state;
    // minimizing by itself does not bring it back.
    if (event->type() == QEvent::WindowStateChange && m_bHasGrip && m_pGrip) {
        if (isMaximized())
            m_pGrip->hide();
        else if (!isMinimized())
            m_pGrip->show();
    }
}
