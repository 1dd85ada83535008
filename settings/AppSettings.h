#pragma once

#include "platform/Lockable.h"
#include "platform/SaveConflict.h"
#include "platform/SaveGuard.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The settings file in the data folder.
inline constexpr char kSettingsFileName[] = "settings.ini";

// The user's settings, kept in settings.ini (section "Settings") in the data folder: one store,
// not copied. Construction loads them; only Save writes the file (the session saves on Settings OK
// and at close), and only when a value changed since the file was read or last written. A missing
// or unreadable file gives the defaults; a save that fails says why (SaveFailure) and is tried
// again at the next Save. A pass reads what it needs once, as a plain value
// (submission/PassSettings.h).
//
// A save never writes over a change someone else made to the file since it was loaded (another
// copy of the program, a hand edit; see CSaveGuard). When a save finds the file changed by
// someone else, the file is kept as it is and the program's version goes to settings.ini.unsaved
// beside it. From then on until the next load, every save writes that copy only, silently, so it
// always holds the latest settings, and settings.ini is not touched again. The conflict is
// reported once: TakeConflict hands it to the first caller.
class CAppSettings : public CLockable {
public:
    explicit CAppSettings(const QString& fileName);
    CAppSettings(const CAppSettings&) = delete;
    CAppSettings& operator=(const CAppSettings&) = delete;

    bool Load();
    // Writes the settings when a value changed; false when they could not be written to the file.
    bool Save();
    // The conflict a save met, once: later calls return nothing. The caller tells the user; this
    // layer shows nothing.
    std::optional<CSaveConflict> TakeConflict();
    // Why the settings are not in the file: the failure of the last save ("Settings file could not
    // be saved because of this error: ..."), or the conflict that sends them to the copy beside
    // it. Empty when the file holds them.
    QString SaveFailure() const;

    // One row of the settings table: the key in settings.ini, the field it fills, its default and,
    // for a number, the range a stored value is brought into. Defaults, load and save all read
    // this table, so a new setting is one row.
    using Field = std::variant<QString CAppSettings::*, std::int32_t CAppSettings::*, bool CAppSettings::*>;
    using Value = std::variant<QString, std::int32_t, bool>;
    struct Key {
        const char* name;
        Field field;
        Value (*defaultValue)();
        std::int32_t minimum = 0;
        std::int32_t maximum = 0; // minimum == maximum: no range
        // A setting that later versions added: written only once it differs from its default or
        // the file already holds it, so a file of the original seven keys stays as it was.
        bool writtenWhenDefault = true;
    };
    static std::span<const Key> Keys();
    // The range of a number setting, e.g. Range(&CAppSettings::delay).
    struct Bounds {
        std::int32_t minimum;
        std::int32_t maximum;
    };
    static Bounds Range(std::int32_t CAppSettings::*field);

    // The default log file: "c:\padlog.log" on Windows, padlog.log in the data folder elsewhere.
    static QString DefaultLogFileName();

    QString padURL;
    QString email;
    std::int32_t categoryIndex;
    QString logfileName;
    std::int32_t delay;
    bool viewHTML;
    bool manualMode;
    std::int32_t siteTimeout; // seconds; 0: no limit
    bool checkPad; // check the PAD file before a pass
    std::int32_t parallelSites; // sites in progress at once in a pass (1 to 8)
    bool skipAccepted; // pass over the sites that already accepted this PAD URL and version
    bool strictPadCheck; // the PAD check makes a field that breaks the format's mask an error
    bool offlinePadCheck; // the PAD check opens none of the PAD's links
    // The settings file; a bare name is taken in the data folder (CDataDir).
    QString m_strFileName;

private:
    // Guarded by the settings lock, as the values are.
    CSaveGuard m_guard;
    // Set by a conflict: until the next load only the copy beside the file is written.
    bool m_bDiverged = false;
    QByteArray m_unsavedCopy; // what the copy holds
    std::optional<CSaveConflict> m_unreported;
    std::vector<Value> m_saved; // the values as last read or written
    QString m_strFailure; // of the last save; empty when it went well
};
