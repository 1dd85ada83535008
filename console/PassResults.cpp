/*
 * Collects how each site ended and any messages that may explain a refusal, then renders them as
 * JUnit XML or a Markdown summary. The signal handlers fill the state; JUnit and StepSummary only
 * read it, so they can be called in either order once the pass is over. Both ask Refusal first
 * whether there was a pass to report at all. Sites are keyed by position, which also gives the
 * order of the output.
 */
#include "console/PassResults.h"

#include "platform/ControlEscape.h"
#include "session/Session.h"

#include <QLocale>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {

// The C locale gives a decimal point and no group separators whatever the user's settings: 1234567
// ms is "1234.567".
QString Seconds(std::int64_t ms)
{
    return QLocale::c().toString(static_cast<double>(ms) / 1000.0, 'f', 3);
}

// A cell of a Markdown table: one line, its bars escaped.
QString Cell(const QString& text)
{
    QString cell = EscapeControls(text);
    // Backslashes are doubled before the bars are escaped; in the other order the backslash added
    // for a bar would be doubled too, and the bar would split the cell again.
    cell.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    cell.replace(QLatin1Char('|'), QLatin1String("\\|"));
    return cell;
}

} // namespace

CPassResults::CPassResults(CSession& session)
{
    connect(&session, &CSession::PassStarted, this, [this](const CSession::PassStart& start) {
        // A resumed pass keeps its sites, messages and start time.
        if (start.resumed)
            return;
        m_sites.clear();
        // A new pass drops the run's reason as well, so Refused has to be called after any start
        // it is meant to outlast.
        m_strRefusal.clear();
        m_strFirstMessage.clear();
        m_strLastError.clear();
        m_bStarted = true;
        m_nOutcome = -1;
        m_start = QDateTime::currentDateTime();
    });
    connect(&session, &CSession::PassEnded, this, [this](int outcome) { m_nOutcome = outcome; });
    connect(&session, &CSession::MessageShown, this, [this](const CMessage& message) {
        // Once a site has ended the pass was plainly not refused, so later messages are of no use
        // here.
        if (!m_sites.empty())
            return;
        if (m_strFirstMessage.isEmpty())
            m_strFirstMessage = message.text;
        if (message.icon == CMessage::IconError)
            m_strLastError = message.text;
    });
    // Assigning by position makes the last end of a site replace an earlier one.
    connect(&session, &CSession::SiteEnded, this,
        [this](const CSession::SiteEnd& end) { m_sites[end.result.position] = end.result; });
}

QString CPassResults::Refusal() const
{
    // The run's own reason is returned without looking at the session's outcome.
    if (!m_strRefusal.isEmpty())
        return m_strRefusal;
    // The session refused it, or never began it (another copy sends from the data folder); a pass
    // that began and ended without a site (every one set aside), or was cut short, was no refusal.
    const bool refused = m_nOutcome == CSession::OutcomeRefused || (!m_bStarted && m_nOutcome < 0);
    if (!refused || !m_sites.empty())
        return QString();
    return !m_strLastError.isEmpty()   ? m_strLastError
        : !m_strFirstMessage.isEmpty() ? m_strFirstMessage
                                       : QStringLiteral("The pass was refused.");
}

