/*
 * Describes one site's script: where it is, how it is called, the names of its three variables and
 * the text sought in its answer. A new description starts with usable defaults but no request
 * method.
 */
#include "submission/ServerDescription.h"

#include <mutex>

CServerDescription::CServerDescription()
    : m_strScriptUrl(QStringLiteral("http://pad.quellix.example/addpad.php"))
    , m_pMethod(nullptr)
    , m_strPadVar(QStringLiteral("padurl"))
    , m_strCategoryVar(QStringLiteral("cat"))
    , m_strEmailVar(QStringLiteral("email"))
    , m_strSought(QStringLiteral("successfully updated"))
{
}

// Builds the defaults first, then lets the assignment replace every field under the source's lock.
CServerDescription::CServerDescription(const CServerDescription& other)
    : CServerDescription()
{
    *this = other;
}

CServerDescription& CServerDescription::operator=(const CServerDescription& other)
{
    if (this == &other)
        return *this;
    // Locks are taken one at a time (source, then target), never nested across two elements.
    QString url, padVar, categoryVar, emailVar, sought;
    CRequestMethod* method = nullptr;
    {
        std::scoped_lock guard(other.GetLock());
        url = other.m_strScriptUrl;
        // Only the pointer is copied, so both descriptions refer to the same method object.
        method = other.m_pMethod;
        padVar = other.m_strPadVar;
        categoryVar = other.m_strCategoryVar;
        emailVar = other.m_strEmailVar;
        sought = other.m_strSought;
    }
    std::scoped_lock guard(GetLock());
    m_strScriptUrl = url;
    m_pMethod = method;
    m_strPadVar = padVar;
    m_strCategoryVar = categoryVar;
    m_strEmailVar = emailVar;
    m_strSought = sought;
    return *this;
}
