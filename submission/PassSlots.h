#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class CSiteScheduler;
class IBrowserControl;

// The site loop of a pass: its slots, each a thread with a page of its own that sends one site at
// a time. A slot waits the delay after its site, then takes the next site the CSiteScheduler
// allows (politeness to every host); a pass of one site at a time is a pass of one slot. Pause,
// stop and shutdown (Halt) end every wait at once: the delay, a wait for a site or for a page.
//
// The pages are given from the user-interface thread, before a pass or while it runs: a slot
// without its page yet waits for it.
class CPassSlots {
public:
    // What the slots need of the run they serve; called on the slots' threads.
    class ISites {
    public:
        // Whether the pass may go on (no pause, stop or shutdown came).
        virtual bool CanGoOn() const = 0;
        // Manual mode's question before every site but the pass's first; false ends the pass.
        virtual bool AskNext() = 0;
        // Sends site `index` of the pass through `browser` (one passed over: records it, sending
        // nothing); false when a pause, a stop or the shutdown interrupted it (it is not done and
        // goes again when the pass resumes).
        virtual bool SendSite(int slot, IBrowserControl& browser, std::size_t index) = 0;

    protected:
        ~ISites() = default;
    };

    // One run of the slots over the sites of a pass.
    struct Plan {
        std::vector<QString> hosts; // each site's host, in pass order
        std::vector<bool> done; // the sites already done (a paused pass resuming)
        std::vector<bool> passOver; // the sites skipped at their turn, with no request and no delay
        std::chrono::milliseconds delay { 0 };
        std::size_t slotCount = 1;
        bool manual = false; // ask before every site but the first of the pass
        bool resumed = false; // the pass has done sites: each slot waits the delay first
    };

    CPassSlots();
    ~CPassSlots();
    CPassSlots(const CPassSlots&) = delete;
    CPassSlots& operator=(const CPassSlots&) = delete;

    // The pages of the slots, slot 0 first. Any thread.
    void SetBrowsers(std::vector<IBrowserControl*> browsers);
    void AddBrowser(IBrowserControl* browser);
    std::vector<IBrowserControl*> Browsers() const;

    // Runs the slots of `plan`; returns once every slot has ended. The worker thread.
    void Run(ISites& sites, Plan plan);
    // Ends every wait of the slots now, and every wait of the next Run until Rearm; they look at
    // CanGoOn again. Any thread.
    void Halt();
    // Before a run is launched (a start or a resume): a Halt of the run before no longer holds.
    // The user-interface thread; a Halt that comes after it, even before Run, holds.
    void Rearm();

private:
    void RunSlot(ISites& sites, std::size_t slot, const Plan& plan);
    // The page of `slot`, once it is there; nullptr when halted first.
    IBrowserControl* WaitForBrowser(std::size_t slot);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<IBrowserControl*> m_browsers;
    bool m_bHalted = false;
    std::unique_ptr<CSiteScheduler> m_pScheduler; // while the slots run
};
