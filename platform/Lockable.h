#pragma once

#include <mutex>

// Gives an object a lock of its own. The lock is recursive, so an operation that holds it may call
// another locked operation of the same object. Take it for a whole operation with
// `std::scoped_lock guard(GetLock());` so that every way out, exceptions included, releases it.
class CLockable {
public:
    CLockable() = default;
    // A copy is a new object and gets a new lock; the lock itself is never copied.
    CLockable(const CLockable&) { }
    CLockable& operator=(const CLockable&) { return *this; }
    virtual ~CLockable() = default;

    std::recursive_mutex& GetLock() const { return m_lock; }

private:
    mutable std::recursive_mutex m_lock;
};

// The one way to copy a lockable record. The source's values are taken under the source's lock,
// then given to the target under the target's lock; the two locks are never held together, so two
// opposite copies cannot deadlock and an element copied inside a locked array takes no second
// lock in another order. A record offers `LockedValues() const` (its fields, read under its lock)
// and `SetLockedValues(values)` (written under its lock).
template <typename Record> void CopyLocked(Record& target, const Record& source)
{
    if (&target == &source)
        return;
    target.SetLockedValues(source.LockedValues());
}
