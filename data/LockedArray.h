#pragma once

#include "platform/Failure.h"
#include "platform/Lockable.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <vector>

// A lockable, growable array of values. Elements go in and come out as copies only; no reference
// or pointer into the array is ever handed out. Every operation holds the array's lock throughout.
template <typename T> class CLockedArray : public CLockable {
public:
    CLockedArray() = default;
    CLockedArray(const CLockedArray&) = delete;
    CLockedArray& operator=(const CLockedArray&) = delete;

    // Appends a copy; returns its position (the count before the call). Out of memory: bad_alloc,
    // and the array keeps its elements.
    std::int32_t Add(const T& element)
    {
        std::scoped_lock guard(GetLock());
        m_elements.push_back(element);
        return static_cast<std::int32_t>(m_elements.size() - 1);
    }

    T GetAt(std::int32_t index) const
    {
        std::scoped_lock guard(GetLock());
        Check(index);
        return m_elements[static_cast<size_t>(index)];
    }

    void SetAt(std::int32_t index, const T& element)
    {
        std::scoped_lock guard(GetLock());
        Check(index);
        m_elements[static_cast<size_t>(index)] = element;
    }

    void RemoveAt(std::int32_t index)
    {
        std::scoped_lock guard(GetLock());
        Check(index);
        m_elements.erase(m_elements.begin() + index);
    }

    std::int32_t GetCount() const
    {
        std::scoped_lock guard(GetLock());
        return static_cast<std::int32_t>(m_elements.size());
    }

    void RemoveAll()
    {
        std::scoped_lock guard(GetLock());
        m_elements.clear();
    }

private:
    void Check(std::int32_t index) const
    {
        if (index < 0 || static_cast<size_t>(index) >= m_elements.size())
            throw CInvalidArgException(QStringLiteral("Invalid argument: position %1 is outside the list of %2.")
                                           .arg(index)
                                           .arg(m_elements.size()));
    }

    std::vector<T> m_elements;
};
