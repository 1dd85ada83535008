/*
 * Counts a pass's sites through one done flag per site, so the counters move only when a flag
 * first turns true.
 */
#include "submission/PassProgress.h"

#include <algorithm>

void CPassProgress::Begin(std::size_t sites)
{
    m_done.assign(sites, false);
    m_nDone = 0;
    m_nAccepted = 0;
    m_nRejected = 0;
    m_nSkipped = 0;
}

void CPassProgress::Done(std::size_t index, bool accepted)
{
    // A second end for the same site changes nothing: after Done(3, true), Done(3, false) still
    // leaves one accepted.
    if (index >= m_done.size() || m_done[index])
        return;
    m_done[index] = true;
    ++m_nDone;
    if (accepted)
        ++m_nAccepted;
    else
        ++m_nRejected;
}

void CPassProgress::Skipped(std::size_t index)
{
    if (index >= m_done.size() || m_done[index])
        return;
    m_done[index] = true;
    ++m_nDone;
    ++m_nSkipped;
}

void CPassProgress::Fit(std::size_t sites)
{
    m_done.resize(sites, false);
    // Recounted because shrinking may have cut off done sites.
    m_nDone = static_cast<std::int32_t>(std::count(m_done.begin(), m_done.end(), true));
}
