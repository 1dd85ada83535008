#include "storage/AppSettings.h"

#include "platform/DataDir.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"

#include <QFile>

// The file is read and written as UTF-8 bytes; no wide-character conversion is needed. Debian's
// SimpleIni keeps its template bodies behind SI_IMPLEMENTATION, so this file instantiates them.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <limits>
#include <mutex>
#include <string>

namespace {

constexpr const char* kSection = "Settings";
constexpr qsizetype kMaxText = 259;

// CSimpleIniA matches section and key names without regard to letter case (the "Case" variant
// would not).
using Ini = CSimpleIniA;

// Copies of the settings save from any thread; one save at a time keeps a copy from finding the
// file held by another copy's save and silently dropping its own.
std::mutex& SaveMutex()
{
    static std::mutex mutex;
    return mutex;
}

void Prepare(Ini& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false);
}

// Reads the file if there is one and returns its bytes; an unreadable file counts as empty.
QByteArray LoadFile(Ini& ini, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size()));
    return bytes;
}

std::int32_t ParseInteger(const char* text)
{
    // A decimal number with an optional minus sign, read up to the first other character;
    // anything that does not begin with a number reads as 0.
    bool negative = false;
    if (*text == '-') {
        negative = true;
        ++text;
    }
    qint64 value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > qint64(std::numeric_limits<std::int32_t>::max()) + 1)
            value = qint64(std::numeric_limits<std::int32_t>::max()) + 1;
        ++text;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void ReadText(const Ini& ini, const char* key, QString& field)
{
    if (const char* value = ini.GetValue(kSection, key, nullptr))
        field = QString::fromUtf8(value).left(kMaxText);
}

void ReadInteger(const Ini& ini, const char* key, std::int32_t& field)
{
    if (const char* value = ini.GetValue(kSection, key, nullptr))
        field = ParseInteger(value);
}

void ReadBoolean(const Ini& ini, const char* key, bool& field)
{
    if (const char* value = ini.GetValue(kSection, key, nullptr))
        field = ParseInteger(value) != 0;
}

void WriteText(Ini& ini, const char* key, const QString& value)
{
    ini.SetValue(kSection, key, value.toUtf8().constData());
}

} // namespace

CAppSettings::CAppSettings(const QString& fileName)
    : padURL(QStringLiteral("http://www.quellix.example/pad.xml"))
    , email(QStringLiteral("author@quellix.example"))
    , categoryIndex(-1)
    , logfileName(DefaultLogFileName())
    , delay(2)
    , viewHTML(true)
    , manualMode(false)
    , m_strFileName(fileName)
{
    Load();
}

CAppSettings::CAppSettings(const CAppSettings& other)
    : CLockable()
{
    *this = other;
}

CAppSettings& CAppSettings::operator=(const CAppSettings& other)
{
    if (this == &other)
        return *this;
    // Both locks at once (std::scoped_lock avoids the deadlock of two opposite assignments). No
    // temporary CAppSettings here: its destruction would save the file, and an assignment must
    // leave the values in memory only.
    std::scoped_lock guard(GetLock(), other.GetLock());
    padURL = other.padURL;
    email = other.email;
    categoryIndex = other.categoryIndex;
    logfileName = other.logfileName;
    delay = other.delay;
    viewHTML = other.viewHTML;
    manualMode = other.manualMode;
    m_strFileName = other.m_strFileName;
    return *this;
}

CAppSettings::~CAppSettings()
{
    Save();
}

QString CAppSettings::DefaultLogFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\padlog.log");
#else
    return CDataDir::FilePath(QStringLiteral("padlog.log"));
#endif
}

bool CAppSettings::Load()
{
    std::scoped_lock guard(GetLock());
    Ini ini;
    Prepare(ini);
    LoadFile(ini, CDataDir::FilePath(m_strFileName));
    ReadText(ini, "padURL", padURL);
    ReadText(ini, "email", email);
    ReadInteger(ini, "categoryIndex", categoryIndex);
    ReadInteger(ini, "delay", delay);
    if (delay < 1)
        delay = 1;
    if (delay > 60)
        delay = 60;
    ReadText(ini, "logfileName", logfileName);
    ReadBoolean(ini, "viewHTML", viewHTML);
    ReadBoolean(ini, "manualMode", manualMode);
    return true;
}

bool CAppSettings::Save()
{
    std::scoped_lock guard(GetLock());
    std::scoped_lock saving(SaveMutex());
    try {
        const QString path = CDataDir::FilePath(m_strFileName);
        // Start from what the file holds now, so other sections and keys and the key order stay.
        Ini ini;
        Prepare(ini);
        const QByteArray current = LoadFile(ini, path);
        WriteText(ini, "padURL", padURL);
        WriteText(ini, "email", email);
        ini.SetValue(kSection, "categoryIndex", std::to_string(categoryIndex).c_str());
        ini.SetValue(kSection, "delay", std::to_string(delay).c_str());
        WriteText(ini, "logfileName", logfileName);
        ini.SetValue(kSection, "viewHTML", viewHTML ? "1" : "0");
        ini.SetValue(kSection, "manualMode", manualMode ? "1" : "0");
        std::string text;
        if (ini.Save(text) < 0)
            return true;
        const QByteArray bytes = QByteArray::fromStdString(text);
        // Every copy saves when it goes, and a run makes one per site: a file that already holds
        // these very bytes is left alone rather than rewritten and flushed to disk each time.
        if (bytes == current)
            return true;
        CExclusiveFile::ReplaceContents(path, bytes);
    } catch (const CFailure&) {
        // A settings file that cannot be written is not reported.
    } catch (const std::bad_alloc&) {
    }
    return true;
}
