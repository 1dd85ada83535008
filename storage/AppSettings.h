#pragma once

#include "platform/Lockable.h"

#include <QString>

#include <cstdint>

// The user's seven settings, kept in settings.ini (section "Settings") in the data folder.
// Construction loads them; destruction saves them, so every copy writes the file when it goes.
// I/O failures are ignored: a missing file gives the defaults, a failed save goes unnoticed.
class CAppSettings : public CLockable
{
public:
    explicit CAppSettings(const QString& fileName);
    CAppSettings(const CAppSettings& other);
    CAppSettings& operator=(const CAppSettings& other);
    ~CAppSettings() override;

    bool Load();
    bool Save();

    // The default log file: "c:\padlog.log" on Windows, padlog.log in the data folder elsewhere.
    static QString DefaultLogFileName();

    QString padURL;
    QString email;
    std::int32_t categoryIndex;
    QString logfileName;
    std::int32_t delay;
    bool viewHTML;
    bool manualMode;
    // The settings file; a bare name is taken in the data folder (CDataDir).
    QString m_strFileName;
};
