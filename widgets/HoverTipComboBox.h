#pragma once

#include <QColor>
#include <QComboBox>
#include <QTimer>

#include <utility>

class CHoverTip;
class CHoverTipListBox;

// A drop-down list combo box that shows its selected entry in a tip laid exactly over the text
// when the text does not fit, while the mouse is over the closed box. Its drop-down list is a
// CHoverTipListBox, which does the same for the entry under the mouse.
class CHoverTipComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int TimerInterval = 80; // ms; runs only while the tip shows

    explicit CHoverTipComboBox(QWidget* parent = nullptr);
    ~CHoverTipComboBox() override;

    CHoverTipListBox* ListBox() const { return m_pList; }
    CHoverTip* Tip() const { return m_pTip; }
    bool IsTimerActive() const { return m_timer.isActive(); }

    // The part of the client rectangle left of the drop-down button.
    static QRect TextArea(const QRect& client, int buttonWidth);
    // A text needs the tip when it is wider than the text area less 6 pixels.
    static bool NeedsTip(int textWidth, int textAreaWidth);
    // Background and text colour of the tip: the selection's with the keyboard focus, the
    // window's without.
    static std::pair<QColor, QColor> TipColors(bool hasFocus, const QPalette& palette);

    // The text area of this box, in its client coordinates.
    QRect CurrentTextArea() const;

    void showPopup() override;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnTimer();
    void HideTip();

    CHoverTipListBox* m_pList;
    CHoverTip* m_pTip;
    QTimer m_timer;
};
