#pragma once

#include "platform/Lockable.h"

#include <QString>

#include <tuple>

class CRequestMethod;

// How to submit a PAD to one site: the script URL, the request method, the names of the three
// variables and the sought substring whose presence in the answer page means "accepted".
class CServerDescription : public CLockable {
public:
    CServerDescription();
    CServerDescription(const CServerDescription& other);
    CServerDescription& operator=(const CServerDescription& other);

    // For CopyLocked.
    using Values = std::tuple<QString, CRequestMethod*, QString, QString, QString, QString>;
    Values LockedValues() const;
    void SetLockedValues(const Values& values);

    QString m_strScriptUrl;
    CRequestMethod* m_pMethod; // not owned: one of the session's two methods
    QString m_strPadVar;
    QString m_strCategoryVar;
    QString m_strEmailVar;
    QString m_strSought;
};
