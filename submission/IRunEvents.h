#pragma once

#include "submission/SiteOutcome.h"

#include <QString>

#include <cstdint>

// What a run tells while it goes, and the two things it must ask: the session listens and passes
// it on. Called on the worker's and the slots' threads, one site's start or end at a time, in the
// order things happen; Start, Pause and Stop tell the commands (and Stop of a paused pass its
// summary) on the user-interface thread. After the run began to shut down only a site's end in
// progress may still tell the sites in progress; the listener drops it. AskYesNo answers No when
// nobody can answer.
class IRunEvents {
public:
    // How a run ended, as the finish step decided.
    enum Outcome { OutcomeFinished, OutcomeRefused, OutcomePaused, OutcomeStopped };

    // What may be done now: start (or resume) a pass, pause it, stop it.
    struct Commands {
        bool start = true;
        bool pause = false;
        bool stop = false;
        bool operator==(const Commands&) const = default;
    };

    // A run's worker began: a new pass, or the paused one resuming with what it had done.
    struct PassStart {
        std::int32_t total = 0; // sites of the pass
        std::int32_t sitesAtOnce = 1;
        bool resumed = false;
    };

    // One finished site: its row (status and result.scriptUrl), both counts with this site and the
    // progress of the pass.
    struct SiteEnd {
        QString status; // "DONE", "ERROR", or "SKIPPED" (passed over, no request)
        std::int32_t accepted = 0;
        std::int32_t rejected = 0;
        int percent = 0;
        int slot = 0; // the page the site was sent through
        CSiteResult result;
    };

    virtual void OnCommandsChanged(const Commands& commands) = 0;
    virtual void OnPassStarted(const PassStart& start) = 0;
    // A site's request is about to go: `site` holds its position, script URL, method and start.
    virtual void OnSiteStarted(const CSiteResult& site, int slot) = 0;
    virtual void OnSiteEnded(const SiteEnd& end) = 0;
    // The number of sites in progress now (between their start and their end).
    virtual void OnInProgress(int sites) = 0;
    // A message for the user: a refusal, a failure of the record, the summary of a pass.
    virtual void ShowInformation(const QString& text) = 0;
    // Manual mode's question; true for Yes.
    virtual bool AskYesNo(const QString& text) = 0;
    // The last thing a run tells, after its summary.
    virtual void OnPassEnded(Outcome outcome) = 0;

protected:
    ~IRunEvents() = default;
};
