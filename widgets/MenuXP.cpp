/*
 * Keeps a list that pairs each appended entry with its QAction, and measures and paints the items
 * from it. Init installs a CMenuXPStyle on the menu; when Qt asks for an item's size or picture,
 * initStyleOption puts the item's action into the option, the style looks the entry up through
 * EntryOf and calls back into MeasureItem or DrawItem. DrawItem cuts the row into icon cell and
 * text and hands the parts to the virtual Draw methods. Measuring and painting share the same
 * height rule, so a change to one set of numbers needs the other.
 */
#include "widgets/MenuXP.h"

#include "widgets/Emboss.h"
#include "widgets/MenuXPEntry.h"
#include "widgets/MenuXPStyle.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

CMenuXP::CMenuXP(QWidget* parent)
    : QMenu(parent)
{
    Init();
}

CMenuXP::CMenuXP(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    Init();
}

CMenuXP::~CMenuXP() = default;

void CMenuXP::Init()
{
    // Fonts and colours are taken once, now; later changes of the desktop's are not followed.
    m_fontMenu = QApplication::font("QMenu");
    const QPalette palette = QApplication::palette("QMenu");
    m_clrBackground = palette.color(QPalette::Active, QPalette::Window);
    m_clrSelection = palette.color(QPalette::Active, QPalette::Highlight);
    m_clrText = palette.color(QPalette::Active, QPalette::WindowText);
    m_clrSelectedText = palette.color(QPalette::Active, QPalette::HighlightedText);
    m_clrDisabledText = palette.color(QPalette::Disabled, QPalette::WindowText);
    setFont(m_fontMenu);
    // Qt would otherwise hide leading, trailing and doubled separators; here each appended one
    // keeps its row.
    setSeparatorsCollapsible(false);

    auto* style = new CMenuXPStyle;
    // setStyle does not take ownership, so the parent link is what deletes the style along with
    // the menu.
    style->setParent(this);
    setStyle(style);

    // QMenu also reports actions triggered in its submenus. The EntryOf test drops those, along
    // with actions added without an entry, whose data need not be a command id.
    connect(this, &QMenu::triggered, this, [this](QAction* action) {
        if (EntryOf(action))
            emit CommandTriggered(action->data().toInt());
    });
}

// A separator ignores `flags`. For other entries the flags combine: 0x1008 is MF_CHECKED with
// MFS_DEFAULT and gives an enabled, checked default item.
QAction* CMenuXP::AppendEntry(unsigned flags, std::unique_ptr<CMenuXPEntry> entry)
{
    QAction* action = entry->m_bSeparator ? addSeparator() : addAction(entry->m_strText);
    action->setData(static_cast<int>(entry->m_nCommandId));
    if (!entry->m_bSeparator) {
        action->setIcon(entry->m_hIcon);
        action->setIconVisibleInMenu(true);
        action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
        if (flags & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (flags & MFS_DEFAULT)
            setDefaultAction(action);
    }
    // The entry is moved away last because the lines above still read it.
    m_entries.emplace_back(action, std::move(entry));
    return action;
}

QAction* CMenuXP::AppendSeparator()
{
    return AppendEntry(MF_ENABLED, std::make_unique<CMenuXPEntry>());
}

// Returns the first match when ids repeat. Separators are skipped because their id 0 would
// otherwise answer a search for command 0. The id is cast to int just as AppendEntry stores it, so
// 0xFFFFFFFF is found as -1.
QAction* CMenuXP::FindAction(int commandId) const
{
    for (const auto& [action, entry] : m_entries) {
        if (!entry->m_bSeparator && static_cast<int>(entry->m_nCommandId) == commandId)
            return action;
    }
    return nullptr;
}

void CMenuXP::EnableEntry(int commandId, bool enable)
{
    if (QAction* action = FindAction(commandId))
        action->setEnabled(enable);
}

// An id that is not in the menu counts as disabled.
bool CMenuXP::IsEntryEnabled(int commandId) const
{
    const QAction* action = FindAction(commandId);
    return action && action->isEnabled();
}

const CMenuXPEntry* CMenuXP::EntryOf(const QAction* action) const
{
    for (const auto& [own, entry] : m_entries) {
        if (own == action)
            return entry.get();
    }
    return nullptr;
}

void CMenuXP::SetSelectionColor(const QColor& color)
{
    m_clrSelection = color;
    update();
}

void CMenuXP::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    // The base call has to come first: it fills the whole option, styleObject included, and would
    // overwrite the action set below.
    QMenu::initStyleOption(option, action);
    // The style finds the entry of the item it measures or paints through the option.
    if (EntryOf(action))
        option->styleObject = const_cast<QAction*>(action);
}

