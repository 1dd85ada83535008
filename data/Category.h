#pragma once

#include "platform/Lockable.h"

#include <QString>

// One category name of the categories database.
class CCategory : public CLockable {
public:
    CCategory();
    explicit CCategory(const QString& name);
    CCategory(const CCategory& other);
    CCategory& operator=(const CCategory& other);

    // The name as it is sent to a site: every space, then "&", then ":" become "%20", "%26" and
    // "%3a"; nothing else is encoded.
    QString GetEncodedName() const;

    // For CopyLocked.
    QString LockedValues() const;
    void SetLockedValues(const QString& name);

    QString m_strName;
};
