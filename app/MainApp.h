#pragma once

#include <optional>

// The application object: runs the main window modally and ends when it closes.
class CMainApp {
public:
    // `siteTimeout`: --site-timeout's seconds for this run, in place of the setting.
    explicit CMainApp(std::optional<int> siteTimeout = std::nullopt)
        : m_siteTimeout(siteTimeout)
    {
    }

    // Needs the QApplication. Returns false, as the program has no message loop of its own
    // after the main window.
    bool InitInstance();

private:
    std::optional<int> m_siteTimeout;
};
