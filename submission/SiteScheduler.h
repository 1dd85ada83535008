#pragma once

#include <QString>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// Which site of a pass a free slot takes next, when several sites are in progress at once: the
// first one in database order that is neither done nor in progress, passing over a site whose host
// is busy in another slot or was started less than the delay ago. A site passed over (one that is
// skipped, with no request) holds no host: it is taken at its turn whatever its host does, and
// neither makes its host busy nor starts its delay. Plain logic, no threads: the run calls it under
// a lock of its own.
class CSiteScheduler {
public:
    using Clock = std::chrono::steady_clock;

    // `hosts`: each site's host in pass order (compared without regard to case); `done`: the sites
    // already done (of a paused pass), as many as hosts or empty; `passOver`: the sites passed over,
    // as many as hosts or empty.
    CSiteScheduler(std::vector<QString> hosts, std::vector<bool> done, std::chrono::milliseconds delay,
        std::vector<bool> passOver = {});

    // The site a free slot takes at `now`, now in progress; nullopt when none may be taken now.
    std::optional<std::size_t> Take(Clock::time_point now);
    // A site passed over that comes before any site Take would give at `now`, now in progress;
    // otherwise nullopt. A slot takes it without waiting the delay: it sends nothing.
    std::optional<std::size_t> TakePassedOver(Clock::time_point now);
    bool IsPassedOver(std::size_t site) const { return site < m_passOver.size() && m_passOver[site]; }
    // A site taken has ended: done, or (interrupted) not done and to be sent again.
    void End(std::size_t site, bool done);
    // Whether a site is left that is neither done nor in progress.
    bool AnyLeft() const;
    // When Take found nothing: the time the earliest host waiting for its delay becomes free; nullopt
    // when only the end of a site in progress can free one.
    std::optional<Clock::time_point> NextEligible(Clock::time_point now) const;

    std::size_t DoneCount() const;
    std::size_t InProgress() const { return m_nInProgress; }

private:
    struct Host {
        bool busy = false;
        std::optional<Clock::time_point> started;
    };
    enum class State { waiting, inProgress, done };

    // Whether the host of `site` may start a site at `now`: not busy, its delay run out.
    bool HostFree(std::size_t site, Clock::time_point now) const;
    // Puts `site` in progress and gives it back.
    std::size_t Begin(std::size_t site);

    std::vector<std::size_t> m_siteHost; // per site: its index in m_hosts
    std::vector<Host> m_hosts;
    std::vector<State> m_state;
    std::vector<bool> m_passOver;
    std::chrono::milliseconds m_delay;
    std::size_t m_nInProgress = 0;
};
