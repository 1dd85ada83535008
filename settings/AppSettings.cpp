#include "settings/AppSettings.h"

#include "platform/DataDir.h"
#include "platform/ExclusiveFile.h"
#include "platform/Failure.h"
#include "platform/SaveGuard.h"
#include "platform/TextLimit.h"

#include <QFile>

// The file is read and written as UTF-8 bytes; no wide-character conversion is needed. Debian's
// SimpleIni keeps its template bodies behind SI_IMPLEMENTATION, so this file instantiates them.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

namespace {

constexpr const char* kSection = "Settings";

// CSimpleIniA matches section and key names without regard to letter case (the "Case" variant
// would not).
using Ini = CSimpleIniA;

void Prepare(Ini& ini)
{
    ini.SetUnicode(true);
    ini.SetMultiKey(false);
    ini.SetSpaces(false);
}

// Reads the file if there is one and returns its bytes; an unreadable file counts as none.
CSaveGuard::Contents LoadFile(Ini& ini, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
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

CAppSettings::Value DefaultPadUrl()
{
    return QStringLiteral("http://www.quellix.example/pad.xml");
}

CAppSettings::Value DefaultEmail()
{
    return QStringLiteral("author@quellix.example");
}

CAppSettings::Value DefaultLogFile()
{
    return CAppSettings::DefaultLogFileName();
}

CAppSettings::Value NoCategory()
{
    return std::int32_t(-1);
}

CAppSettings::Value TwoSeconds()
{
    return std::int32_t(2);
}

CAppSettings::Value NoLimit()
{
    return std::int32_t(0);
}

CAppSettings::Value OneSite()
{
    return std::int32_t(1);
}

CAppSettings::Value On()
{
    return true;
}

CAppSettings::Value Off()
{
    return false;
}

// In the order the keys appear in a new settings.ini.
const CAppSettings::Key kKeys[] = {
    { "padURL", &CAppSettings::padURL, DefaultPadUrl },
    { "email", &CAppSettings::email, DefaultEmail },
    { "categoryIndex", &CAppSettings::categoryIndex, NoCategory },
    { "delay", &CAppSettings::delay, TwoSeconds, 1, 60 },
    { "logfileName", &CAppSettings::logfileName, DefaultLogFile },
    { "viewHTML", &CAppSettings::viewHTML, On },
    { "manualMode", &CAppSettings::manualMode, Off },
    { "siteTimeout", &CAppSettings::siteTimeout, NoLimit, 0, 3600, false },
    { "checkPad", &CAppSettings::checkPad, On, 0, 0, false },
    { "parallelSites", &CAppSettings::parallelSites, OneSite, 1, 8, false },
    { "skipAccepted", &CAppSettings::skipAccepted, On, 0, 0, false },
    { "strictPadCheck", &CAppSettings::strictPadCheck, Off, 0, 0, false },
    { "offlinePadCheck", &CAppSettings::offlinePadCheck, Off, 0, 0, false },
};

void Read(const Ini& ini, const CAppSettings::Key& key, CAppSettings& settings)
{
    const char* value = ini.GetValue(kSection, key.name, nullptr);
    if (!value)
        return;
    if (auto text = std::get_if<QString CAppSettings::*>(&key.field)) {
        settings.*(*text) = QString::fromUtf8(value).left(kMaxTextLength);
    } else if (auto number = std::get_if<std::int32_t CAppSettings::*>(&key.field)) {
        std::int32_t parsed = ParseInteger(value);
        if (key.minimum != key.maximum)
            parsed = std::clamp(parsed, key.minimum, key.maximum);
        settings.*(*number) = parsed;
    } else {
        settings.*std::get<bool CAppSettings::*>(key.field) = ParseInteger(value) != 0;
    }
}

void Write(Ini& ini, const CAppSettings::Key& key, const CAppSettings& settings)
{
    if (!key.writtenWhenDefault && !ini.GetValue(kSection, key.name, nullptr)) {
        const CAppSettings::Value value
            = std::visit([&](auto member) -> CAppSettings::Value { return settings.*member; }, key.field);
        if (value == key.defaultValue())
            return;
    }
    QByteArray text;
    if (auto field = std::get_if<QString CAppSettings::*>(&key.field))
        text = (settings.*(*field)).toUtf8();
    else if (auto number = std::get_if<std::int32_t CAppSettings::*>(&key.field))
        text = QByteArray::number(settings.*(*number));
    else
        text = QByteArray::number(settings.*std::get<bool CAppSettings::*>(key.field) ? 1 : 0);
    ini.SetValue(kSection, key.name, text.constData());
}

// Every setting's value, in the order of the table.
std::vector<CAppSettings::Value> Values(const CAppSettings& settings, std::span<const CAppSettings::Key> keys)
{
    std::vector<CAppSettings::Value> values;
    values.reserve(keys.size());
    for (const CAppSettings::Key& key : keys)
        values.push_back(std::visit([&](auto member) -> CAppSettings::Value { return settings.*member; }, key.field));
    return values;
}

void Assign(const CAppSettings::Field& field, const CAppSettings::Value& value, CAppSettings& settings)
{
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(settings.*member)>;
            settings.*member = std::get<T>(value);
        },
        field);
}

} // namespace

