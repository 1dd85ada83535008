#pragma once

#include <QString>

// One problem found in a PAD file, shown to the author as is.
struct CPadFinding {
    enum ESeverity {
        error, // download sites refuse the PAD or list it wrongly
        warning // sites may cut, refuse or misfile parts of it
    };

    ESeverity severity = error;
    // The field's path below the root ("Program_Descriptions/English/Char_Desc_45"); empty when
    // the problem is the whole file.
    QString field;
    // A plain English sentence.
    QString sentence;
    // The rule it breaks, stable across versions, shown in brackets at the end of its line:
    // "required:Program_Name", "mask:Program_Version", "link:download-gone".
    QString rule;
    // A warning that --strict (the setting "Treat the format's rules as errors") makes an error:
    // a field that breaks the format's mask, a link that answers wrongly. Not the identifiers
    // only the format's registry issues, nor a link that did not answer.
    bool strictError = false;

    // The finding of a fetch that failed, so fetch failures and check findings are shown alike.
    // `reason` is a sentence fragment such as "the server answered 404 Not Found".
    static CPadFinding FetchFailure(const QString& reason)
    {
        QString sentence = QStringLiteral("The PAD cannot be fetched: ") + reason;
        if (!sentence.endsWith(QLatin1Char('.')))
            sentence += QLatin1Char('.');
        return { error, QString(), sentence, QStringLiteral("fetch") };
    }

    bool operator==(const CPadFinding&) const = default;
};
