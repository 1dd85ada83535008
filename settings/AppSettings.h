#pragma once

#include "platform/Lockable.h"
#include "platform/SaveConflict.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

// The user's settings, kept in settings.ini (section "Settings") in the data folder.
// Construction loads them; destruction saves them, so every copy writes the file when it goes.
// I/O failures are ignored: a missing file gives the defaults, a failed save goes unnoticed.
//
// A save never writes over a change someone else made to the file since it was loaded (another
// copy of the program, a hand edit; see CSaveGuard). A run makes a copy per site and each copy
// saves, so the copies of one loaded object share what the file held for them (copying and
// assignment share it, Load starts it afresh): one copy's save is not taken by the next for
// someone else's change. When a save finds the file changed by someone else, the file is kept as
// it is and the program's version goes to settings.ini.unsaved beside it. From then on until the
// next start (Load), every save of these copies writes that copy only, silently, so it always holds
// the latest settings, and settings.ini is not touched again. The conflict is reported once:
// TakeConflict hands it to the first caller, however many copies met it.
// The settings file in the data folder.
inline constexpr char kSettingsFileName[] = "settings.ini";

class CAppSettings : public CLockable {
public:
    explicit CAppSettings(const QString& fileName);
    CAppSettings(const CAppSettings& other);
    CAppSettings& operator=(const CAppSettings& other);
    ~CAppSettings() override;

    bool Load();
    bool Save();
    // The conflict a save of this object or of a copy of it met, once: later calls (from any copy)
    // return nothing. The caller tells the user; this layer shows nothing.
    std::optional<CSaveConflict> TakeConflict();

    // One row of the settings table: the key in settings.ini, the field it fills, its default and,
    // for a number, the range a stored value is brought into. Defaults, load, save and copy all
    // read this table, so a new setting is one row.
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

    // The values of every setting, in table order, read under the lock; and written back under it.
    // The one way a copy of the settings is made (CopyLocked).
    std::vector<Value> LockedValues() const;
    void SetLockedValues(const std::vector<Value>& values);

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
    // The settings file; a bare name is taken in the data folder (CDataDir).
    QString m_strFileName;

private:
    // What the copies of one loaded object share about their file.
    struct FileState;
    std::shared_ptr<FileState> m_pFileState;
};
