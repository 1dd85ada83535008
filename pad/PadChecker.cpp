/*
 * Checks a PAD file against the rules of the format and the data of a submission, and returns the
 * findings with errors first. Check stops with a single error when the file could not be read or
 * has another root element; otherwise it passes one CFindings through the Check functions in turn.
 * CheckMasks has to run last, because it looks up what the others reported and then marks that
 * finding instead of adding its own. Findings marked strictError stay warnings here; Arrange
 * raises them when it is called with strict. The address tests at the end are also of use to
 * callers before a download.
 */
#include "pad/PadChecker.h"

#include "pad/PadMasks.h"
#include "pad/StandardCategories.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

constexpr qsizetype kKeywordsLimit = 250;
const QString kEnglish = QStringLiteral("English");

// The text after the last slash: "Program_Descriptions/English/Char_Desc_45" gives "Char_Desc_45".
// A path without a slash comes back whole.
QString LeafName(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

// Collects the findings of one Check in the order they are made. References and pointers it hands
// out point into the vector, so they hold only until the next finding is added.
class CFindings {
public:
    void Error(const QString& field, const QString& sentence, const QString& rule)
    {
        m_list.push_back({ CPadFinding::error, field, sentence, rule });
    }
    CPadFinding& Warning(const QString& field, const QString& sentence, const QString& rule)
    {
        m_list.push_back({ CPadFinding::warning, field, sentence, rule });
        // Returned so that the caller can set strictError on the finding just added, as CheckMasks
        // does.
        return m_list.back();
    }
    // The finding already given for `field`, if any.
    CPadFinding* Of(const QString& field)
    {
        // Gives the oldest finding of the field. A category that is both non-standard and
        // different from the submitted one has two, and CheckMasks then marks the first.
        const auto found
            = std::find_if(m_list.begin(), m_list.end(), [&](const CPadFinding& f) { return f.field == field; });
        return found == m_list.end() ? nullptr : &*found;
    }
    std::vector<CPadFinding> Take()
    {
        // With strict false this only sorts; severities change later, when CPadCheck::Finish
        // arranges the list with its own setting.
        CPadChecker::Arrange(m_list, false);
        // The move is needed to avoid a copy, since a member is not moved on return by itself. The
        // list is spent afterwards, so Take is called once, at the end.
        return std::move(m_list);
    }

private:
    std::vector<CPadFinding> m_list;
};

void CheckRequired(const CPadFile& pad, CFindings& findings)
{
    for (const char* path : { PadPath::CompanyName, PadPath::ProgramName, PadPath::ProgramVersion, PadPath::ProgramType,
             PadPath::CategoryClass, PadPath::EnglishDesc45, PadPath::PrimaryDownloadUrl,
             PadPath::ApplicationXmlFileUrl }) {
        const QString field = QString::fromLatin1(path);
        // A missing field and an empty one are treated alike. The later checks skip empty values,
        // so a required field left blank gets this error alone.
        if (pad.GetValue(field).isEmpty())
            findings.Error(field, LeafName(field) + QStringLiteral(" is missing or empty."),
                QStringLiteral("required:") + LeafName(field));
    }
}

void CheckEmails(const CPadFile& pad, CFindings& findings)
{
    bool any = false;
    for (const char* path : { PadPath::AuthorEmail, PadPath::ContactEmail }) {
        const QString field = QString::fromLatin1(path);
        const QString address = pad.GetValue(field);
        if (address.isEmpty())
            continue;
        // Set before the shape is tested: a badly formed address still counts as given and brings
        // just its warning. The error below needs both fields to be empty, and is filed under
        // Author_Email.
        any = true;
        if (!CPadChecker::IsEmailShaped(address))
            findings.Warning(field,
                QStringLiteral("%1 \"%2\" does not look like an e-mail address.").arg(LeafName(field), address),
                QStringLiteral("email:") + LeafName(field));
    }
    if (!any)
        findings.Error(QString::fromLatin1(PadPath::AuthorEmail),
            QStringLiteral("Neither Author_Email nor Contact_Email is given."), QStringLiteral("required:email"));
}

void CheckAddresses(const CPadFile& pad, const QString& submittedPadUrl, CFindings& findings)
{
    for (const char* path : { PadPath::PrimaryDownloadUrl, PadPath::ApplicationXmlFileUrl }) {
        const QString field = QString::fromLatin1(path);
        const QString address = pad.GetValue(field);
        if (!address.isEmpty() && !CPadChecker::IsWebAddress(address))
            findings.Error(field,
                QStringLiteral("%1 \"%2\" is not an http or https address.").arg(LeafName(field), address),
                QStringLiteral("address:") + LeafName(field));
    }

    const QString field = QString::fromLatin1(PadPath::ApplicationXmlFileUrl);
    const QString own = pad.GetValue(field);
    // Compared only when the PAD's own address is a web address: an empty one is reported by
    // CheckRequired and another kind by the loop above, so neither gets a second error. An empty
    // submitted URL, as for a local copy, skips the comparison.
    if (!submittedPadUrl.trimmed().isEmpty() && CPadChecker::IsWebAddress(own)
        && !CPadChecker::IsSameAddress(own, submittedPadUrl))
        findings.Error(field,
            QStringLiteral("Application_XML_File_URL is \"%1\", not the submitted PAD URL \"%2\": "
                           "the sites would fetch that file instead.")
                .arg(own, submittedPadUrl.trimmed()),
            QStringLiteral("address:pad-url-differs"));
}

// Char_Desc_NN may hold NN characters, in every language block; only the English ones are sure
// to be read, so an overlong one elsewhere is a warning.
void CheckDescriptions(const CPadFile& pad, CFindings& findings)
{
    // Group 1 is the language, group 2 the limit taken from the field's name. At most six digits
    // without a leading zero keep the number well within range, and names such as Char_Desc_045
    // are passed over.
    static const QRegularExpression descriptionField(
        QStringLiteral(R"(\AProgram_Descriptions/([^/]+)/(?:Char_Desc_([1-9][0-9]{0,5})|Keywords)\z)"));
    for (const QString& path : pad.GetPaths()) {
        const QRegularExpressionMatch match = descriptionField.match(path);
        if (!match.hasMatch())
            continue;
        const QString language = match.captured(1);
        const bool english = language == kEnglish;
        // The Keywords branch of the pattern has no group 2, so its absence tells the two kinds of
        // field apart.
        const bool keywords = !match.hasCaptured(2);
        // Char_Desc_45 gets the limit 45: a text of 45 characters passes and one of 46 is
        // reported. Keywords takes the fixed 250.
        const qsizetype limit = keywords ? kKeywordsLimit : match.captured(2).toLongLong();
        const qsizetype length = CPadChecker::CountCharacters(pad.GetValue(path));
        if (length <= limit)
            continue;
        const QString name = english ? LeafName(path) : QStringLiteral("%1 (%2)").arg(LeafName(path), language);
        // Outside English the rule holds the whole path, so the same field in two languages gives
        // two different rules: "length:Char_Desc_45" for English,
        // "length:Program_Descriptions/German/Char_Desc_45" for German.
        const QString rule = QStringLiteral("length:") + (english ? LeafName(path) : path);
        if (keywords)
            findings.Warning(path,
                QStringLiteral("%1 has %2 characters; sites often cut or refuse more than %3.")
                    .arg(name)
                    .arg(length)
                    .arg(limit),
                rule);
        else if (english)
            findings.Error(path,
                QStringLiteral("%1 has %2 characters; at most %3 are allowed.").arg(name).arg(length).arg(limit), rule);
        else
            findings.Warning(path,
                QStringLiteral("%1 has %2 characters; at most %3 are allowed.").arg(name).arg(length).arg(limit), rule);
    }
}

void CheckCategory(const CPadFile& pad, const QString& submittedCategory, CFindings& findings)
{
    const QString field = QString::fromLatin1(PadPath::CategoryClass);
    const QString category = pad.GetValue(field);
    if (category.isEmpty())
        return;
    if (!CStandardCategories::IsStandard(category)) {
        // Looks for a standard class that differs only in upper and lower case, so the warning can
        // name the right spelling; empty when there is none.
        const QString spelling = CStandardCategories::FindIgnoringCase(category);
        findings.Warning(field,
            spelling.isEmpty() ? QStringLiteral("Program_Category_Class \"%1\" is not one of the standard "
                                                "category classes.")
                                     .arg(category)
                               : QStringLiteral("Program_Category_Class \"%1\" is not one of the standard "
                                                "category classes; the standard spelling is \"%2\".")
                                     .arg(category, spelling),
            QStringLiteral("category:not-standard"));
    }
    const QString submitted = submittedCategory.trimmed();
    // Compared exactly, case included, and apart from the test above, so one category can bring
    // both warnings.
    if (!submitted.isEmpty() && submitted != category)
        findings.Warning(field,
            QStringLiteral("The category chosen for submission, \"%1\", differs from the PAD's "
                           "Program_Category_Class \"%2\".")
                .arg(submitted, category),
            QStringLiteral("category:differs"));
}

void CheckReleaseDate(const CPadFile& pad, QDate today, CFindings& findings)
{
    const QString year = pad.GetValue(PadPath::ReleaseYear);
    const QString month = pad.GetValue(PadPath::ReleaseMonth);
    const QString day = pad.GetValue(PadPath::ReleaseDay);
    // A PAD without any release date is accepted; once one part is given, all three must form a
    // date.
    if (year.isEmpty() && month.isEmpty() && day.isEmpty())
        return;

    // The digit patterns are needed besides toInt, which would also take a sign or blanks around
    // the number.
    static const QRegularExpression fourDigits(QStringLiteral(R"(\A[0-9]{4}\z)"));
    static const QRegularExpression twoDigits(QStringLiteral(R"(\A[0-9]{1,2}\z)"));
    // Built before the parts are checked, which does no harm: toInt gives 0 for text that is no
    // number, and a date with month or day 0 is merely invalid.
    const QDate date(year.toInt(), month.toInt(), day.toInt());
    // The first part that fails carries the finding, in the order year, month, day. 2023-13-01 is
    // filed under the month; 2023-02-30 has a good year and month, so it falls to the day.
    const char* wrong = nullptr;
    if (!fourDigits.match(year).hasMatch())
        wrong = PadPath::ReleaseYear;
    else if (!twoDigits.match(month).hasMatch() || month.toInt() < 1 || month.toInt() > 12)
        wrong = PadPath::ReleaseMonth;
    else if (!twoDigits.match(day).hasMatch() || !date.isValid())
        wrong = PadPath::ReleaseDay;
    if (wrong) {
        findings.Warning(QString::fromLatin1(wrong),
            QStringLiteral("The release date (year \"%1\", month \"%2\", day \"%3\") is not a valid date.")
                .arg(year, month, day),
            QStringLiteral("date:invalid"));
        return;
    }
    // A release dated today passes. An invalid `today` switches the comparison off.
    if (today.isValid() && date > today)
        findings.Warning(QString::fromLatin1(PadPath::ReleaseYear),
            QStringLiteral("The release date %1 lies in the future.").arg(date.toString(Qt::ISODate)),
            QStringLiteral("date:future"));
}

// A value as a sentence quotes it: at most 80 characters.
QString Quoted(const QString& value)
{
    constexpr qsizetype kShown = 80;
    return value.size() <= kShown ? value : value.left(kShown) + QStringLiteral("...");
}

// The file endings an address mask ends with ("\\.(exe|zip)\\Z"), as ".exe, .zip"; empty for
// another mask.
QString Endings(const CPadMasks::Mask& mask)
{
    // Matches the source text of the mask's pattern, not an address. The optional second bracket
    // allows for a group that encloses the endings. Only lower-case letters and bars are accepted
    // between the brackets, so a mask with other endings yields an empty text and no hint.
    static const QRegularExpression endings(QStringLiteral(R"(\\\.\(([a-z|]+)\)\)?\\Z\z)"));
    const QRegularExpressionMatch match = endings.match(mask.expression.pattern());
    return match.hasMatch() ? u'.' + match.captured(1).split(u'|').join(QStringLiteral(", .")) : QString();
}

// Every field the file holds, against the format's mask. A field an earlier check already reports
// keeps that finding alone; breaking the mask too makes it one --strict turns into an error.
void CheckMasks(const CPadFile& pad, CFindings& findings)
{
    for (const CPadMasks::Mask& mask : CPadMasks::All()) {
        const QString value = pad.GetValue(mask.path);
        // An empty value is no breach of a mask; whether the field may be empty is for
        // CheckRequired to say.
        if (value.isEmpty() || CPadMasks::Allows(mask, value))
            continue;
        if (CPadFinding* earlier = findings.Of(mask.path)) {
            // A mark that is already set is kept. A mask with `registry` set does not add one, so
            // breaking it alone leaves the finding a warning under --strict.
            earlier->strictError = earlier->strictError || !mask.registry;
            continue;
        }
        const QString allowed = mask.allowed.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(mask.allowed);
        // All three texts go in with one arg call: the quoted value may hold percent signs of its
        // own, as encoded addresses do, and chained calls could take them for places to fill.
        QString sentence = QStringLiteral("%1 \"%2\" does not have the form the PAD format gives it%3; sites that "
                                          "validate against the format refuse the file.")
                               .arg(LeafName(mask.path), Quoted(value), allowed);
        // The hint about endings is for download fields; other masks may list endings too, but the
        // packages it names would make no sense there.
        if (const QString endings = Endings(mask); !endings.isEmpty() && mask.path.contains(u"Download"))
            sentence += QStringLiteral(" The format allows only addresses that end in %1, in lower case: "
                                       "a .deb, .rpm or .AppImage package, or an address with a query after the "
                                       "name, does not pass.")
                            .arg(endings);
        // Starts as a warning, and the reference that Warning returns is marked so that Arrange
        // can raise it.
        findings.Warning(mask.path, sentence, QStringLiteral("mask:") + mask.name).strictError = !mask.registry;
    }
}

} // namespace

