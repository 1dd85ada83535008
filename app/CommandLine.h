#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class CAppSettings;

// The program's command line. Every option is one row of the table in CommandLine.cpp, from which
// the parser, the help text and the usage errors are made; an option is added there and in Option.
class CCommandLine {
public:
    // One per row of the option table, in its order.
    enum Option {
        Headless,
        DataDir,
        UpdateServers,
        SiteTimeout,
        Parallel,
        RetryFailed,
        NoPadCheck,
        Resend,
        PadUrl,
        Email,
        Category,
        MinAccepted,
        JUnit,
        Quiet,
        Json,
        Strict,
        Offline,
        CheckPad,
        SiteHealth,
        NoSandbox,
        Help,
        Version,
        OptionCount
    };

    CCommandLine();

    // `arguments` as main() received them, the program first. Needs no application object.
    // Returns false on a usage error, which ErrorText() then describes.
    bool Parse(const QStringList& arguments);
    // "unknown argument: X" for the first argument that is no option, or "--name needs ..." for
    // an option whose value is missing (or looks like another option).
    QString ErrorText() const { return m_error; }

    bool IsSet(Option option) const;
    // The value of an option that takes one; empty when it is not given.
    QString Value(Option option) const;
    // What a pass sends, in place of the settings: the option, else the environment variable
    // (QUELLIX_PAD_URL, QUELLIX_EMAIL, QUELLIX_CATEGORY) when it is set and not empty; nullopt:
    // the setting's.
    std::optional<QString> PassValue(Option option) const;
    // --min-accepted N; nullopt when not given (or not a number, a usage error).
    std::optional<int> MinAcceptedSites() const;
    // --site-timeout's seconds; nullopt when it is not given.
    std::optional<int> SiteTimeoutSeconds() const;
    // --parallel's number of sites in progress at once; nullopt when it is not given.
    std::optional<int> ParallelSites() const;
    // --check-pad's address: the one argument after it, or empty for the setting's.
    QString CheckPadUrl() const;

    // What --help prints: the ways to start the program and every option with what it does.
    QString HelpText() const;
    // What --version prints.
    static QString VersionText();

private:
    // The option's value when it is a whole number inside the setting's range; nullopt otherwise.
    std::optional<int> RangedValue(Option option, std::int32_t CAppSettings::*setting) const;

    QCommandLineParser m_parser;
    QList<QCommandLineOption> m_options; // in Option order
    QString m_error;
};
