#pragma once

#include <QString>

#include <cstdio>

// What the command-line commands print: text in the locale's encoding, ending with a line end,
// written in one piece and flushed at once, so that a reader at the other end of a pipe sees each
// line as it comes and lines printed by two threads never mix.
namespace ConsoleOutput {

// Writes `text` and a line end, unless `text` already ends with one. A status line on the terminal
// is cleared first and drawn again after.
void Print(std::FILE* stream, const QString& text);

// Whether standard output is a terminal (not a pipe or a file).
bool IsTerminal();
// Whether the outcome words are coloured: on a terminal, unless NO_COLOR is set and not empty or
// TERM is "dumb".
bool UseColour();
// The terminal's width in characters (80 when it cannot be told).
int TerminalWidth();

// A line kept at the bottom of the terminal, redrawn in place (cut to the terminal's width); empty:
// none (the one shown is cleared). Nothing happens when standard output is no terminal.
void SetStatusLine(const QString& line);
// Whether a status line is drawn now.
bool HasStatusLine();
// While a question waits for its answer the status line is taken away (the answer is typed on the
// question's line), and drawn again after.
void SuspendStatusLine(bool suspend);

} // namespace ConsoleOutput