std::vector<CPadFinding> CPadChecker::Check(
    const QByteArray& bytes, const QString& submittedPadUrl, const QString& submittedCategory, QDate today)
{
    CPadFile pad;
    pad.Read(bytes);
    // A failed read needs no test here, since the other overload begins with the error kept in
    // `pad`.
    return Check(pad, submittedPadUrl, submittedCategory, today);
}

std::vector<CPadFinding> CPadChecker::Check(
    const CPadFile& pad, const QString& submittedPadUrl, const QString& submittedCategory, QDate today)
{
    CFindings findings;
    if (pad.HasError()) {
        QString where;
        // The position is given as far as it is known: line and column, the line alone, or nothing
        // when the line is not above 0.
        if (pad.GetErrorLine() > 0)
            where = pad.GetErrorColumn() > 0
                ? QStringLiteral(" at line %1, column %2").arg(pad.GetErrorLine()).arg(pad.GetErrorColumn())
                : QStringLiteral(" at line %1").arg(pad.GetErrorLine());
        // A refused file may be well-formed; it breaks a limit of the reader (CPadFile).
        findings.Error(QString(),
            (pad.IsRefused() ? QStringLiteral("The PAD file is not read")
                             : QStringLiteral("The PAD file is not well-formed XML"))
                + where + QStringLiteral(": ") + pad.GetErrorText(),
            pad.IsRefused() ? QStringLiteral("xml:refused") : QStringLiteral("xml:malformed"));
        return findings.Take();
    }
    // Anything else (most often an HTML error page) would only repeat "missing" for every field.
    if (pad.GetRootName() != QLatin1String("XML_DIZ_INFO")) {
        findings.Error(QString(),
            QStringLiteral("The root element is <%1>, not <XML_DIZ_INFO>: this is not a PAD file.")
                .arg(pad.GetRootName()),
            QStringLiteral("xml:not-pad"));
        return findings.Take();
    }

    // The order of these calls is also the order of the findings within errors and within
    // warnings, as the sorting is stable.
    CheckRequired(pad, findings);
    CheckEmails(pad, findings);
    CheckAddresses(pad, submittedPadUrl, findings);
    CheckDescriptions(pad, findings);
    CheckCategory(pad, submittedCategory, findings);
    CheckReleaseDate(pad, today, findings);
    CheckMasks(pad, findings);
    return findings.Take();
}

