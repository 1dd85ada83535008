#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// What the history says of one site: its last result, the last pass that accepted it, and how many
// of its last passes in a row brought no page; and the texts that show it.
struct CSiteHealth {
    // One finished site of a pass, as the history keeps it.
    struct Row {
        QString outcome; // the word of report.csv: "accepted", "no-answer", ...
        int httpStatus = 0;
        QDateTime started;
        QString version; // the program version the pass sent; empty when unknown
    };

    bool sent = false; // the history holds a row of it
    bool told = false; // one of its rows says something of it (not only stopped or skipped)
    Row last; // its newest row
    bool accepted = false; // some row is "accepted"
    Row lastAccepted;
    int noPageRun = 0; // its newest rows in a row that brought no page
    QDateTime noPageSince; // the oldest of them

    // Rows newest first.
    static CSiteHealth FromRows(const std::vector<Row>& newestFirst);
    // No answer, no page, a time-out, or an HTTP error of 404, 410 or 5xx: the site did not work.
    static bool BroughtNoPage(const QString& outcome, int httpStatus);
    // Stopped and skipped sites say nothing of the site: they neither count towards a run of no
    // page nor break it.
    static bool SaysNothing(const QString& outcome);

    // The day of a time as the texts show it: "2026-12-01", local time.
    static QString Day(const QDateTime& when);

    // "never sent"; "no result yet" (only stopped or skipped); "no page in its last 4 passes, since
    // 2026-11-02"; "accepted 2.1 on 2026-12-01"; "answers, never accepted".
    QString HealthText() const;
    // "never sent"; "accepted 2.1 on 2026-12-01"; "http-error 404 on 2026-12-01".
    QString LastResultText() const;
};
