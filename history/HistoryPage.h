#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// history.html: what the history holds, as one page that needs nothing else. Its style is inline,
// its chart is inline SVG with tooltips of its own, it has no script and its security policy
// forbids fetching anything, so it opens from the disk as it is. Every element of it is closed, so
// it also reads as XML.
class CHistoryPage {
public:
    // One pass of the history, oldest first in the list given to Html.
    struct Pass {
        QDateTime started;
        int accepted = 0; // sites that accepted in it
        int sites = 0; // sites it recorded
    };
    // One site of the servers database, in database order.
    struct Site {
        QString scriptUrl;
        // Its last outcomes, oldest first, at most kOutcomes: "accepted", "rejected", "http-error",
        // "no-answer", "no-page", "timed-out", "stopped", "skipped".
        QStringList outcomes;
        QString health; // CSiteHealth::HealthText()
        bool setAside = false;
    };
    static constexpr int kOutcomes = 20;
    static QString Html(const std::vector<Pass>& passes, const std::vector<Site>& sites, const QDateTime& written);
};
