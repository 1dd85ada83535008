#pragma once

#include <optional>

// The application object: runs the main window modally and ends when it closes.
class CMainApp {
public:
    // `siteTimeout`: --site-timeout's seconds for this run, in place of the setting; `parallelSites`:
    // --parallel's number of sites at once, the same way.
    explicit CMainApp(std::optional<int> siteTimeout = std::nullopt, std::optional<int> parallelSites = std::nullopt)
        : m_siteTimeout(siteTimeout)
        , m_parallelSites(parallelSites)
    {
    }

    // Needs the QApplication. Returns false, as the program has no message loop of its own
    // after the main window.
    bool InitInstance();

private:
    std::optional<int> m_siteTimeout;
    std::optional<int> m_parallelSites;
};
