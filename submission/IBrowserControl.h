#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the submission engine needs of the embedded browser. CPageController implements it in the
// browser layer; the request methods and the run only see this interface.
class IBrowserControl {
public:
    // NavigateAndWait's results: 0 when the request produced an answer page (an HTTP error status
    // whose page arrived counts as an answer), non-zero when it did not.
    enum Result : std::int32_t {
        ResultOk = 0,
        ResultLoadFailed = 1, // no page: host not found, refused, certificate error, 204, a download...
        ResultStopped = 2, // released by StopAndRelease
        ResultRefused = 3, // not an http, https or about:blank address, or a malformed one
        ResultRendererGone = 4, // the page's renderer crashed or was killed
        ResultShutdown = 5, // the wait was cut short by Shutdown
        ResultTimedOut = 6, // the site's time-out ran out
    };

    // Whether NavigateAndWait returns at once or when the page has completed.
    enum Wait { NoWait, WaitForPage };

    // Starts a navigation to `address` with the header "Content-Type:application/x-www-form-urlencoded";
    // with `postData` it is a POST carrying exactly those bytes (the text in the locale's 8-bit
    // encoding), without it a GET. With WaitForPage, blocks the calling thread (never the
    // user-interface thread) until the top-level document completes or StopAndRelease.
    virtual std::int32_t NavigateAndWait(const QString& address, Wait wait, const std::optional<QString>& postData) = 0;
    // The current document's body element as markup ("<body ...>...</body>"), or empty text.
    // Callable from the worker thread.
    virtual QString GetBodyHtml() = 0;
    // Stops the page in progress and releases a waiting NavigateAndWait at once.
    virtual void StopAndRelease() = 0;
    // Lets the user click into the page, or not (the run disables it around each request).
    virtual void SetInputEnabled(bool enabled) = 0;

    // A site of a run: from BeginSite to EndSite. Within a site, a StopAndRelease holds: it ends
    // the present wait and every later NavigateAndWait and GetBodyHtml of the site returns at once
    // (a stop that comes between two requests is not lost). With a time-out above 0 ms, a site
    // whose requests and body text take longer is stopped the same way and counts as timed out.
    // Outside a site a stop only ends the present wait.
    enum SiteState { SiteRunning, SiteStopped, SiteTimedOut };
    // What the latest navigation brought: the HTTP status of a page that came with an error status
    // (0 otherwise), and for a load that brought no page whether anybody answered at all and the
    // network's error text.
    struct Navigation {
        int httpStatus = 0;
        // No connection, unknown host, TLS failure, reset, or an address the browser refuses to
        // contact (a blocked port, a malformed address): nothing was sent or nobody answered.
        bool noAnswer = false;
        QString errorText;
    };
    virtual Navigation LastNavigation() const = 0;
    virtual void BeginSite(int timeoutMs) = 0;
    virtual SiteState EndSite() = 0;
    // The present site's state (SiteRunning outside a site).
    virtual SiteState GetSiteState() const = 0;

protected:
    ~IBrowserControl() = default;
};
