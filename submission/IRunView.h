#pragma once

#include "submission/SiteOutcome.h"

#include <QString>

#include <cstdint>

// What the steps of a run need of their view: the main window (its buttons and menu items, the
// three counter texts, the progress bar, the status list and its message boxes) or the headless
// console. The steps call it from the worker thread (and the Start, Pause and Stop commands from
// the user-interface thread). The window carries each call over to the user-interface thread and
// returns once it is done. After the view began to shut down every call returns at once, doing
// nothing (AskYesNo then answers No).
class IRunView {
public:
    enum Command { CommandStart, CommandPause, CommandStop };
    enum Counter { CounterTotal, CounterSucceeded, CounterFailed };
    // How a run ended, as the finish step decided.
    enum Outcome { OutcomeFinished, OutcomeRefused, OutcomePaused, OutcomeStopped };

    // One finished site, shown at once: its row (status and result.scriptUrl), both counters and
    // the progress bar, so the window makes one trip to the user-interface thread per site.
    struct SiteEnd {
        QString status; // "DONE" or "ERROR"
        std::int32_t accepted = 0; // the counts with this site
        std::int32_t rejected = 0;
        int percent = 0; // of the pass, with this site
        int slot = 0; // the page controller the site was sent through (0 when one site at a time)
        CSiteResult result;
    };

    // Enables or disables a command's button and its menu item together.
    virtual void EnableCommand(Command command, bool enabled) = 0;
    virtual void SetCounterText(Counter counter, const QString& text) = 0;
    virtual void SetProgress(int percent) = 0;
    virtual void DeleteAllRows() = 0;
    // A row of the status list; the run shows the SUBMITTING row of a site this way.
    virtual void AppendRow(const QString& status, const QString& scriptUrl) = 0;
    virtual void SiteFinished(const SiteEnd& end) = 0;
    // The number of sites in progress now (between their SUBMITTING row and their end).
    virtual void SetInProgress(int sites) = 0;
    // An "Information" box with an OK button, owned by the window.
    virtual void ShowInformation(const QString& text) = 0;
    // A "Confirmation" box with Yes and No; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The last thing a run does, after its summary box.
    virtual void RunEnded(Outcome outcome) = 0;

protected:
    ~IRunView() = default;
};
