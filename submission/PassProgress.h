#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a pass stands. A pass is open from its first start until it finishes or is stopped; a
// paused pass stays open and resumes with the sites it has not done.
enum class EPassState {
    none, // no pass has started yet
    open, // running, or paused
    stopped,
    finished, // every site done, manual mode's No, or refused
};

// The progress of the open pass: which of its sites are done and how they counted. Plain data,
// guarded by the run's lock.
class CPassProgress {
public:
    // A new pass over `sites` sites, none done.
    void Begin(std::size_t sites);
    // The pass (resumed) has `sites` sites now: sites added are not done; sites gone take their
    // counts with them only from the done flags, not from the counts.
    void Fit(std::size_t sites);
    // Site `index` of the pass ended: accepted or not.
    void Done(std::size_t index, bool accepted);
    // Site `index` of the pass was passed over: done, neither accepted nor rejected.
    void Skipped(std::size_t index);

    std::int32_t DoneCount() const { return m_nDone; }
    std::int32_t Accepted() const { return m_nAccepted; }
    std::int32_t Rejected() const { return m_nRejected; }
    std::int32_t SkippedCount() const { return m_nSkipped; }
    const std::vector<bool>& DoneSites() const { return m_done; }

private:
    std::vector<bool> m_done; // per site of the pass, in pass order
    std::int32_t m_nDone = 0;
    std::int32_t m_nAccepted = 0;
    std::int32_t m_nRejected = 0;
    std::int32_t m_nSkipped = 0;
};
