/*
 * Reads, copies and encodes one category name under the object's lock, with both copy operations
 * going through CopyLocked.
 */
#include "data/Category.h"

#include <mutex>

CCategory::CCategory()
    : m_strName(QStringLiteral("New category"))
{
}

CCategory::CCategory(const QString& name)
    : m_strName(name)
{
}

CCategory::CCategory(const CCategory& other)
    : CLockable()
{
    CopyLocked(*this, other);
}

CCategory& CCategory::operator=(const CCategory& other)
{
    CopyLocked(*this, other);
    return *this;
}

QString CCategory::LockedValues() const
{
    std::scoped_lock guard(GetLock());
    return m_strName;
}

void CCategory::SetLockedValues(const QString& name)
{
    std::scoped_lock guard(GetLock());
    m_strName = name;
}

QString CCategory::GetEncodedName() const
{
    std::scoped_lock guard(GetLock());
    QString encoded = m_strName;
    // The replacements work on a copy, so m_strName keeps its text. None inserts a character that
    // a later one looks for: "A & B" becomes "A%20%26%20B".
    encoded.replace(QLatin1Char(' '), QLatin1String("%20"));
    encoded.replace(QLatin1Char('&'), QLatin1String("%26"));
    encoded.replace(QLatin1Char(':'), QLatin1String("%3a"));
    return encoded;
}
