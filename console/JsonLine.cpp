/*
 * Builds a JSON object as text, member by member, in the order of the calls. Each Add turns its
 * value into JSON and hands it to Member, which puts in the comma and the key; the braces come
 * only in Text, so an object can be read at any time and still grow. Strings pass through Quoted,
 * keys included.
 */
#include "console/JsonLine.h"

CJsonLine::CJsonLine(const char* event)
{
    Add("event", event);
}

// The value is written as it is, so it must already be valid JSON. Keys are not compared: one
// added twice appears twice.
CJsonLine& CJsonLine::Member(const char* key, const QByteArray& value)
{
    if (!m_members.isEmpty())
        m_members += ',';
    m_members += Quoted(QString::fromUtf8(key)) + ':' + value;
    return *this;
}

CJsonLine& CJsonLine::Add(const char* key, const QString& text)
{
    return Member(key, Quoted(text));
}

CJsonLine& CJsonLine::Add(const char* key, std::int64_t number)
{
    return Member(key, QByteArray::number(static_cast<qlonglong>(number)));
}

CJsonLine& CJsonLine::Add(const char* key, bool value)
{
    return Member(key, value ? "true" : "false");
}

CJsonLine& CJsonLine::Add(const char* key, const QStringList& texts)
{
    QByteArray list = "[";
    for (const QString& text : texts) {
        // Longer than the opening bracket means an item came before; even an empty text adds two
        // quotes.
        if (list.size() > 1)
            list += ',';
        list += Quoted(text);
    }
    return Member(key, list + ']');
}

CJsonLine& CJsonLine::Add(const char* key, const CJsonLine& object)
{
    return Member(key, object.Text());
}

CJsonLine& CJsonLine::AddOrNull(const char* key, const QString& text)
{
    return text.isEmpty() ? Member(key, "null") : Add(key, text);
}

CJsonLine& CJsonLine::AddTime(const char* key, const QDateTime& when)
{
    return AddOrNull(key, when.isValid() ? when.toUTC().toString(Qt::ISODateWithMs) : QString());
}

QByteArray CJsonLine::Quoted(const QString& text)
{
    QByteArray quoted = "\"";
    quoted.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text.at(i).unicode();
        // A surrogate pair is written as its two units, which JSON reads as the one character; a
        // lone surrogate is no character, and strict readers refuse it: the replacement character.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            quoted += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
            unit = text.at(++i).unicode();
        } else if (QChar::isSurrogate(unit)) {
            unit = 0xfffd;
        }
        if (unit == u'"' || unit == u'\\') {
            quoted += '\\';
            quoted += static_cast<char>(unit);
        } else if (unit == u'\n') {
            quoted += "\\n";
        } else if (unit == u'\t') {
            quoted += "\\t";
        } else if (unit == u'\r') {
            quoted += "\\r";
        } else if (unit < 0x20 || unit >= 0x7f) {
            quoted += "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
        } else {
            quoted += static_cast<char>(unit);
        }
    }
    return quoted + '"';
}
