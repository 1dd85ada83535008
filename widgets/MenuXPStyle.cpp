/*
 * Steps in between QMenu and the application's style for the items a CMenuXP knows. EntryFor
 * decides whether an option belongs to such an item; if so, sizing and drawing go back to the
 * menu, and if not, the call falls through to QProxyStyle. The menu's panel, border and empty area
 * are painted here in its background colour, so they match the rows.
 */
#include "widgets/MenuXPStyle.h"

#include "widgets/MenuXP.h"
#include "widgets/MenuXPEntry.h"

#include <QAction>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {

// The menu and entry an option stands for, when the item is one of ours.
const CMenuXPEntry* EntryFor(const QStyleOption* option, const QWidget* widget, CMenuXP** menu)
{
    auto* xp = qobject_cast<CMenuXP*>(const_cast<QWidget*>(widget));
    // The style object is a QAction when CMenuXP::initStyleOption put it there; for other options
    // the cast gives null and the caller falls back to the base style. `*menu` is written only on
    // success.
    const auto* action = option ? qobject_cast<const QAction*>(option->styleObject) : nullptr;
    if (!xp || !action)
        return nullptr;
    const CMenuXPEntry* entry = xp->EntryOf(action);
    if (!entry || entry->m_dwSignature != CMenuXPEntry::Signature)
        return nullptr;
    *menu = xp;
    return entry;
}

} // namespace

CMenuXPStyle::CMenuXPStyle() = default;

void CMenuXPStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    CMenuXP* menu = nullptr;
    if (element == CE_MenuItem) {
        if (const CMenuXPEntry* entry = EntryFor(option, widget, &menu)) {
            // The cast gives null if the option is of another type; the item then counts as
            // neither checked nor default.
            const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            CMenuXP::ItemState state;
            state.selected = option->state & State_Selected;
            state.grey = !(option->state & State_Enabled);
            state.checked = item && item->checked;
            state.isDefault = item && item->menuItemType == QStyleOptionMenuItem::DefaultItem;
            menu->DrawItem(painter, option->rect, *entry, state);
            return;
        }
    }
    if (element == CE_MenuEmptyArea) {
        if (auto* xp = qobject_cast<const CMenuXP*>(widget)) {
            painter->fillRect(option->rect, xp->m_clrBackground);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CMenuXPStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // PE_FrameMenu gets the border alone, since a fill there could cover painted items.
    if (element == PE_PanelMenu || element == PE_FrameMenu) {
        if (auto* xp = qobject_cast<const CMenuXP*>(widget)) {
            // A flat panel in the menu's own background colour with a thin shadow-coloured border.
            if (element == PE_PanelMenu)
                painter->fillRect(option->rect, xp->m_clrBackground);
            painter->save();
            painter->setPen(option->palette.color(QPalette::Dark));
            painter->setBrush(Qt::NoBrush);
            // A one pixel pen draws a rectangle one pixel larger than its size, so a 100 x 50 menu
            // needs 99 x 49 to keep its right and bottom edges inside.
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int CMenuXPStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const CMenuXP*>(widget))
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QSize CMenuXPStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    CMenuXP* menu = nullptr;
    if (type == CT_MenuItem) {
        if (const CMenuXPEntry* entry = EntryFor(option, widget, &menu)) {
            // A zero-wide row would be dropped by the menu; the row is stretched to the menu's
            // width anyway.
            const QSize measured = menu->MeasureItem(*entry);
            // The size Qt proposes is not used. A separator measured as 0 x 6 is returned as 1 x
            // 6.
            return QSize(std::max(measured.width(), 1), measured.height());
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}