QSize CMenuXP::MeasureEntry(bool separator, int textWidth, int textHeight, int iconSize, int checkMarkHeight)
{
    if (separator)
        return QSize(0, checkMarkHeight / 2);
    // With 100 x 15 pixels of text and a 16 pixel icon this gives 100 + 32 + 12 = 144 wide and
    // max(15, 20) = 20 high.
    return QSize(textWidth + 2 * iconSize + 12, std::max(textHeight, iconSize + 4));
}

int CMenuXP::CheckMarkHeight() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
}

QSize CMenuXP::MeasureItem(const CMenuXPEntry& entry) const
{
    const QFontMetrics metrics(m_fontMenu);
    return MeasureEntry(entry.m_bSeparator, metrics.horizontalAdvance(entry.m_strText), metrics.height(),
        entry.m_nIconSize, CheckMarkHeight());
}

// The cell's side is the row height, so a 144 x 20 row at (0, 0) has a 20 x 20 cell, and IconArea
// leaves 16 x 16 at (2, 2), the size of the default icon.
QRect CMenuXP::IconCell(const QRect& item)
{
    return QRect(item.left(), item.top(), item.height(), item.height());
}

QRect CMenuXP::IconArea(const QRect& cell)
{
    return cell.adjusted(2, 2, -2, -2);
}

QRect CMenuXP::TextRect(const QRect& item, int iconSize)
{
    // In that 144 x 20 row the text runs from 0 + 20 + 2 = 22 to 144 - 16 = 128, which leaves 106
    // pixels for the 100 of text.
    const int left = item.left() + item.height() + 2;
    const int right = item.left() + item.width() - iconSize;
    return QRect(left, item.top(), right - left, item.height());
}

std::array<QPolygon, 3> CMenuXP::CheckMarkStrokes(const QRect& iconArea)
{
    // For a 16 x 16 area at (2, 2) the box starts at (6, 6). The first stroke goes (6, 9), (8,
    // 11), (13, 6); the next two repeat it one and two pixels lower, which makes the mark three
    // pixels thick and ends it at row 13.
    const int x0 = iconArea.left() + (iconArea.width() - 8) / 2;
    const int y0 = iconArea.top() + (iconArea.height() - 8) / 2;
    std::array<QPolygon, 3> strokes;
    for (int k = 0; k < 3; ++k)
        strokes[k] << QPoint(x0, y0 + 3 + k) << QPoint(x0 + 2, y0 + 5 + k) << QPoint(x0 + 7, y0 + k);
    return strokes;
}

// Paints from back to front: bar, icon cell, icon or check mark, text. An entry with an icon shows
// its checked state by the sunken cell alone; the check mark is for entries without one. Both
// exits restore the painter, so no pen or font carries over to the next item.
void CMenuXP::DrawItem(QPainter* painter, const QRect& item, const CMenuXPEntry& entry, const ItemState& state)
{
    painter->save();
    if (entry.m_bSeparator) {
        painter->fillRect(item, m_clrBackground);
        // An etched line: shadow on top, highlight below, from the middle of the row.
        const int y = item.top() + item.height() / 2;
        painter->setPen(palette().color(QPalette::Active, QPalette::Dark));
        painter->drawLine(item.left(), y, item.right(), y);
        painter->setPen(palette().color(QPalette::Active, QPalette::Light));
        painter->drawLine(item.left(), y + 1, item.right(), y + 1);
        painter->restore();
        return;
    }

    DrawBackground(painter, item, state.selected);
    const QRect cell = IconCell(item);
    const bool hasIcon = !entry.m_hIcon.isNull();
    // With neither icon nor check the cell is left out, and the selection bar reaches the row's
    // left edge.
    if (hasIcon || state.checked)
        DrawIconCell(painter, cell, state.selected, state.grey, state.checked);
    const QRect iconArea = IconArea(cell);
    if (hasIcon)
        DrawIcon(painter, iconArea, entry, state.grey);
    else if (state.checked)
        DrawCheckMark(painter, iconArea);
    DrawEntryText(
        painter, TextRect(item, entry.m_nIconSize), entry.m_strText, state.selected, state.grey, state.isDefault);
    painter->restore();
}

