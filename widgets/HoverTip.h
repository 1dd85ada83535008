#pragma once

#include <QLabel>

// The tracking tip of the hover-tip controls: a borderless top-level label that shows only when
// told, exactly where told, and lets the mouse through to the control beneath it, so that the
// control keeps receiving mouse moves while the tip covers its text.
class CHoverTip : public QLabel {
    Q_OBJECT

public:
    // `owner` gives the font. The tip has no frame: laid over the entry it reads as the entry
    // itself, grown to its full length.
    explicit CHoverTip(QWidget* owner);

    // Shows `text` with its left edge `indent` pixels into `area` (screen coordinates) and
    // vertically centred in it, over the whole height of the area.
    void ShowOver(
        const QRect& area, int indent, const QString& text, const QColor& background, const QColor& foreground);
    void HideTip() { hide(); }
};
