#pragma once

#include <QString>

#include <cstdio>

// What the command-line commands print: text in the locale's encoding, ending with a line end,
// written in one piece and flushed at once, so that a reader at the other end of a pipe sees each
// line as it comes and lines printed by two threads never mix.
namespace ConsoleOutput {

// Writes `text` and a line end, unless `text` already ends with one.
void Print(std::FILE* stream, const QString& text);

} // namespace ConsoleOutput
