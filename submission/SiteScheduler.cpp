/*
 * Picks sites for the slots of a pass by scanning them in pass order, so the lowest index that
 * qualifies wins. Each site has a state, and sites with the same host share one host entry that
 * holds its busy flag and last start. Take and TakePassedOver move a site from waiting to in
 * progress; End moves it to done or back to waiting and frees the host. The caller brings the
 * time, so the results depend only on the arguments and the calls before.
 */
#include "submission/SiteScheduler.h"

#include <QHash>

#include <algorithm>

CSiteScheduler::CSiteScheduler(
    std::vector<QString> hosts, std::vector<bool> done, std::chrono::milliseconds delay, std::vector<bool> passOver)
    : m_passOver(std::move(passOver))
    , m_delay(std::max(delay, std::chrono::milliseconds(0)))
{
    QHash<QString, std::size_t> index;
    m_siteHost.reserve(hosts.size());
    for (const QString& host : hosts) {
        // Hosts a.com, B.com and A.com give m_siteHost 0, 1, 0 and two entries in m_hosts.
        const QString key = host.toLower();
        auto it = index.constFind(key);
        if (it == index.constEnd()) {
            it = index.insert(key, m_hosts.size());
            m_hosts.emplace_back();
        }
        m_siteHost.push_back(*it);
    }
    m_state.assign(hosts.size(), State::waiting);
    for (std::size_t i = 0; i < done.size() && i < m_state.size(); ++i) {
        if (done[i])
            m_state[i] = State::done;
    }
}

bool CSiteScheduler::HostFree(std::size_t site, Clock::time_point now) const
{
    const Host& host = m_hosts[m_siteHost[site]];
    // The delay counts from the host's last start, not its end: with 5 s, a site that took 7 s
    // leaves its host free at once.
    return !host.busy && (!host.started || now - *host.started >= m_delay);
}

std::size_t CSiteScheduler::Begin(std::size_t site)
{
    m_state[site] = State::inProgress;
    ++m_nInProgress;
    return site;
}

std::optional<std::size_t> CSiteScheduler::Take(Clock::time_point now)
{
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        if (m_state[i] != State::waiting)
            continue;
        if (IsPassedOver(i))
            return Begin(i);
        if (!HostFree(i, now))
            continue;
        Host& host = m_hosts[m_siteHost[i]];
        host.busy = true;
        host.started = now;
        return Begin(i);
    }
    return std::nullopt;
}

std::optional<std::size_t> CSiteScheduler::TakePassedOver(Clock::time_point now)
{
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        if (m_state[i] != State::waiting)
            continue;
        if (IsPassedOver(i))
            return Begin(i);
        // A site that may go now comes first; one whose host is busy or waits its delay does not.
        if (HostFree(i, now))
            return std::nullopt;
    }
    return std::nullopt;
}

void CSiteScheduler::End(std::size_t site, bool done)
{
    // A second End for the same site is ignored, so m_nInProgress is not counted down twice.
    if (site >= m_state.size() || m_state[site] != State::inProgress)
        return;
    m_state[site] = done ? State::done : State::waiting;
    // A site passed over never claimed the host, which another slot may be using right now.
    if (!IsPassedOver(site))
        m_hosts[m_siteHost[site]].busy = false;
    --m_nInProgress;
}

bool CSiteScheduler::AnyLeft() const
{
    return std::ranges::find(m_state, State::waiting) != m_state.end();
}

std::optional<CSiteScheduler::Clock::time_point> CSiteScheduler::NextEligible(Clock::time_point now) const
{
    std::optional<Clock::time_point> earliest;
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        const Host& host = m_hosts[m_siteHost[i]];
        if (m_state[i] != State::waiting || IsPassedOver(i) || host.busy || !host.started)
            continue;
        const Clock::time_point free = *host.started + m_delay;
        // Started at 10 s with a delay of 5 s, a host counts as free at 15 s.
        if (free > now && (!earliest || free < *earliest))
            earliest = free;
    }
    return earliest;
}

std::size_t CSiteScheduler::DoneCount() const
{
    return static_cast<std::size_t>(std::ranges::count(m_state, State::done));
}
