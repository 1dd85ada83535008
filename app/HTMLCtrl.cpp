/*
 * Shows the page of one controller at a time in a framed web view. ShowController lets go of the
 * old controller through Detach, then sets the page and connects to the new one's signals; Detach
 * undoes all of it.
 */
#include "app/HTMLCtrl.h"

#include "browser/PageController.h"
#include "resources/ResourceIds.h"

#include <QVBoxLayout>
#include <QWebEngineView>

CHTMLCtrl::CHTMLCtrl(QWidget* parent)
    : QFrame(parent)
{
    // The border the original control was given in place of its placeholder.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pView = new QWebEngineView(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->addWidget(m_pView);
}

CHTMLCtrl::~CHTMLCtrl()
{
    Detach();
    // The view goes before the pages it showed; it never owned one.
    delete m_pView;
    m_pView = nullptr;
}

bool CHTMLCtrl::CreateFromStatic(int id, QWidget* parent)
{
    if (parent == nullptr)
        return false;
    // Looked up before any change, so a failed call leaves both widgets as they were.
    QWidget* placeholder = parent->findChild<QWidget*>(Ids::ControlName(id), Qt::FindDirectChildrenOnly);
    if (placeholder == nullptr)
        return false;
    setParent(parent);
    setGeometry(placeholder->geometry());
    setObjectName(placeholder->objectName());
    if (QLayout* layout = parent->layout())
        layout->replaceWidget(placeholder, this);
    // Deleted last: its geometry, name and place in the layout are read above.
    delete placeholder;
    show();
    return true;
}

void CHTMLCtrl::ShowController(CPageController* controller)
{
    if (controller == m_pController)
        return;
    Detach();
    if (controller == nullptr)
        return;
    m_pController = controller;
    m_pView->setPage(controller->Page());
    // The signal reports only later changes, so the current state is copied first.
    setEnabled(controller->IsInputEnabled());
    m_inputConnection = connect(controller, &CPageController::InputEnabledChanged, this, &QWidget::setEnabled);
    m_goingConnection = connect(controller, &CPageController::PageAboutToBeDeleted, this, [this] { Detach(); });
    m_replacedConnection = connect(
        controller, &CPageController::PageReplaced, this, [this] { m_pView->setPage(m_pController->Page()); });
}

void CHTMLCtrl::Detach()
{
    if (m_pController == nullptr)
        return;
    // Disconnected before the pointer is cleared, because the PageReplaced handler uses
    // m_pController unchecked.
    disconnect(m_inputConnection);
    disconnect(m_goingConnection);
    disconnect(m_replacedConnection);
    m_pController = nullptr;
    m_pView->setPage(nullptr);
    // The controller may have left the widget disabled.
    setEnabled(true);
}
