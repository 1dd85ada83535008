#pragma once

#include <QString>
#include <QtGlobal>

// Keeps off stderr the notices of Qt and the browser engine that the user can do nothing about:
// how the engine was set up, the sandbox turned off on request, no graphics back end without a
// display, no runtime folder. Every other message, Quellix's own and real warnings, shows as
// before. A user who sets QT_LOGGING_RULES is choosing Qt's messages: then nothing is filtered.
namespace MessageFilter {

// Called by main() before the application object exists, since the engine reads its switches when
// it starts: installs the filter and asks Chromium's own log, which writes to stderr past Qt, for
// fatal errors only (--log-level=3 in QTWEBENGINE_CHROMIUM_FLAGS, unless the flags choose a level).
// Does nothing when QT_LOGGING_RULES is set.
void Install();

// Whether a message of `category` is one of those notices.
bool IsNotice(const char* category, const QString& message);

} // namespace MessageFilter
