/*
 * Splits a log file at line feeds and keeps what follows the first tab of each line; a file that
 * cannot be opened gives the same empty list as an empty one.
 */
#include "support/platform/LogMessages.h"

#include <QFile>

QStringList LogMessages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the text ends with a line end
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype tab = line.indexOf('\t');
        messages.append(QString::fromLatin1(tab < 0 ? line : line.mid(tab + 1)));
    }
    return messages;
}
