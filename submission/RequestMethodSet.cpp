/*
 * Keeps request methods as raw pointers in the order they were added, under the set's lock. Add
 * turns away a second method of the same name, so a lookup by name has at most one match, and the
 * first one added doubles as the fallback.
 */
#include "submission/RequestMethodSet.h"

#include "platform/Failure.h"
#include "submission/RequestMethod.h"

#include <mutex>

CRequestMethodSet::CRequestMethodSet(const CRequestMethodSet& other)
    : CLockable()
{
    std::scoped_lock guard(other.GetLock());
    m_methods = other.m_methods;
}

CRequestMethodSet& CRequestMethodSet::operator=(const CRequestMethodSet& other)
{
    if (this == &other)
        return *this;
    // The pointers go through a local copy so that only one set is locked at a time; two threads
    // assigning a = b and b = a can't deadlock.
    std::vector<CRequestMethod*> methods;
    {
        std::scoped_lock guard(other.GetLock());
        methods = other.m_methods;
    }
    std::scoped_lock guard(GetLock());
    // The pointers held before are dropped without deleting their methods, since another set may
    // still share them.
    m_methods = std::move(methods);
    return *this;
}

std::int32_t CRequestMethodSet::Add(CRequestMethod* method)
{
    std::scoped_lock guard(GetLock());
    for (CRequestMethod* present : m_methods) {
        if (present->IsSameName(*method)) {
            // After -1 the caller's pointer is dangling and must not be used.
            delete method;
            return -1;
        }
    }
    m_methods.push_back(method);
    return static_cast<std::int32_t>(m_methods.size() - 1);
}

CRequestMethod* CRequestMethodSet::FindByName(const QString& name) const
{
    std::scoped_lock guard(GetLock());
    if (m_methods.empty())
        throw CInvalidArgException(QStringLiteral("Invalid argument: the set of request methods is empty."));
    for (CRequestMethod* method : m_methods) {
        if (method->GetName() == name)
            return method;
    }
    return m_methods.front();
}

std::int32_t CRequestMethodSet::GetCount() const
{
    std::scoped_lock guard(GetLock());
    return static_cast<std::int32_t>(m_methods.size());
}

CRequestMethod* CRequestMethodSet::GetAt(std::int32_t index) const
{
    std::scoped_lock guard(GetLock());
    if (index < 0 || static_cast<size_t>(index) >= m_methods.size())
        throw CInvalidArgException(QStringLiteral("Invalid argument: no request method at position %1.").arg(index));
    return m_methods[static_cast<size_t>(index)];
}

void CRequestMethodSet::DeleteAll()
{
    std::scoped_lock guard(GetLock());
    // Copies of this set still hold these pointers, so none of them may use its methods after
    // this.
    for (CRequestMethod* method : m_methods)
        delete method;
    m_methods.clear();
}