void CPadChecker::Arrange(std::vector<CPadFinding>& findings, bool strict)
{
    // Severities are raised before the partition; the other way round, a raised finding would stay
    // among the warnings. Nothing is ever lowered, so arranging a list twice is harmless, as
    // happens when CPadCheck does it again after the links.
    for (CPadFinding& finding : findings) {
        if (strict && finding.strictError)
            finding.severity = CPadFinding::error;
    }
    std::stable_partition(
        findings.begin(), findings.end(), [](const CPadFinding& f) { return f.severity == CPadFinding::error; });
}

bool CPadChecker::HasErrors(const std::vector<CPadFinding>& findings)
{
    // Goes by the severity as it stands, so a strictError finding counts only after Arrange has
    // run with strict.
    return std::any_of(
        findings.begin(), findings.end(), [](const CPadFinding& f) { return f.severity == CPadFinding::error; });
}

bool CPadChecker::IsSameAddress(const QString& a, const QString& b)
{
    const QUrl first(a.trimmed(), QUrl::StrictMode);
    const QUrl second(b.trimmed(), QUrl::StrictMode);
    // Text that does not parse as a URL can still be equal, so it is compared as written, apart
    // from blanks at the ends.
    if (!first.isValid() || !second.isValid())
        return a.trimmed() == b.trimmed();

    // Lets a port that is written out equal one left out: https with :443 is the same as https
    // without a port. Other schemes have no default here, and -1 is what a missing port then
    // yields on both sides.
    const auto defaultPort = [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        return scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    };
    // Scheme and host ignore case, while user, path and query must match exactly in their encoded
    // form. hasQuery tells an address ending in a bare "?" from one without a query, whose query
    // texts are both empty. A fragment after "#" is not compared.
    return first.scheme().compare(second.scheme(), Qt::CaseInsensitive) == 0
        && first.host().compare(second.host(), Qt::CaseInsensitive) == 0
        && first.port(defaultPort(first)) == second.port(defaultPort(second))
        && first.userInfo(QUrl::FullyEncoded) == second.userInfo(QUrl::FullyEncoded)
        && first.path(QUrl::FullyEncoded) == second.path(QUrl::FullyEncoded) && first.hasQuery() == second.hasQuery()
        && first.query(QUrl::FullyEncoded) == second.query(QUrl::FullyEncoded);
}

bool CPadChecker::IsWebAddress(const QString& text)
{
    // Strict parsing refuses malformed text instead of repairing it; only blanks at the ends are
    // forgiven. The scheme test alone would let an address without a host through, hence the last
    // condition.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool CPadChecker::IsEmailShaped(const QString& text)
{
    // One @ with text before it, and after it at least two parts joined by single dots:
    // "name@host" fails for want of a dot, and so do two dots in a row or a dot at the end. It
    // tests the shape only, not whether the address exists.
    static const QRegularExpression shape(
        QStringLiteral(R"(\A[^@\s<>(),;:"\[\]]+@[^@\s<>(),;:"\[\].]+(?:\.[^@\s<>(),;:"\[\].]+)+\z)"));
    return shape.match(text.trimmed()).hasMatch();
}

qsizetype CPadChecker::CountCharacters(const QString& text)
{
    // QString holds UTF-16, where a character such as an emoji takes two units: "a" followed by
    // one emoji has size 3 and counts as 2. A surrogate without its partner counts as one
    // character.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A low surrogate after a high one is the second half of one character.
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}
