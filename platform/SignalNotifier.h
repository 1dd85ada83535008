#pragma once

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <utility>
#include <vector>

class QSocketNotifier;

// Turns process signals (Ctrl-C, the end of a desktop session, a closed terminal) into a Qt signal
// on the thread that owns this object, once its event loop runs. The handler itself only writes
// the signal's number to a socket pair, which is all a handler may safely do; everything else
// happens in the event loop. One object at a time; while it lives it replaces the signals'
// previous handlers, and it puts them back when it goes. A third signal while the event loop has
// read none of the two before it is taken as the thread being stuck: it then ends the process as
// it would have without this object.
class CSignalNotifier : public QObject {
    Q_OBJECT

public:
    explicit CSignalNotifier(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~CSignalNotifier() override;

signals:
    void Raised(int signalNumber);

private:
    QSocketNotifier* m_pNotifier = nullptr;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};
