#include "submission/PassSlots.h"

#include "submission/SiteScheduler.h"

#include <optional>
#include <thread>

CPassSlots::CPassSlots() = default;

CPassSlots::~CPassSlots() = default;

void CPassSlots::SetBrowsers(std::vector<IBrowserControl*> browsers)
{
    {
        std::scoped_lock guard(m_mutex);
        m_browsers = std::move(browsers);
    }
    m_wake.notify_all();
}

void CPassSlots::AddBrowser(IBrowserControl* browser)
{
    {
        std::scoped_lock guard(m_mutex);
        m_browsers.push_back(browser);
    }
    m_wake.notify_all();
}

std::vector<IBrowserControl*> CPassSlots::Browsers() const
{
    std::scoped_lock guard(m_mutex);
    return m_browsers;
}

void CPassSlots::Halt()
{
    {
        std::scoped_lock guard(m_mutex);
        m_bHalted = true;
    }
    m_wake.notify_all();
}

void CPassSlots::Rearm()
{
    std::scoped_lock guard(m_mutex);
    m_bHalted = false;
}

void CPassSlots::Run(ISites& sites, Plan plan)
{
    {
        std::scoped_lock guard(m_mutex);
        m_pScheduler = std::make_unique<CSiteScheduler>(plan.hosts, plan.done, plan.delay, plan.passOver);
    }
    std::vector<std::thread> threads;
    for (std::size_t slot = 1; slot < plan.slotCount; ++slot)
        threads.emplace_back([this, &sites, &plan, slot] { RunSlot(sites, slot, plan); });
    RunSlot(sites, 0, plan);
    for (std::thread& thread : threads)
        thread.join();
    std::scoped_lock guard(m_mutex);
    m_pScheduler.reset();
}

IBrowserControl* CPassSlots::WaitForBrowser(std::size_t slot)
{
    std::unique_lock lock(m_mutex);
    // Nothing left to take by the time the page comes: the slot has no use for it.
    m_wake.wait(lock, [&] { return m_bHalted || !m_pScheduler->AnyLeft() || slot < m_browsers.size(); });
    return slot < m_browsers.size() && !m_bHalted ? m_browsers[slot] : nullptr;
}

void CPassSlots::RunSlot(ISites& sites, std::size_t slot, const Plan& plan)
{
    IBrowserControl* browser = WaitForBrowser(slot);
    if (!browser)
        return;
    // The delay (and manual mode's question) comes between two requests of the slot: a site passed
    // over sends none, so it neither waits nor makes the next site wait.
    for (bool sentBefore = plan.resumed;;) {
        std::optional<std::size_t> index;
        {
            std::scoped_lock guard(m_mutex);
            if (!m_bHalted)
                index = m_pScheduler->TakePassedOver(CSiteScheduler::Clock::now());
        }
        if (!index && sentBefore) {
            {
                std::unique_lock lock(m_mutex);
                // Nothing left to take: the slot ends now, not after another delay, nor once another
                // slot has taken the last site.
                if (!m_pScheduler->AnyLeft())
                    return;
                m_wake.wait_for(lock, plan.delay, [this] { return m_bHalted || !m_pScheduler->AnyLeft(); });
                if (!m_bHalted && !m_pScheduler->AnyLeft())
                    return;
            }
            if (!sites.CanGoOn())
                return;
            if (plan.manual && !sites.AskNext()) {
                Halt();
                return;
            }
        }
        if (!index && !sites.CanGoOn())
            return;
        if (!index) {
            std::unique_lock lock(m_mutex);
            while (!m_bHalted && m_pScheduler->AnyLeft()) {
                const auto now = CSiteScheduler::Clock::now();
                index = m_pScheduler->Take(now);
                if (index)
                    break;
                // A host frees when its delay runs out, or when another slot ends its site.
                if (const auto at = m_pScheduler->NextEligible(now))
                    m_wake.wait_until(lock, *at);
                else
                    m_wake.wait(lock);
            }
        }
        if (!index)
            return;
        bool passedOver = false;
        {
            std::scoped_lock guard(m_mutex);
            passedOver = m_pScheduler->IsPassedOver(*index);
        }
        const bool done = sites.SendSite(static_cast<int>(slot), *browser, *index);
        {
            std::scoped_lock guard(m_mutex);
            m_pScheduler->End(*index, done);
        }
        m_wake.notify_all();
        if (!done)
            return;
        sentBefore = sentBefore || !passedOver;
    }
}
