/*
 * Cuts the bytes of a text into lines in one forward pass.
 */
#include "storage/TextLines.h"

QList<QByteArray> SplitTextLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool hasLineEnd = end >= 0;
        if (!hasLineEnd)
            end = bytes.size();
        qsizetype length = end - start;
        if (hasLineEnd && length > 0 && bytes.at(end - 1) == '\r')
            --length;
        lines.append(bytes.mid(start, length));
        // Without a line end, end is the size, so start moves past it and the loop stops.
        start = end + 1;
    }
    return lines;
}
