#pragma once

#include "submission/PassInfo.h"
#include "submission/SiteOutcome.h"

#include <QString>

#include <cstdint>
#include <vector>

// report.html of a pass: one page that needs nothing else (its style is inline, it has no script
// and its security policy forbids fetching anything), so it opens from the disk as it is.
class CReportPage {
public:
    struct CSite {
        CSiteResult result; // its page is not needed here
        bool pageKept = false; // pages/NNN.html holds its page
    };

    // `sites` in the order the table shows them.
    static QString Html(const CPassInfo& pass, const std::vector<CSite>& sites);

    // "pages/007.html": the kept page of a site, relative to the pass folder; the number has at
    // least three digits.
    static QString PageLink(std::int32_t position);
    // "1.2 s".
    static QString DurationText(std::int64_t durationMs);
};
