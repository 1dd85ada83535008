#pragma once

#include <QByteArray>
#include <QList>

// Splits the bytes of a text file into its lines, the way both database files are read: a line
// ends at LF, and a CR just before that LF goes with it; a last line without a line end is still a
// line, but the line end after the last line does not make an empty extra one. Hand-edited files
// with LF-only line ends therefore read the same as the CR LF files the program writes.
QList<QByteArray> SplitTextLines(const QByteArray& bytes);
