/*
 * Sets the limits for fetching a server list and puts a failed fetch into words for the user.
 * CBoundedDownload supplies the source, the failure code and its detail; GetErrorText picks a
 * sentence by the code and fills in the rest.
 */
#include "storage/ServerListFetch.h"

#include "platform/ControlEscape.h"

CServerListFetch::CServerListFetch(QObject* parent)
    : CBoundedDownload({ kMaxBytes, 0, std::chrono::seconds(30) }, parent)
{
}

int CServerListFetch::GetTimeout() const
{
    // The cast drops fractions of a second; SetTimeout passes whole seconds, so nothing set
    // through it is lost.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(GetLimits().idleTimeout).count());
}

QString CServerListFetch::GetErrorText() const
{
    // Printed on the terminal by --update-servers: the server's words and the address are escaped.
    const QString source = EscapeControls(GetSource());
    const QString detail = EscapeControls(GetFailureDetail());
    switch (GetFailure()) {
    case NoFailure:
        return {};
    case NoSource:
        return tr("No server list was given.");
    case BadWebAddress:
        return tr("\"%1\" is not a valid web address.").arg(source);
    case UnknownScheme:
        return tr("\"%1\" is neither a file nor an http or https address.").arg(source);
    case IsFolder:
        return tr("Could not read \"%1\": it is a folder.").arg(source);
    case NotAFile:
        return tr("Could not read \"%1\": it is not a regular file (a pipe, a device or a socket).").arg(source);
    case FileError:
        // Filling both places in one call keeps a "%2" inside the source from being taken for a
        // place marker.
        return tr("Could not read \"%1\": %2.").arg(source, detail);
    case TooLarge:
        return tr("\"%1\" is too large to be a server list.").arg(source);
    case TimedOut:
        return tr("Could not download \"%1\": the server did not answer within %2 seconds.")
            .arg(source)
            .arg(GetTimeout());
    case DeadlinePassed:
        return tr("Could not download \"%1\": it took longer than %2 seconds.")
            .arg(source)
            .arg(std::chrono::duration_cast<std::chrono::seconds>(GetLimits().deadline).count());
    // These three share one sentence, in which the detail stands as the address the server points
    // to.
    case Redirected:
    case TooManyRedirects:
    case RedirectScheme:
        return tr("Could not download \"%1\": the server sends it on to \"%2\"; give that address instead.")
            .arg(source, detail);
    case NetworkError:
        return tr("Could not download \"%1\": %2.").arg(source, detail);
    }
    // Reached only by a value that no case names.
    return {};
}
