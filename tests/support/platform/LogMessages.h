#pragma once

#include <QString>
#include <QStringList>

// The messages of a log file, time stamps cut off; a blank line reads as an empty message.
QStringList LogMessages(const QString& path);
