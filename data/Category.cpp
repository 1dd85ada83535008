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
    std::scoped_lock guard(other.GetLock());
    m_strName = other.m_strName;
}

CCategory& CCategory::operator=(const CCategory& other)
{
    if (this == &other)
        return *this;
    const QString name = [&] {
        std::scoped_lock guard(other.GetLock());
        return other.m_strName;
    }();
    std::scoped_lock guard(GetLock());
    m_strName = name;
    return *this;
}

QString CCategory::GetEncodedName() const
{
    std::scoped_lock guard(GetLock());
    QString encoded = m_strName;
    encoded.replace(QLatin1Char(' '), QLatin1String("%20"));
    encoded.replace(QLatin1Char('&'), QLatin1String("%26"));
    encoded.replace(QLatin1Char(':'), QLatin1String("%3a"));
    return encoded;
}