void CMenuXP::DrawBackground(QPainter* painter, const QRect& item, bool selected)
{
    painter->fillRect(item, selected ? m_clrSelection : m_clrBackground);
}

void CMenuXP::DrawIconCell(QPainter* painter, const QRect& cell, bool selected, bool grey, bool checked)
{
    const QColor highlight = palette().color(QPalette::Active, QPalette::Light);
    const QColor shadow = palette().color(QPalette::Active, QPalette::Dark);
    // A selected row still gets the plain background here, which sets the cell off from the
    // selection bar.
    painter->fillRect(cell, checked && !selected ? highlight : m_clrBackground);
    // Grey items get no edges, even when selected or checked.
    if (grey || !(selected || checked))
        return;
    // Sunken when checked, raised otherwise: which sides get the light and which the shadow.
    const QColor topLeft = checked ? shadow : highlight;
    const QColor bottomRight = checked ? highlight : shadow;
    painter->setPen(topLeft);
    painter->drawLine(cell.topLeft(), cell.topRight());
    painter->drawLine(cell.topLeft(), cell.bottomLeft());
    // Drawn second, this colour takes the two corner pixels that both pairs of lines share.
    painter->setPen(bottomRight);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->drawLine(cell.topRight(), cell.bottomRight());
}

void CMenuXP::DrawIcon(QPainter* painter, const QRect& iconArea, const CMenuXPEntry& entry, bool grey)
{
    // QIcon may hand back a smaller pixmap than asked for but does not enlarge one, so the image
    // is stretched to fill the area. The ratio 1.0 keeps one image pixel per unit of `iconArea`.
    const QImage image = entry.m_hIcon.pixmap(iconArea.size(), 1.0).toImage().scaled(iconArea.size());
    if (grey)
        Emboss::Draw(*painter, iconArea.topLeft(), image, palette().color(QPalette::Active, QPalette::Light),
            palette().color(QPalette::Active, QPalette::Dark));
    else
        painter->drawImage(iconArea, image);
}

void CMenuXP::DrawCheckMark(QPainter* painter, const QRect& iconArea)
{
    painter->setPen(QPen(Qt::black, 1));
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const QPolygon& stroke : CheckMarkStrokes(iconArea))
        painter->drawPolyline(stroke);
}

void CMenuXP::DrawEntryText(
    QPainter* painter, const QRect& textRect, const QString& text, bool selected, bool grey, bool isDefault)
{
    QFont font = m_fontMenu;
    if (isDefault)
        font.setWeight(QFont::Bold);
    painter->setFont(font);
    if (!grey) {
        DrawTextParts(painter, textRect, text, selected ? m_clrSelectedText : m_clrText);
        return;
    }
    // The light copy goes one pixel down and right and must come first, so that the disabled
    // colour lies on top and the text looks engraved. On the selection bar the copy is left out.
    if (!selected)
        DrawTextParts(painter, textRect.translated(1, 1), text, m_clrSelectedText);
    DrawTextParts(painter, textRect, text, m_clrDisabledText);
}

void CMenuXP::DrawTextParts(QPainter* painter, const QRect& textRect, const QString& text, const QColor& color)
{
    painter->setPen(color);
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    // The first tab splits the text: "Open\tCtrl+O" puts "Open" at the left and "Ctrl+O" at the
    // right of the same rectangle.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        painter->drawText(textRect, flags | Qt::AlignLeft, text);
        return;
    }
    painter->drawText(textRect, flags | Qt::AlignLeft, text.left(tab));
    if (tab > 0)
        painter->drawText(textRect, flags | Qt::AlignRight, text.mid(tab + 1));
}
