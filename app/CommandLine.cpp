/*
 * Turns the program's arguments into options, a usage error or the help text, driven by one
 * constant table. The constructor feeds the rows to the parser and keeps the option objects at the
 * index of their enumerator, where IsSet and Value find them. Parse lets the parser read the
 * arguments, walks them again by the same table for stricter errors, then checks values and
 * combinations; the first error found stays in m_error. The getters read the parser's result, so
 * they are of use only after Parse.
 */
#include "app/CommandLine.h"

#include "resources/Version.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <iterator>

namespace {

// One option as the parser, the help and the usage errors see it. The names carry no dashes: RowOf
// and the messages add them.
struct OptionRow {
    CCommandLine::Option option;
    const char* shortName; // nullptr when there is none
    const char* longName;
    // Also decides the parsing: with a name here the option must have a value. check-pad has none
    // although an address may follow it, so the parser sees that address as a positional argument.
    const char* valueName; // nullptr for a switch
    const char* missingValue; // what "--name needs" when the value is missing
    const char* description;
    // A number option: the setting whose range it takes; %1 and %2 in the texts are its bounds.
    std::int32_t CAppSettings::*range = nullptr;
};

// A row's position is its Option value, so a new row goes at the same place here as its enumerator
// in Option. Being constexpr lets the static_assert below read the table.
constexpr OptionRow kOptions[] = {
    { CCommandLine::Headless, nullptr, "headless", nullptr, nullptr,
        "run one pass without a window: status rows and messages go to standard output, \"Next submission?\" is "
        "answered from standard input (y or yes). Exit status 0 when the pass finished, 1 when it was refused, 2 on a "
        "usage error, 3 when it finished with fewer sites accepted than --min-accepted asks, 4 when it finished but "
        "its files were not all saved, 130 when interrupted by Ctrl-C, 143 by SIGTERM or SIGHUP" },
    { CCommandLine::DataDir, nullptr, "data-dir", "DIR", "a folder",
        "keep settings.ini, categories.dat and servers.dat in DIR (also QUELLIX_DATA_DIR)" },
    { CCommandLine::UpdateServers, nullptr, "update-servers", "SOURCE", "a file or an http(s) address",
        "merge the server list at SOURCE (a file or an http(s) address) into the servers database" },
    { CCommandLine::SiteTimeout, nullptr, "site-timeout", "SECONDS", "a number of seconds from %1 to %2",
        "stop a site that takes longer than SECONDS (0: no limit) and go on with the next, for this run only; "
        "with --headless 120 unless given",
        &CAppSettings::siteTimeout },
    { CCommandLine::Parallel, nullptr, "parallel", "N", "a number of sites from %1 to %2",
        "send to up to N sites at once (%1 to %2), for this run only, in place of the setting \"Sites at once\"; a "
        "host still gets one request at a time",
        &CAppSettings::parallelSites },
    { CCommandLine::RetryFailed, nullptr, "retry-failed", nullptr, nullptr,
        "with --headless: a pass over the sites of the last pass (finished, stopped or cut short) that were not "
        "accepted, the ones it never reached included" },
    { CCommandLine::NoPadCheck, nullptr, "no-pad-check", nullptr, nullptr,
        "with --headless: no PAD check before the pass" },
    { CCommandLine::Resend, nullptr, "resend", nullptr, nullptr,
        "send also to the sites that already accepted this PAD URL and program version, for this run only, "
        "whatever the setting \"Skip sites that already accepted this version\" says (sites set aside are still "
        "passed over)" },
    { CCommandLine::PadUrl, nullptr, "pad-url", "URL", "a PAD URL",
        "with --headless or --check-pad: the PAD URL to send or check, in place of the setting (also "
        "QUELLIX_PAD_URL)" },
    { CCommandLine::Email, nullptr, "email", "ADDRESS", "an e-mail address",
        "with --headless: the e-mail address to send, in place of the setting (also QUELLIX_EMAIL)" },
    { CCommandLine::Category, nullptr, "category", "NAME", "a category name",
        "with --headless or --check-pad: the category to send, by name, in place of the chosen one; it need not be "
        "in the categories database (also QUELLIX_CATEGORY)" },
    { CCommandLine::MinAccepted, nullptr, "min-accepted", "N", "a number of sites",
        "with --headless: a pass that finishes with fewer than N sites accepted (sites skipped because they "
        "already accepted this version count as accepted) exits with status 3" },
    { CCommandLine::JUnit, nullptr, "junit", "FILE", "a file",
        "with --headless: write a JUnit XML file of the pass, one test case per site (a headless pass also appends a "
        "Markdown summary to the file GITHUB_STEP_SUMMARY names)" },
    { CCommandLine::Quiet, nullptr, "quiet", nullptr, nullptr,
        "with --headless: print only the messages and the summary, no status rows (on a terminal the outcome words are "
        "coloured unless NO_COLOR is set or TERM=dumb)" },
    { CCommandLine::Json, nullptr, "json", nullptr, nullptr,
        "with --headless, --check-pad, --update-servers or --site-health: print JSON Lines on standard output, one "
        "object per event with \"event\" first (doc/quellix-events.schema.json); text for people goes to standard "
        "error. A pass prints pad-finding, pass-started, site-started, site-ended, site-skipped and message, and last "
        "pass-ended (how it ended, the exit status, the totals, the paths of report.html and history.html); "
        "--check-pad prints pad-finding and pad-verdict, --update-servers servers-update, --site-health site-health" },
    { CCommandLine::Strict, nullptr, "strict", nullptr, nullptr,
        "with --headless or --check-pad: a field that breaks the PAD format's rule, or a link that answers wrongly, is "
        "an error, as sites that validate PAD files take it (also the setting \"Treat the format's rules as "
        "errors\")" },
    { CCommandLine::Offline, nullptr, "offline", nullptr, nullptr,
        "with --headless or --check-pad: the PAD check opens none of the links in the PAD file" },
    { CCommandLine::CheckPad, nullptr, "check-pad", nullptr, nullptr,
        "check the PAD file at URL (the one after it; without one, the setting's PAD URL) and print what is wrong "
        "with it; exit status 0 with no error, 1 with errors or when it cannot be fetched" },
    { CCommandLine::SiteHealth, nullptr, "site-health", nullptr, nullptr,
        "print every site of the servers database with its health and last result from the history of passes "
        "(URL, a tab, the health, a tab, the last result); writes nothing" },
    { CCommandLine::NoSandbox, nullptr, "no-sandbox", nullptr, nullptr,
        "run the browser without its sandbox, which cannot work for root: needed to run as root (also "
        "QTWEBENGINE_DISABLE_SANDBOX=1)" },
    { CCommandLine::Help, "h", "help", nullptr, nullptr, "show this help" },
    { CCommandLine::Version, nullptr, "version", nullptr, nullptr, "show the version" },
};

// Compares each row's option with its index: Parallel, enumerator 4, found in row 3 stops the
// build. The size test after the loop catches rows missing at the end, which the loop cannot
// notice.
constexpr bool InOptionOrder()
{
    for (size_t i = 0; i < std::size(kOptions); ++i) {
        if (kOptions[i].option != static_cast<CCommandLine::Option>(i))
            return false;
    }
    return std::size(kOptions) == CCommandLine::OptionCount;
}
static_assert(InOptionOrder(), "one row per Option, in its order");

// The parser's own usage line names the program by its path; this one replaces it.
const char kSynopsis[]
    = "Usage: quellix [options]\n"
      "       quellix --headless [--site-timeout SECONDS] [--parallel N] [--retry-failed] [--no-pad-check]\n"
      "               [--resend] [--pad-url URL] [--email ADDRESS] [--category NAME] [--min-accepted N]\n"
      "               [--junit FILE] [--quiet] [--json] [--strict] [--offline] [options]\n"
      "       quellix --update-servers SOURCE [--json] [options]\n"
      "       quellix --check-pad [URL] [--pad-url URL] [--category NAME] [--strict] [--offline] [--json] [options]\n"
      "       quellix --site-health [--json] [options]\n"
      "\n";

// The parser puts this after its usage line, and so after kSynopsis once HelpText has swapped the
// two.
const char kDescription[] = "Sends your PAD file's URL to every site of the servers database in turn.";

// A text of `row` with its range's bounds filled in.
QString RowText(const OptionRow& row, const char* text)
{
    const QString result = QString::fromLatin1(text);
    // Only a text with a marker is filled, since arg() warns when it finds none to replace: the
    // description of site-timeout belongs to a row with a range but has no %1.
    if (!row.range || !result.contains(QLatin1String("%1")))
        return result;
    const CAppSettings::Bounds bounds = CAppSettings::Range(row.range);
    // Each arg() replaces the lowest numbered marker left, so the minimum must go first. With
    // bounds of, say, 1 and 8, "from %1 to %2" becomes "from 1 to 8".
    return result.arg(bounds.minimum).arg(bounds.maximum);
}

// Plain indexing works because the static_assert holds the table to the order of Option.
// OptionCount has no row and must not be passed.
const OptionRow& RowOf(CCommandLine::Option option)
{
    return kOptions[option];
}

// The row that `argument` names: `-x` for a short name, `--name` for a long one, and `--name=value`
// for an option that takes a value.
const OptionRow* RowOf(const QString& argument)
{
    for (const OptionRow& row : kOptions) {
        const QString longForm = QLatin1String("--") + QLatin1String(row.longName);
        // The whole argument must match, so no abbreviation is taken, and a switch written as
        // --json=1 names no row.
        if (argument == longForm || (row.shortName && argument == QLatin1Char('-') + QLatin1String(row.shortName)))
            return &row;
        // The '=' is part of the prefix, so --parallel=4 matches while --parallels=4 does not.
        if (row.valueName && argument.startsWith(longForm + QLatin1Char('=')))
            return &row;
    }
    return nullptr;
}

// The usage error of the first argument the program does not take, worded for the user; empty
// when there is none. QCommandLineParser takes a few forms the program refuses (positional
// arguments, a lone "--", "--h") and words its errors differently, so the arguments are walked
// here by the same table.
QString FindUsageError(const QStringList& arguments)
{
    // Kept by option, not by spelling, so that -h and --help count as the same one.
    QList<CCommandLine::Option> seen;
    // Starts at 1 because the program comes first. The steps below move i past a value they take,
    // so that a value is not looked up as an option.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const OptionRow* row = RowOf(argument);
        if (!row)
            return QStringLiteral("unknown argument: %1").arg(argument);
        // Which of two values would count is anybody's guess: neither does.
        if (seen.contains(row->option))
            return QStringLiteral("--%1 is given more than once").arg(QLatin1String(row->longName));
        seen.append(row->option);
        // The one option whose value may be left out: an argument after it that is no option.
        if (row->option == CCommandLine::CheckPad) {
            // The address is only stepped over here; the parser keeps it for CheckPadUrl. A second
            // one after it names no row and ends as an unknown argument, so at most one gets
            // through.
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1Char('-')))
                ++i;
            continue;
        }
        if (!row->valueName)
            continue;
        // The first '=' ends the name, so a value may contain more of them: --category=a=b gives
        // "a=b".
        const qsizetype assign = argument.indexOf(QLatin1Char('='));
        QString value;
        if (assign >= 0)
            value = argument.mid(assign + 1);
        else if (++i < arguments.size())
            value = arguments.at(i);
        // One message covers a missing value, an empty one and a following option taken for the
        // value. In "--email --json" the value would be "--json", so --email is reported. A single
        // leading dash passes here.
        if (value.isEmpty() || value.startsWith(QLatin1String("--")))
            return QStringLiteral("--%1 needs ").arg(QLatin1String(row->longName)) + RowText(*row, row->missingValue);
    }
    return QString();
}

} // namespace

