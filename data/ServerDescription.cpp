/*
 * Holds the six values that describe one site and reads or writes them together under a single
 * lock.
 */
#include "data/ServerDescription.h"

#include <mutex>

// A new description has no request method: m_pMethod stays null until it is set.
CServerDescription::CServerDescription()
    : m_strScriptUrl(QStringLiteral("http://pad.quellix.example/addpad.php"))
    , m_pMethod(nullptr)
    , m_strPadVar(QStringLiteral("padurl"))
    , m_strCategoryVar(QStringLiteral("cat"))
    , m_strEmailVar(QStringLiteral("email"))
    , m_strSought(QStringLiteral("successfully updated"))
{
}

CServerDescription::CServerDescription(const CServerDescription& other)
    : CLockable()
{
    CopyLocked(*this, other);
}

CServerDescription& CServerDescription::operator=(const CServerDescription& other)
{
    CopyLocked(*this, other);
    return *this;
}

CServerDescription::Values CServerDescription::LockedValues() const
{
    std::scoped_lock guard(GetLock());
    return { m_strScriptUrl, m_pMethod, m_strPadVar, m_strCategoryVar, m_strEmailVar, m_strSought };
}

void CServerDescription::SetLockedValues(const Values& values)
{
    std::scoped_lock guard(GetLock());
    // The order must match Values and LockedValues; five of the six are QString, so a swapped pair
    // would still compile.
    std::tie(m_strScriptUrl, m_pMethod, m_strPadVar, m_strCategoryVar, m_strEmailVar, m_strSought) = values;
}
