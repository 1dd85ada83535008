#pragma once

#include <QFrame>
#include <QMetaObject>

class QWebEngineView;
class CPageController;

// The embedded browser in a window: a framed child widget that shows a page controller's page.
// It never owns the page, and can be switched to another controller's page at any time.
//
// While it shows a controller it follows that controller's input state (SetInputEnabled) with its
// own enabled state. A controller that goes while shown leaves it showing nothing; a view that goes
// first leaves the page to its controller. User-interface thread only.
class CHTMLCtrl : public QFrame {
    Q_OBJECT

public:
    explicit CHTMLCtrl(QWidget* parent = nullptr);
    ~CHTMLCtrl() override;

    // Takes the place of the parent's child named Ids::ControlName(id): its geometry, its name and
    // a frame; the placeholder is deleted. False when the parent has no such child.
    bool CreateFromStatic(int id, QWidget* parent);

    // Shows `controller`'s page, or nothing with nullptr.
    void ShowController(CPageController* controller);
    CPageController* Controller() const { return m_pController; }

    // While it shows nothing, asking the view for its page would make one of the view's own.
    QWebEngineView* View() const { return m_pView; }

private:
    void Detach();

    QWebEngineView* m_pView = nullptr;
    CPageController* m_pController = nullptr;
    QMetaObject::Connection m_inputConnection;
    QMetaObject::Connection m_goingConnection;
    QMetaObject::Connection m_replacedConnection;
};
