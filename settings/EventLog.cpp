#include "settings/EventLog.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <time.h>

namespace {

// The "C" locale as an object of its own, so the names stay English without touching the
// process's locale (which another thread may be using).
locale_t ClassicLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

void AppendLatin1(QByteArray& out, const QString& text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit <= 0xFF) {
            out.append(static_cast<char>(unit));
            continue;
        }
        // A character outside UTF-16's basic plane is two units but still one character.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append('?');
    }
}

QString Reason(int error)
{
    if (error == EWOULDBLOCK)
        return QStringLiteral("another program holds it");
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

CEventLog::CEventLog(const QString& path)
    : m_strPath(path)
{
    std::scoped_lock guard(GetLock());
    // Empty the file only once we hold it: a second program on the same log must not wipe the
    // first one's lines when it finds the file taken.
    if (const int error = m_file.TryOpen(path, CExclusiveFile::WriteCreate)) {
        FailLocked(QStringLiteral("the log file %1 could not be opened: %2")
                       .arg(QDir::toNativeSeparators(path), Reason(error)));
        return;
    }
    try {
        m_file.Truncate();
    } catch (...) {
        // A log that still held the previous start's lines would mislead; go without one.
        m_file.Close();
        FailLocked(QStringLiteral("the log file %1 could not be emptied").arg(QDir::toNativeSeparators(path)));
    }
}

CEventLog::~CEventLog()
{
    std::scoped_lock guard(GetLock());
    m_file.Close();
}

bool CEventLog::IsOpen() const
{
    std::scoped_lock guard(GetLock());
    return m_file.IsOpen();
}

QString CEventLog::FormatTimeStamp(const std::tm& time)
{
    const locale_t locale = ClassicLocale();
    if (!locale)
        return {};
    char text[64];
    const size_t length = ::strftime_l(text, sizeof text, "%a %b %d %H:%M:%S %Y", &time, locale);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}

QByteArray CEventLog::FormatLine(const QString& timeStamp, const QString& message, bool addBlankLine)
{
    QByteArray line;
    line.reserve(timeStamp.size() + message.size() + 5);
    AppendLatin1(line, timeStamp);
    line.append('\t');
    AppendLatin1(line, message);
    line.append("\r\n");
    if (addBlankLine)
        line.append("\r\n");
    return line;
}

void CEventLog::Write(const QString& message, Spacing spacing) noexcept
{
    Observer observer;
    FailureHandler handler;
    QString failure;
    try {
        std::scoped_lock guard(GetLock());
        observer = m_observer;
        AppendLocked(message, spacing);
        failure = TakeUntoldLocked(handler);
    } catch (...) {
        // Out of memory while building the line: the line is lost, the caller goes on.
    }
    // Outside the log's lock: the observer may carry the line over to another thread.
    try {
        if (!failure.isEmpty())
            handler(failure);
        if (observer)
            observer(message);
    } catch (...) {
    }
}

void CEventLog::FailLocked(const QString& failure)
{
    if (m_strFailure.isEmpty())
        m_strFailure = failure;
}

QString CEventLog::TakeUntoldLocked(FailureHandler& handler)
{
    if (m_strFailure.isEmpty() || m_bFailureTold || !m_failureHandler)
        return {};
    handler = m_failureHandler;
    m_bFailureTold = true;
    return m_strFailure;
}

void CEventLog::SetFailureHandler(FailureHandler handler)
{
    FailureHandler told;
    QString failure;
    {
        std::scoped_lock guard(GetLock());
        m_failureHandler = std::move(handler);
        failure = TakeUntoldLocked(told);
    }
    if (!failure.isEmpty())
        told(failure);
}

void CEventLog::AppendLocked(const QString& message, Spacing spacing)
{
    if (!m_file.IsOpen())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    if (now == static_cast<std::time_t>(-1) || !::localtime_r(&now, &local))
        return;
    const QString stamp = FormatTimeStamp(local);
    if (stamp.isEmpty())
        return;
    // A failed write loses (part of) this line only; the file stays open for the next one.
    if (const int error = m_file.TryAppend(FormatLine(stamp, message, spacing == BlankLineAfter)))
        FailLocked(QStringLiteral("the log file %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(m_strPath), Reason(error)));
}

void CEventLog::SetObserver(Observer observer)
{
    std::scoped_lock guard(GetLock());
    m_observer = std::move(observer);
}
