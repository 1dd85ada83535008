#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// Drives a modal dialog that the code under test opens with exec(): `action` runs, from the event
// loop, on the first modal widget that was not open when OnNextModal was called. It should end the
// dialog (or the test blocks until the dialog's own time-out). Fails the test when no dialog opens
// within `timeoutMs`; then Opened() stays false.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action, int timeoutMs = 5000);
    ~ModalDriver();

    bool Opened() const { return m_bOpened; }

private:
    bool m_bOpened = false;
    QPointer<QObject> m_pTimer;
};
