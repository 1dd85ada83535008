#pragma once

#include <QListView>
#include <QTimer>

class CHoverTip;

// The drop-down list of a CHoverTipComboBox: the entry under the mouse whose text does not fit
// shows whole in a tip laid exactly over it, in the selection colours.
class CHoverTipListBox : public QListView {
    Q_OBJECT

public:
    static constexpr int TimerInterval = 80; // ms; runs only while the tip shows

    explicit CHoverTipListBox(QWidget* parent = nullptr);
    ~CHoverTipListBox() override;

    CHoverTip* Tip() const { return m_pTip; }
    bool IsTimerActive() const { return m_timer.isActive(); }

    // An entry needs the tip when its text is wider than its rectangle less 3 pixels.
    static bool NeedsTip(int textWidth, int itemWidth);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnTimer();
    void HideTip();

    CHoverTip* m_pTip;
    QTimer m_timer;
};
