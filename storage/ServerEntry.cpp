/*
 * Turns server descriptions into their one-line text and back. Both single-entry parsers cut the
 * text with SplitFields and store the result with Assign; ParseServerEntries decodes a whole file,
 * feeds the lines that are not blank to the checked parser and turns a fault into an exception. In
 * the other direction FieldsOf supplies FormatServerEntry, and IsStorableServerEntry parses the
 * formatted text again to see whether it survives. Assign and FieldsOf must use the same array
 * index for the same member.
 */
#include "storage/ServerEntry.h"

#include "platform/FileException.h"
#include "storage/TextLines.h"
#include "submission/RequestMethod.h"

#include <QStringDecoder>

#include <array>
#include <mutex>

namespace {

constexpr qsizetype kFieldCount = 6;
using Fields = std::array<QString, kFieldCount>;

// Splits the trimmed text at its first five "|"; returns how many separators were found. Fields
// after a missing separator stay empty.
int SplitFields(const QString& text, Fields& fields)
{
    // Trimming the whole text first leaves blanks beside an inner "|" in place: " u |GET|p|c|e| s
    // " gives "u " first and " s" last.
    const QString trimmed = text.trimmed();
    qsizetype start = 0;
    int separators = 0;
    for (; separators < kFieldCount - 1; ++separators) {
        const qsizetype bar = trimmed.indexOf(QLatin1Char('|'), start);
        if (bar < 0)
            break;
        fields[static_cast<size_t>(separators)] = trimmed.mid(start, bar - start);
        start = bar + 1;
    }
    // The rest goes into the next field, whatever it holds: "u|GET|p|c|e|a|b" stops after five
    // separators with "a|b" in field 5, while "a|b" alone puts "b" in field 1.
    fields[static_cast<size_t>(separators)] = trimmed.mid(start);
    return separators;
}

void Assign(const Fields& fields, CRequestMethod* method, CServerDescription& description)
{
    std::scoped_lock guard(description.GetLock());
    description.m_strScriptUrl = fields[0];
    description.m_pMethod = method;
    description.m_strPadVar = fields[2];
    description.m_strCategoryVar = fields[3];
    description.m_strEmailVar = fields[4];
    description.m_strSought = fields[5];
}

Fields FieldsOf(const CServerDescription& description)
{
    std::scoped_lock guard(description.GetLock());
    return { description.m_strScriptUrl, description.m_pMethod ? description.m_pMethod->GetName() : QString(),
        description.m_strPadVar, description.m_strCategoryVar, description.m_strEmailVar, description.m_strSought };
}

[[noreturn]] void ThrowBadLine(const QString& source, qsizetype line, const QString& why)
{
    // Not QString::arg: the file name may itself hold "%1".
    QString text = QStringLiteral("Line %1 of ").arg(line);
    text += source;
    text += QStringLiteral(" is not a valid server description: ");
    text += why;
    throw CFileException(CFileException::genericException, 0, source, text);
}

} // namespace

CServerDescription ParseServerEntry(const QString& text, CRequestMethodSet methods)
{
    Fields fields;
    SplitFields(text, fields);
    CServerDescription description;
    Assign(fields, methods.FindByName(fields[1]), description);
    return description;
}

EServerEntryFault ParseServerEntryChecked(
    const QString& text, const CRequestMethodSet& methods, CServerDescription& description)
{
    Fields fields;
    if (SplitFields(text, fields) < kFieldCount - 1)
        return EServerEntryFault::tooFewFields;
    CRequestMethod* method = methods.FindByName(fields[1]);
    // FindByName falls back to the first method; only an exact name counts here.
    if (method->GetName() != fields[1])
        return EServerEntryFault::unknownMethod;
    Assign(fields, method, description);
    return EServerEntryFault::none;
}

QString FormatServerEntry(const CServerDescription& description)
{
    const Fields fields = FieldsOf(description);
    QString text;
    for (const QString& field : fields) {
        // Compares addresses, not texts: a later field with the same text as the first still gets
        // its separator, and six empty fields give "|||||".
        if (&field != &fields.front())
            text += QLatin1Char('|');
        text += field;
    }
    return text;
}

bool IsStorableServerEntry(const CServerDescription& description)
{
    const Fields fields = FieldsOf(description);
    if (fields[1].isEmpty())
        return false;
    const QString text = FormatServerEntry(description);
    // Line ends need their own test, because one inside a field would survive the parse below and
    // only break the entry apart when the file is read.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    Fields parsed;
    // A misplaced "|" shifts the fields: URL "a|b" comes back as "a" with method "b". A blank at
    // either end is lost to the trimming. Either way the comparison fails.
    return SplitFields(text, parsed) == kFieldCount - 1 && parsed == fields;
}

std::vector<CServerDescription> ParseServerEntries(
    const QByteArray& text, const CRequestMethodSet& methods, const QString& source)
{
    std::vector<CServerDescription> descriptions;
    const QList<QByteArray> lines = SplitTextLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype lineNumber = i + 1;
        // One decoder per line, so that a bad byte is pinned to its line; a BOM at the start of the
        // file (some editors write one) is dropped by the decoder.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString line = decoder(lines.at(i));
        if (decoder.hasError())
            ThrowBadLine(source, lineNumber, QStringLiteral("it is not UTF-8 text."));
        // Skipped only after counting, so reported numbers match the lines of the file.
        // EntryLineNumbers in ServersUpdate.cpp applies the same rule and must change with it.
        if (line.trimmed().isEmpty())
            continue;
        CServerDescription description;
        switch (ParseServerEntryChecked(line, methods, description)) {
        case EServerEntryFault::none:
            break;
        // ThrowBadLine does not return, so this case cannot fall into the next.
        case EServerEntryFault::tooFewFields:
            ThrowBadLine(source, lineNumber, QStringLiteral("it has fewer than six fields separated by \"|\"."));
        case EServerEntryFault::unknownMethod:
            ThrowBadLine(source, lineNumber, QStringLiteral("its request method is neither \"GET\" nor \"POST\"."));
        }
        descriptions.push_back(description);
    }
    return descriptions;
}
