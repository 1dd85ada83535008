#pragma once

#include <QString>

// What a session must still ask of the face that runs it: manual mode's question before a site.
// Called on the worker thread of a pass; the window answers it on the user-interface thread, the
// console from standard input. Once the face began to close it answers No at once.
class ISessionPrompt {
public:
    // "Next submission?"; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;

protected:
    ~ISessionPrompt() = default;
};
