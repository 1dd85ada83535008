#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// What a pass was started with, as its record shows it.
struct CPassInfo {
    QString padUrl;
    QString category;
    QString email; // empty when none was given
    QDateTime start;
    int totalSites = 0; // the sites the pass set out to do
    bool retry = false; // a pass over the failed sites of the one before
    QStringList scriptUrls; // the script URLs of its sites, in the order of the pass
    // The last outcome word of each site of the pass before, by script URL; nullopt when there was
    // none (or no history to ask).
    std::optional<QHash<QString, QString>> lastPass = std::nullopt;
};