// m_options must get every row, in table order, because IsSet and Value use the Option as an index
// into it.
CCommandLine::CCommandLine()
{
    m_parser.setApplicationDescription(QString::fromLatin1(kDescription));
    for (const OptionRow& row : kOptions) {
        QStringList names;
        if (row.shortName)
            names << QString::fromLatin1(row.shortName);
        names << QString::fromLatin1(row.longName);
        QCommandLineOption option(names, RowText(row, row.description));
        // The value name is what makes the parser expect a value; without one the option is a
        // switch.
        if (row.valueName)
            option.setValueName(QString::fromLatin1(row.valueName));
        m_parser.addOption(option);
        m_options.append(option);
    }
}

// Reports one error, the first found. The later checks run only while m_error is empty, so their
// order decides which message the user gets.
bool CCommandLine::Parse(const QStringList& arguments)
{
    // parse() hands a failure back in its result, whereas process() would print it and exit.
    const bool parsed = m_parser.parse(arguments);
    // The walk's wording wins; the parser's own text is the fallback for an error the walk lets
    // through. The assignment also clears the error of an earlier call.
    m_error = FindUsageError(arguments);
    if (m_error.isEmpty() && !parsed)
        m_error = m_parser.errorText();
    if (m_error.isEmpty() && IsSet(DataDir)) {
        const QFileInfo folder(Value(DataDir));
        // A folder that does not exist yet passes; only a path that exists and is no folder is
        // refused.
        if (folder.exists() && !folder.isDir())
            m_error = QStringLiteral("--data-dir needs a folder: \"%1\" is a file").arg(Value(DataDir));
    }
    for (const Option option : { SiteTimeout, Parallel }) {
        const OptionRow& row = RowOf(option);
        // Tests whether there is a value, not whether it is zero: a 0 inside the range is
        // accepted.
        if (m_error.isEmpty() && IsSet(option) && !RangedValue(option, row.range))
            m_error = QStringLiteral("--%1 needs ").arg(QLatin1String(row.longName)) + RowText(row, row.missingValue);
    }
    // Most checks from here on are about combinations: an option that needs a mode which was not
    // asked for is an error instead of being ignored. --resend, --parallel and --site-timeout have
    // no such check and pass with or without --headless.
    if (m_error.isEmpty() && IsSet(RetryFailed) && !IsSet(Headless))
        m_error = QStringLiteral("--retry-failed works only with --headless");
    if (m_error.isEmpty() && IsSet(NoPadCheck) && !IsSet(Headless))
        m_error = QStringLiteral("--no-pad-check works only with --headless");
    // Comes before the check of the mode, so "--min-accepted x" without --headless is told about
    // the number first.
    if (m_error.isEmpty() && IsSet(MinAccepted) && !MinAcceptedSites())
        m_error = QStringLiteral("--min-accepted needs a number of sites");
    if (m_error.isEmpty() && IsSet(Quiet) && !IsSet(Headless))
        m_error = QStringLiteral("--quiet works only with --headless");
    if (m_error.isEmpty() && IsSet(JUnit) && !IsSet(Headless))
        m_error = QStringLiteral("--junit works only with --headless");
    if (m_error.isEmpty() && IsSet(MinAccepted) && !IsSet(Headless))
        m_error = QStringLiteral("--min-accepted works only with --headless");
    // Any one of the four modes that print events is enough.
    if (m_error.isEmpty() && IsSet(Json) && !IsSet(Headless) && !IsSet(CheckPad) && !IsSet(UpdateServers)
        && !IsSet(SiteHealth))
        m_error = QStringLiteral("--json works only with --headless, --check-pad, --update-servers or --site-health");
    if (m_error.isEmpty() && IsSet(Email) && !IsSet(Headless))
        m_error = QStringLiteral("--email works only with --headless");
    // These serve both a pass and the PAD check on its own, so either mode will do.
    for (const Option option : { PadUrl, Category, Strict, Offline }) {
        if (m_error.isEmpty() && IsSet(option) && !IsSet(Headless) && !IsSet(CheckPad))
            m_error = QStringLiteral("--%1 works only with --headless or --check-pad")
                          .arg(QLatin1String(RowOf(option).longName));
    }
    return m_error.isEmpty();
}

