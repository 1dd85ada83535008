#pragma once

#include <QString>

// What the steps of a run need of the main window: its buttons and menu items, the three counter
// texts, the progress bar, the status list and its message boxes. The window implements it. The
// steps call it from the worker thread (and the Start, Pause and Stop commands from the
// user-interface thread); the implementer carries each call over to the user-interface thread and
// returns once it is done. After the window began to shut down every call returns at once,
// doing nothing (AskYesNo then answers No).
class IRunView
{
public:
    enum Command { CommandStart, CommandPause, CommandStop };
    enum Counter { CounterTotal, CounterSucceeded, CounterFailed };
    // How a run ended, as the finish step decided.
    enum Outcome { OutcomeFinished, OutcomeRefused, OutcomePaused, OutcomeStopped };

    // Enables or disables a command's button and its menu item together.
    virtual void EnableCommand(Command command, bool enabled) = 0;
    virtual void SetCounterText(Counter counter, const QString& text) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void DeleteAllRows() = 0;
    virtual void AppendRow(const QString& status, const QString& scriptUrl) = 0;
    // An "Information" box with an OK button, owned by the window.
    virtual void ShowInformation(const QString& text) = 0;
    // A "Confirmation" box with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The last thing a run does, after its summary box.
    virtual void RunEnded(Outcome outcome) = 0;

protected:
    ~IRunView() = default;
};
