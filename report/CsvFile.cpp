#include "report/CsvFile.h"

#include <utility>

namespace {

constexpr QChar kSeparator = u',';
constexpr QChar kQuote = u'"';
constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';

} // namespace

bool CCsvFile::NeedsQuotes(QStringView field)
{
    for (QChar c : field) {
        if (c == kSeparator || c == kQuote || c == kCr || c == kLf)
            return true;
    }
    return false;
}

QByteArray CCsvFile::Line(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += kSeparator;
        const QString& field = fields[i];
        if (!NeedsQuotes(field)) {
            line += field;
            continue;
        }
        line += kQuote;
        for (QChar c : field) {
            if (c == kQuote)
                line += kQuote;
            line += c;
        }
        line += kQuote;
    }
    line += QStringLiteral("\r\n");
    return line.toUtf8();
}

bool CCsvFile::Read(QStringView text, QList<QStringList>& rows)
{
    QStringList row;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // At the start of a field.
        if (text[i] == kQuote) {
            ++i;
            for (;;) {
                if (i == n)
                    return false; // never closed
                if (text[i] == kQuote) {
                    if (i + 1 < n && text[i + 1] == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != kSeparator && text[i] != kCr && text[i] != kLf) {
                if (text[i] == kQuote)
                    return false; // a quote inside a field that does not start with one
                field += text[i++];
            }
        }
        row.append(std::exchange(field, QString()));

        // After a field: a separator, a line end or the end of the text.
        if (i == n)
            break;
        if (text[i] == kSeparator) {
            ++i;
            if (i == n)
                row.append(QString()); // a trailing comma ends with an empty field
            continue;
        }
        if (text[i] == kCr && i + 1 < n && text[i + 1] == kLf)
            i += 2;
        else if (text[i] == kLf)
            ++i;
        else
            return false; // text after a closing quote, or a lone CR
        rows.append(std::exchange(row, QStringList()));
    }
    if (!row.isEmpty())
        rows.append(row);
    return true;
}
