#pragma once

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QPolygon>
#include <QRect>

#include <array>
#include <memory>
#include <vector>

class CMenuXPEntry;

// A popup menu whose items the program draws itself: a 16 x 16 icon in a square cell at the
// left, the text in the menu font, a flat selection bar in a colour the owner chooses; checked
// items get a sunken cell, disabled ones an embossed icon and grey text. Each item is a QAction
// whose data is its command id; triggering an item emits CommandTriggered with that id.
class CMenuXP : public QMenu {
    Q_OBJECT

public:
    // Item state flags for AppendEntry (the values of the platform's menu flags).
    enum : unsigned {
        MF_ENABLED = 0x0000,
        MF_GRAYED = 0x0001,
        MF_DISABLED = 0x0002,
        MF_CHECKED = 0x0008,
        MFS_DEFAULT = 0x1000,
    };

    struct ItemState {
        bool selected = false;
        bool grey = false;
        bool checked = false;
        bool isDefault = false;
    };

    explicit CMenuXP(QWidget* parent = nullptr);
    explicit CMenuXP(const QString& title, QWidget* parent = nullptr);
    ~CMenuXP() override;

    // Appends `entry` as the last item; the menu owns it from now on.
    QAction* AppendEntry(unsigned flags, std::unique_ptr<CMenuXPEntry> entry);
    QAction* AppendSeparator();

    QAction* FindAction(int commandId) const;
    void EnableEntry(int commandId, bool enable);
    bool IsEntryEnabled(int commandId) const;
    // The entry behind an item of this menu; null for an item added otherwise.
    const CMenuXPEntry* EntryOf(const QAction* action) const;

    void SetSelectionColor(const QColor& color);
    QColor GetSelectionColor() const { return m_clrSelection; }
    const QFont& MenuFont() const { return m_fontMenu; }

    // Measuring: a separator is half a check mark high; an item is its text plus two icon widths
    // and 12 pixels wide, and as high as its text but at least the icon plus 4.
    static QSize MeasureEntry(bool separator, int textWidth, int textHeight, int iconSize, int checkMarkHeight);
    QSize MeasureItem(const CMenuXPEntry& entry) const;

    // Geometry of an item rectangle R: the icon cell is the square at its left, the icon area that
    // cell less 2 pixels all round, the text from R's left + R's height + 2 to R's right - icon size.
    static QRect IconCell(const QRect& item);
    static QRect IconArea(const QRect& cell);
    static QRect TextRect(const QRect& item, int iconSize);
    // The three strokes of the check mark in an 8 x 8 box centred in the icon area.
    static std::array<QPolygon, 3> CheckMarkStrokes(const QRect& iconArea);

    void DrawItem(QPainter* painter, const QRect& item, const CMenuXPEntry& entry, const ItemState& state);

signals:
    void CommandTriggered(int commandId);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

    virtual void DrawBackground(QPainter* painter, const QRect& item, bool selected);
    virtual void DrawIconCell(QPainter* painter, const QRect& cell, bool selected, bool grey, bool checked);
    virtual void DrawIcon(QPainter* painter, const QRect& iconArea, const CMenuXPEntry& entry, bool grey);
    virtual void DrawEntryText(
        QPainter* painter, const QRect& textRect, const QString& text, bool selected, bool grey, bool isDefault);
    virtual void DrawCheckMark(QPainter* painter, const QRect& iconArea);
    virtual void DrawTextParts(QPainter* painter, const QRect& textRect, const QString& text, const QColor& color);

private:
    friend class CMenuXPStyle;

    void Init();
    int CheckMarkHeight() const;

    QFont m_fontMenu;
    QColor m_clrBackground;
    QColor m_clrSelection;
    QColor m_clrText;
    QColor m_clrSelectedText;
    QColor m_clrDisabledText;
    std::vector<std::pair<QAction*, std::unique_ptr<CMenuXPEntry>>> m_entries;
};
