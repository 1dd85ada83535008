#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Where "Help topics" and "Norvane in the Web" lead. The main window hands both addresses to
// QDesktopServices::openUrl, so the desktop's own browser shows them.
namespace HelpLinks {

// The maker's web site. A placeholder under the reserved .example domain until there is a real one.
inline constexpr char kMakerWebSite[] = "https://www.norvane.example/";

QUrl MakerWebSiteUrl();

// Where the manual may lie for a program in `programDir`, in the order they are tried: next to the
// program (the build folder, a copy unpacked into a folder of its own), then where `cmake --install`
// puts it (<prefix>/share/doc/quellix beside <prefix>/bin).
QStringList ManualCandidates(const QString& programDir);

// The manual of the running program: the first candidate that exists, else the first one (so that
// the desktop reports the missing file by its expected name).
QString ManualPath();
QUrl ManualUrl();

} // namespace HelpLinks
