#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// What became of one site of a pass. Accepted and rejected are the judgement of the answer page;
// the others say why a site counts as rejected without a page that could be judged, or why it was
// left unfinished.
enum class ESiteOutcome {
    accepted, // the answer page holds the site's text
    rejected, // a page came without it
    httpError, // a page with status 400 or more came, whatever it holds; detail: the status
    noAnswer, // no connection, unknown host, TLS failure, reset, an address the browser will not
              // contact (a blocked port, a malformed address); detail: the network error
    noPage, // 204, a download or an empty document
    timedOut, // the site took longer than the site time-out
    stopped, // Stop or Pause ended it
    skipped, // passed over with no request: it already accepted what the pass sends; detail: when
};

// "accepted", "rejected", "http-error", "no-answer", "no-page", "timed-out", "stopped", "skipped".
QString SiteOutcomeWord(ESiteOutcome outcome);
// The outcome of a word as SiteOutcomeWord writes it; nullopt for any other text.
std::optional<ESiteOutcome> SiteOutcomeFromWord(const QString& word);
// The site answered but did not take the PAD, or did not answer: neither accepted, nor skipped
// (it had accepted before), nor stopped (it was not done).
bool IsFailure(ESiteOutcome outcome);

// How a request method judged one site: the outcome and what goes with it.
struct CJudgement {
    ESiteOutcome outcome = ESiteOutcome::rejected;
    int httpStatus = 0;
    QString detail;
    // The body text that was judged; nullopt when the site brought no page.
    std::optional<QString> page;
};

// One finished site of a pass.
struct CSiteResult {
    std::int32_t position = 0; // 1-based, in database order of the pass
    QString scriptUrl;
    QString method; // "GET" or "POST"
    ESiteOutcome outcome = ESiteOutcome::rejected;
    int httpStatus = 0; // 0 when no page with a status arrived
    QString detail; // empty when the outcome has none
    QDateTime started; // when the site's SUBMITTING row appeared
    std::int64_t durationMs = 0;
    // The body text that was judged; nullopt when the site brought no page.
    std::optional<QString> page;
};
