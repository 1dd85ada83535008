#pragma once

#include "platform/ExclusiveFile.h"
#include "platform/Lockable.h"

#include <QByteArray>
#include <QString>

#include <ctime>
#include <functional>

// The log file: one line per event, "<24-character time stamp>\t<message>\r\n", one byte per
// character (ISO 8859-1). The file is held without sharing from construction to destruction and
// emptied once it is held; when it cannot be opened the log stays closed and every Write does
// nothing. Write never fails its caller. Lines written from several threads never mix.
class CEventLog : public CLockable {
public:
    explicit CEventLog(const QString& path);
    ~CEventLog() override;

    // Whether a blank line follows the message (the last line of a session has one).
    enum Spacing { SingleLine, BlankLineAfter };
    void Write(const QString& message, Spacing spacing = SingleLine) noexcept;
    bool IsOpen() const;
    // Told every message written, after it was written (or not, when the log is closed), on the
    // writer's thread and outside the log's lock.
    using Observer = std::function<void(const QString& message)>;
    void SetObserver(Observer observer);

    // "Fri Oct 07 09:05:03 2005": English names whatever the user's locale, 24 characters.
    // Empty when the time cannot be formatted.
    static QString FormatTimeStamp(const std::tm& time);
    // The bytes of one line as Write puts them in the file. A character that ISO 8859-1 cannot
    // hold (above U+00FF) becomes one '?', so the rest of the line is still written.
    static QByteArray FormatLine(const QString& timeStamp, const QString& message, bool addBlankLine);

private:
    void AppendLocked(const QString& message, Spacing spacing);

    CExclusiveFile m_file;
    Observer m_observer;
};
