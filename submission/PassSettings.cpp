/*
 * Copies the settings under their lock, then resolves the selected category under the list's lock,
 * so a pass works from values that later edits can't change.
 */
#include "submission/PassSettings.h"

#include "settings/AppSettings.h"

#include <mutex>

CPassSettings CPassSettings::Read(const CAppSettings& settings, const CCategoryList& categories)
{
    CPassSettings pass;
    {
        std::scoped_lock guard(settings.GetLock());
        pass.padUrl = settings.padURL;
        pass.email = settings.email;
        pass.categoryIndex = settings.categoryIndex;
        pass.delay = settings.delay;
        pass.siteTimeout = settings.siteTimeout;
        pass.manualMode = settings.manualMode;
        pass.parallelSites = settings.parallelSites;
    }
    // The first guard is gone by now, so the two locks are never held together here. This one
    // spans both the range check and GetAt.
    std::scoped_lock guard(categories.GetLock());
    if (pass.categoryIndex >= 0 && pass.categoryIndex < categories.GetCount()) {
        const CCategory category = categories.GetAt(pass.categoryIndex);
        pass.categoryName = category.LockedValues();
        pass.encodedCategory = category.GetEncodedName();
    }
    return pass;
}