CAppSettings::CAppSettings(const QString& fileName)
    : m_strFileName(fileName)
{
    for (const Key& key : kKeys)
        Assign(key.field, key.defaultValue(), *this);
    Load();
}

std::span<const CAppSettings::Key> CAppSettings::Keys()
{
    return kKeys;
}

CAppSettings::Bounds CAppSettings::Range(std::int32_t CAppSettings::*field)
{
    for (const Key& key : kKeys) {
        if (key.field == Field(field))
            return { key.minimum, key.maximum };
    }
    return { 0, 0 };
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
    CSaveGuard::Contents contents = LoadFile(ini, CDataDir::FilePath(m_strFileName));
    for (const Key& key : kKeys)
        Read(ini, key, *this);
    m_guard.SetLoaded(std::move(contents));
    m_bDiverged = false;
    m_saved = Values(*this, kKeys);
    m_strFailure.clear();
    return true;
}

bool CAppSettings::Save()
{
    std::scoped_lock guard(GetLock());
    // Nothing changed since the file was read or last written: it is left alone.
    std::vector<Value> values = Values(*this, kKeys);
    if (values == m_saved && m_strFailure.isEmpty())
        return true;
    QByteArray bytes;
    const QString path = CDataDir::FilePath(m_strFileName);
    try {
        // Start from what the file holds now, so other sections and keys and the key order stay.
        Ini ini;
        Prepare(ini);
        LoadFile(ini, path);
        for (const Key& key : kKeys)
            Write(ini, key, *this);
        std::string text;
        if (ini.Save(text) < 0)
            throw CFailure(QStringLiteral("the settings could not be put into words"));
        bytes = QByteArray::fromStdString(text);
        if (m_bDiverged) {
            if (bytes != m_unsavedCopy) {
                CExclusiveFile::ReplaceContents(CSaveConflict::CopyPathOf(path), bytes);
                m_unsavedCopy = bytes;
            }
        } else {
            // A file that already holds these very bytes is left alone rather than rewritten and
            // flushed to disk again.
            m_guard.Save(path, bytes);
        }
        m_saved = std::move(values);
        m_strFailure.clear();
        return true;
    } catch (const CSaveConflict& conflict) {
        m_bDiverged = true;
        m_unsavedCopy = bytes;
        m_unreported = conflict;
        m_saved = std::move(values);
        m_strFailure.clear();
    } catch (const CFailure& failure) {
        m_strFailure = QStringLiteral("Settings file could not be saved because of this error: ")
            + failure.GetMessage().left(kMaxTextLength);
    } catch (const std::bad_alloc&) {
        m_strFailure = QStringLiteral("Settings file could not be saved: out of memory");
    }
    return false;
}

QString CAppSettings::SaveFailure() const
{
    std::scoped_lock guard(GetLock());
    if (!m_strFailure.isEmpty())
        return m_strFailure;
    // After a conflict the settings live in the copy beside the file, not in it.
    return m_bDiverged
        ? CSaveConflict(CDataDir::FilePath(m_strFileName), CSaveConflict::CopyPathOf(CDataDir::FilePath(m_strFileName)))
              .GetMessage()
        : QString();
}

std::optional<CSaveConflict> CAppSettings::TakeConflict()
{
    std::scoped_lock guard(GetLock());
    return std::exchange(m_unreported, std::nullopt);
}
