#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Comma-separated text as RFC 4180 has it: CR LF after every line; a field holding a comma, a
// double quote, CR or LF is put in double quotes, a quote inside doubled. Writer and reader live
// together so that what one writes the other reads back field for field.
class CCsvFile {
public:
    // One line: the fields in UTF-8 (no byte order mark), ending in CR LF.
    static QByteArray Line(const QStringList& fields);

    // Every line of `text`. A quoted field may hold line ends; the last line may lack its own; a
    // bare LF ends a line as CR LF does. False (and `rows` left incomplete) when a quote is out of
    // place or never closed.
    static bool Read(QStringView text, QList<QStringList>& rows);

private:
    static bool NeedsQuotes(QStringView field);
};
