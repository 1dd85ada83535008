#pragma once

#include "data/CategoryList.h"

#include <QString>

#include <cstdint>

class CAppSettings;

// What a pass sends and needs, read from the settings once when the pass starts (or resumes): the
// run and the request methods see this value only, never the settings store.
struct CPassSettings {
    QString padUrl;
    QString email;
    std::int32_t categoryIndex = -1;
    QString categoryName; // as the pass record shows it; empty when the index names no category
    QString encodedCategory; // as it is sent (CCategory::GetEncodedName)
    bool categoryByName = false; // given by name for this run: it need not be in the categories
    std::int32_t delay = 0; // seconds between two sites
    std::int32_t siteTimeout = 0; // seconds; 0: no limit
    bool manualMode = false;
    std::int32_t parallelSites = 1; // sites in progress at once (1 to 8)

    // Reads the settings and the category they select, each under its own lock.
    static CPassSettings Read(const CAppSettings& settings, const CCategoryList& categories);
};
