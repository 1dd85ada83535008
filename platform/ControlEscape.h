#pragma once

#include <QString>
#include <QStringView>

// A value that came from outside (a server's reason phrase, a network error, a PAD field, a line
// of a server list, a page's detail) as it may go into a line printed on a terminal, a log line
// or a report: every control character (below U+0020, TAB and line feeds included, U+007F and
// U+0080 to U+009F) becomes a visible escape such as "\x1B", so that it can neither move the
// terminal's cursor, retitle or recolour it, nor break the line in two. Everything else stays.
QString EscapeControls(QStringView value);
