/*
 * Polls every 10 ms for a modal widget other than the one active at construction, then stops its
 * timer and hands that widget to the action once.
 */
#include "support/widgets/ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

ModalDriver::ModalDriver(std::function<void(QWidget*)> action, int timeoutMs)
{
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    m_pTimer = timer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, before, clock, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            // Stopped before the action runs, so an event loop turned inside the action cannot
            // fire it again.
            timer->stop();
            timer->deleteLater();
            m_bOpened = true;
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

ModalDriver::~ModalDriver()
{
    // The timer's lambda captures this, so a timer still waiting must go with the driver; after
    // deleteLater the pointer is null.
    delete m_pTimer.data();
}
