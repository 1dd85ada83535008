#pragma once

#include "platform/ExclusiveFile.h"
#include "platform/Lockable.h"

#include <QString>

#include <ctime>

// The log file: one line per event, "<24-character time stamp>\t<message>\r\n", one byte per
// character (ISO 8859-1). The file is emptied and held without sharing from construction to
// destruction; when it cannot be opened the log stays closed and every Write does nothing.
// Write never fails its caller. Lines written from several threads never mix.
class CEventLog : public CLockable
{
public:
    explicit CEventLog(const QString& path);
    ~CEventLog() override;

    void Write(const QString& message, bool addBlankLine = false);
    bool IsOpen() const;

    // "Fri Oct 07 09:05:03 2005": English names whatever the locale, always 24 characters.
    static QString FormatTimeStamp(const std::tm& time);
    // The bytes of one log line (without the time stamp's clock read), as Write puts them.
    static QByteArray FormatLine(const QString& timeStamp, const QString& message, bool addBlankLine);

private:
    CExclusiveFile m_file;
};
