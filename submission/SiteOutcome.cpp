/*
 * Translates outcomes to words and back through one table, so both directions agree, and tells
 * which outcomes count as failures.
 */
#include "submission/SiteOutcome.h"

#include <array>
#include <utility>

namespace {

// A new outcome needs a row here and a larger array size; without a row its word is empty and
// can't be read back.
constexpr std::array<std::pair<ESiteOutcome, const char*>, 8> kWords { {
    { ESiteOutcome::accepted, "accepted" },
    { ESiteOutcome::rejected, "rejected" },
    { ESiteOutcome::httpError, "http-error" },
    { ESiteOutcome::noAnswer, "no-answer" },
    { ESiteOutcome::noPage, "no-page" },
    { ESiteOutcome::timedOut, "timed-out" },
    { ESiteOutcome::stopped, "stopped" },
    { ESiteOutcome::skipped, "skipped" },
} };

} // namespace

QString SiteOutcomeWord(ESiteOutcome outcome)
{
    for (const auto& [value, word] : kWords) {
        if (value == outcome)
            return QString::fromLatin1(word);
    }
    return QString();
}

bool IsFailure(ESiteOutcome outcome)
{
    // Failure is the default: an outcome not named here counts as one.
    return outcome != ESiteOutcome::accepted && outcome != ESiteOutcome::skipped && outcome != ESiteOutcome::stopped;
}

std::optional<ESiteOutcome> SiteOutcomeFromWord(const QString& word)
{
    for (const auto& [value, text] : kWords) {
        // The match is exact, case included: "timed-out" is found, "Timed-Out" gives nullopt.
        if (word == QLatin1String(text))
            return value;
    }
    return std::nullopt;
}
