#pragma once

#include "platform/Lockable.h"

#include <QString>

#include <cstdint>
#include <vector>

class CRequestMethod;

// The request methods by name. Copies share the same method objects; only the owner's DeleteAll
// deletes them.
class CRequestMethodSet : public CLockable {
public:
    CRequestMethodSet() = default;
    CRequestMethodSet(const CRequestMethodSet& other);
    CRequestMethodSet& operator=(const CRequestMethodSet& other);

    // Takes the method over; returns its index, or -1 (and deletes it) when one of that name is in.
    std::int32_t Add(CRequestMethod* method);
    // The method of that exact name; when none matches, the one at index 0. An empty set throws
    // CInvalidArgException.
    CRequestMethod* FindByName(const QString& name) const;
    std::int32_t GetCount() const;
    CRequestMethod* GetAt(std::int32_t index) const;
    void DeleteAll();

private:
    std::vector<CRequestMethod*> m_methods;
};
