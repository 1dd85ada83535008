#include "submission/PassProgress.h"

void CPassProgress::Begin(std::size_t sites)
{
    m_done.assign(sites, false);
    m_nDone = 0;
    m_nAccepted = 0;
    m_nRejected = 0;
}

void CPassProgress::Done(std::size_t index, bool accepted)
{
    if (index >= m_done.size() || m_done[index])
        return;
    m_done[index] = true;
    ++m_nDone;
    if (accepted)
        ++m_nAccepted;
    else
        ++m_nRejected;
}