// An option that was given wins even when trimming leaves it empty, and the environment is then
// not asked. A blank variable, in contrast, counts as not set.
std::optional<QString> CCommandLine::PassValue(Option option) const
{
    // Trimmed, as a category read from categories.dat is: a value from a file with CR LF line ends
    // keeps no CR.
    if (IsSet(option))
        return Value(option).trimmed();
    // Options other than these three have no variable, so they give nullopt when they are not on
    // the command line.
    const char* variable = option == PadUrl ? "QUELLIX_PAD_URL"
        : option == Email                   ? "QUELLIX_EMAIL"
        : option == Category                ? "QUELLIX_CATEGORY"
                                            : nullptr;
    if (const QString value = variable ? qEnvironmentVariable(variable).trimmed() : QString(); !value.isEmpty())
        return value;
    return std::nullopt;
}

QString CCommandLine::CheckPadUrl() const
{
    const QStringList positional = m_parser.positionalArguments();
    // The first positional argument is the only one after a successful Parse. The empty result
    // stands for the setting's address in CheckPadOptions::url.
    return IsSet(CheckPad) && !positional.isEmpty() ? positional.first() : QString();
}

std::optional<int> CCommandLine::SiteTimeoutSeconds() const
{
    return RangedValue(SiteTimeout, &CAppSettings::siteTimeout);
}

