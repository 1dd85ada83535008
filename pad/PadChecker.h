#pragma once

#include "pad/PadFile.h"
#include "pad/PadFinding.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

// Checks a PAD file the way download sites read it, before a pass and on demand. The findings come
// errors first, then warnings, each group in a fixed order of checks.
class CPadChecker {
public:
    // `bytes` as fetched from `submittedPadUrl`, the PAD URL the sites are given (empty: not
    // compared); `submittedCategory` is the category a pass sends (empty: not compared); `today`
    // is the date release dates may not pass (invalid: not checked).
    static std::vector<CPadFinding> Check(
        const QByteArray& bytes, const QString& submittedPadUrl, const QString& submittedCategory, QDate today);
    // The same for a file already read.
    static std::vector<CPadFinding> Check(
        const CPadFile& pad, const QString& submittedPadUrl, const QString& submittedCategory, QDate today);

    static bool HasErrors(const std::vector<CPadFinding>& findings);
    // Findings of several checks put together: with `strict` (--strict) every warning that may be
    // one (CPadFinding::strictError) becomes an error; then errors first, each group in its order.
    static void Arrange(std::vector<CPadFinding>& findings, bool strict);

    // Whether two addresses name the same file: white space at both ends, the letter case of the
    // scheme and host, a default port written out and a fragment do not matter; user, path and
    // query must be the same exactly (servers may tell "Pad.xml" from "pad.xml"). Addresses QUrl
    // cannot parse are compared as trimmed text.
    static bool IsSameAddress(const QString& a, const QString& b);
    // An absolute http or https address with a host.
    static bool IsWebAddress(const QString& text);
    // Something@host.domain, without white space or the characters that end an address.
    static bool IsEmailShaped(const QString& text);
    // Characters as the sites count them: Unicode code points, not UTF-16 units nor bytes.
    static qsizetype CountCharacters(const QString& text);
};
