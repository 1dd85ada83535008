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
//
// The first failure (the file could not be opened, or a line could not be written) is kept, with
// its reason, for whoever wants to tell the user (SetFailureHandler); later ones are not.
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
    // Called once with the first failure, as a clause naming the file and the reason ("the log file ... could not be
    // written: ..."): at once when it already happened (the file could not be opened), otherwise on the thread of the
    // write that failed, outside the log's lock.
    using FailureHandler = std::function<void(const QString& failure)>;
    void SetFailureHandler(FailureHandler handler);

    // "Fri Oct 07 09:05:03 2005": English names whatever the user's locale, 24 characters.
    // Empty when the time cannot be formatted.
    static QString FormatTimeStamp(const std::tm& time);
    // The bytes of one line as Write puts them in the file. A character that ISO 8859-1 cannot
    // hold (above U+00FF) becomes one '?', so the rest of the line is still written.
    static QByteArray FormatLine(const QString& timeStamp, const QString& message, bool addBlankLine);

private:
    void AppendLocked(const QString& message, Spacing spacing);
    // Keeps the first failure; the caller tells it once the lock is let go.
    void FailLocked(const QString& failure);
    // The failure to hand to the handler now, once; empty when none is due.
    QString TakeUntoldLocked(FailureHandler& handler);

    QString m_strPath;
    CExclusiveFile m_file;
    Observer m_observer;
    FailureHandler m_failureHandler;
    QString m_strFailure; // the first failure
    bool m_bFailureTold = false;
};