QByteArray CPassResults::JUnit(const QString& padUrl) const
{
    int failures = 0;
    int skipped = 0;
    std::int64_t totalMs = 0;
    // The sums are made in a pass of their own, because they are attributes of the opening element
    // and must be written before the first test case. The outcomes counted here have to match the
    // branches that write the cases below.
    for (const auto& [position, site] : m_sites) {
        failures += IsFailure(site.outcome) ? 1 : 0;
        skipped += site.outcome == ESiteOutcome::skipped || site.outcome == ESiteOutcome::stopped ? 1 : 0;
        totalMs += site.durationMs;
    }
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("testsuite"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("Quellix pass: ") + EscapeControls(padUrl));
    const QString refusal = Refusal();
    const bool refused = !refusal.isEmpty();
    // A refusal is written as one test case of its own, hence 1 test and 1 error.
    writer.writeAttribute(QStringLiteral("tests"), QString::number(refused ? 1 : m_sites.size()));
    writer.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    writer.writeAttribute(QStringLiteral("errors"), refused ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    writer.writeAttribute(QStringLiteral("time"), Seconds(totalMs));
    // A pass that never started has no start time, and the attribute is left out.
    if (m_start.isValid())
        writer.writeAttribute(QStringLiteral("timestamp"), m_start.toString(Qt::ISODate));
    if (refused) {
        writer.writeStartElement(QStringLiteral("testcase"));
        writer.writeAttribute(QStringLiteral("classname"), QStringLiteral("quellix"));
        writer.writeAttribute(QStringLiteral("name"), QStringLiteral("pass"));
        writer.writeAttribute(QStringLiteral("time"), Seconds(0));
        writer.writeStartElement(QStringLiteral("error"));
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("refused"));
        writer.writeAttribute(QStringLiteral("message"), EscapeControls(refusal));
        writer.writeEndElement();
        writer.writeEndElement();
    }
    for (const auto& [position, site] : m_sites) {
        writer.writeStartElement(QStringLiteral("testcase"));
        // Just the host, so sites on the same host are grouped under one class.
        writer.writeAttribute(QStringLiteral("classname"), EscapeControls(QUrl(site.scriptUrl).host()));
        writer.writeAttribute(QStringLiteral("name"), EscapeControls(site.scriptUrl));
        writer.writeAttribute(QStringLiteral("time"), Seconds(site.durationMs));
        const QString word = SiteOutcomeWord(site.outcome);
        const QString detail = EscapeControls(site.detail);
        if (IsFailure(site.outcome)) {
            writer.writeStartElement(QStringLiteral("failure"));
            writer.writeAttribute(QStringLiteral("type"), word);
            writer.writeAttribute(
                QStringLiteral("message"), detail.isEmpty() ? word : word + QStringLiteral(": ") + detail);
            // The detail is repeated as the element's text, beside the message attribute that
            // starts with the outcome.
            writer.writeCharacters(detail);
            writer.writeEndElement();
        } else if (site.outcome != ESiteOutcome::accepted) {
            writer.writeStartElement(QStringLiteral("skipped"));
            writer.writeAttribute(QStringLiteral("type"), word);
            writer.writeAttribute(QStringLiteral("message"), detail.isEmpty() ? word : detail);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

QString CPassResults::StepSummary(const QString& reportPath) const
{
    int accepted = 0;
    int skipped = 0;
    int failed = 0;
    QString failedRows;
    for (const auto& [position, site] : m_sites) {
        accepted += site.outcome == ESiteOutcome::accepted ? 1 : 0;
        // Unlike in JUnit, stopped sites are not counted as skipped; they show only in the total.
        skipped += site.outcome == ESiteOutcome::skipped ? 1 : 0;
        if (!IsFailure(site.outcome))
            continue;
        ++failed;
        // The three texts go into one arg call, which fills the places in a single step. In
        // chained calls a "%2F" inside a script URL would be taken for the place %2 and filled
        // with the outcome.
        failedRows += QStringLiteral("| %1 | %2 | %3 |\n")
                          .arg(Cell(site.scriptUrl), SiteOutcomeWord(site.outcome), Cell(site.detail));
    }
    // The reason stands alone: no totals, table or report path follow it.
    if (const QString refusal = Refusal(); !refusal.isEmpty())
        return QStringLiteral("### Quellix pass\n\nRefused: %1\n\n").arg(Cell(refusal));
    QString text = QStringLiteral("### Quellix pass\n\n%1 sites: %2 accepted, %3 failed, %4 skipped.\n\n")
                       .arg(m_sites.size())
                       .arg(accepted)
                       .arg(failed)
                       .arg(skipped);
    // The table's head is written only when there are rows, and the blank line after them ends the
    // table before the report's path.
    if (!failedRows.isEmpty())
        text += QStringLiteral("| Site | Outcome | Detail |\n|---|---|---|\n") + failedRows + u'\n';
    if (!reportPath.isEmpty())
        text += QStringLiteral("Report: `%1`\n\n").arg(EscapeControls(reportPath));
    return text;
}