std::optional<int> CCommandLine::ParallelSites() const
{
    return RangedValue(Parallel, &CAppSettings::parallelSites);
}

std::optional<int> CCommandLine::MinAcceptedSites() const
{
    // Nine digits at most: 999999999 is below the int limit of 2147483647, so toInt cannot
    // overflow and its result needs no check. A sign or a decimal point does not match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!IsSet(MinAccepted) || !digits.match(Value(MinAccepted)).hasMatch())
        return std::nullopt;
    return Value(MinAccepted).toInt();
}

// nullopt means either "not given" or "not acceptable". Parse tells them apart with IsSet and
// refuses the second, so after a successful Parse the public getters return it only for an option
// not given.
std::optional<int> CCommandLine::RangedValue(Option option, std::int32_t CAppSettings::*setting) const
{
    if (!IsSet(option))
        return std::nullopt;
    // Digits only: no sign, no spaces, which toInt would take.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(Value(option)).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = Value(option).toInt(&ok);
    const CAppSettings::Bounds range = CAppSettings::Range(setting);
    // Both bounds are allowed values: with a range of 1 to 8, "8" is returned and "9" gives
    // nullopt.
    if (!ok || value < range.minimum || value > range.maximum)
        return std::nullopt;
    return value;
}

bool CCommandLine::IsSet(Option option) const
{
    return m_parser.isSet(m_options.at(option));
}

QString CCommandLine::Value(Option option) const
{
    // The parser returns the last of several values; as Parse refuses a repeated option, there is
    // just one to return.
    return m_parser.value(m_options.at(option));
}

QString CCommandLine::HelpText() const
{
    const QString text = m_parser.helpText();
    // Cuts the parser's text after its first line break, where its usage line ends, and puts
    // kSynopsis in front. Were there no line break, indexOf would give -1 and mid(0) would keep
    // the whole text.
    return QString::fromLatin1(kSynopsis) + text.mid(text.indexOf(QLatin1Char('\n')) + 1);
}

QString CCommandLine::VersionText()
{
    // The two literals are joined at compile time, so QUELLIX_VERSION must itself be a string
    // literal.
    return QStringLiteral("Norvane Quellix " QUELLIX_VERSION);
}
