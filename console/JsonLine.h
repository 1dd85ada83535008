#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// One JSON object written in the order its members are added, for a stream of JSON Lines where
// "event" comes first. Text is written as pure ASCII (everything else as \u escapes), so the line
// reads the same whatever the locale's encoding.
class CJsonLine {
public:
    // An object whose first member is "event": `event`.
    explicit CJsonLine(const char* event);
    // An object without members yet (a member of another).
    CJsonLine() = default;

    CJsonLine& Add(const char* key, const QString& text);
    CJsonLine& Add(const char* key, const char* text) { return Add(key, QString::fromUtf8(text)); }
    CJsonLine& Add(const char* key, std::int64_t number);
    CJsonLine& Add(const char* key, int number) { return Add(key, static_cast<std::int64_t>(number)); }
    CJsonLine& Add(const char* key, bool value);
    CJsonLine& Add(const char* key, const QStringList& texts);
    CJsonLine& Add(const char* key, const CJsonLine& object);
    // The text, or null when it is empty.
    CJsonLine& AddOrNull(const char* key, const QString& text);
    // A time in UTC with milliseconds ("2026-12-01T09:30:00.000Z"), or null when it is not valid.
    CJsonLine& AddTime(const char* key, const QDateTime& when);

    // The object on one line, without a line end.
    QByteArray Text() const { return '{' + m_members + '}'; }

    // A JSON string: quoted, with quotes, backslashes, controls and non-ASCII characters escaped.
    static QByteArray Quoted(const QString& text);

private:
    CJsonLine& Member(const char* key, const QByteArray& value);

    QByteArray m_members;
};
