#pragma once

#include "data/ServerDescription.h"
#include "submission/RequestMethodSet.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The text form of one server description, as the built-in list and servers.dat hold it: six fields
// separated by "|", in the record's order: script URL, request method name ("GET" or "POST"), PAD
// variable, category variable, e-mail variable, sought substring. The whole text is trimmed; the
// fields are not. The sought substring is everything after the fifth "|", so it may hold "|".

enum class EServerEntryFault {
    none,
    tooFewFields, // fewer than five separators
    unknownMethod, // the method name matches no method of the set exactly
};

// Lenient, for texts known to be good (the built-in list): missing fields are left empty and a
// method name the set does not know gives the set's first method (FindByName).
CServerDescription ParseServerEntry(const QString& text, CRequestMethodSet methods);

// The same rules, but a text with fewer than five separators or an unknown method is refused:
// `description` is then left as it was.
EServerEntryFault ParseServerEntryChecked(
    const QString& text, const CRequestMethodSet& methods, CServerDescription& description);

// The entry text of a description: its six fields joined by "|". A description without a method
// gets an empty method name, which no parse accepts.
QString FormatServerEntry(const CServerDescription& description);

// Whether FormatServerEntry gives one line that parses back to the same six fields: a method,
// "|" only in the sought substring, no CR or LF anywhere and no blank at either end of the text.
bool IsStorableServerEntry(const CServerDescription& description);

// A whole servers.dat-form text: UTF-8, one entry text per line (SplitTextLines), blank lines
// skipped. Either every line parses, or nothing is returned and CFileException (cause generic,
// `source` as its file name) names `source` and the 1-based number of the first bad line.
std::vector<CServerDescription> ParseServerEntries(
    const QByteArray& text, const CRequestMethodSet& methods, const QString& source);
