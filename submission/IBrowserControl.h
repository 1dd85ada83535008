#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// What the submission engine needs of the embedded browser. CHTMLCtrl implements it on the
// widget layer; the request methods and the run only see this interface.
class IBrowserControl
{
public:
    // Starts a navigation to `address` with the header "Content-Type:application/x-www-form-urlencoded";
    // with `postData` it is a POST carrying exactly those bytes (the text in the locale's 8-bit
    // encoding), without it a GET. With `wait` set, blocks the calling thread (never the
    // user-interface thread) until the top-level document completes or StopAndRelease.
    // Returns 0 when the request produced an answer page, non-zero when it failed.
    // Whether NavigateAndWait returns at once or when the page has completed.
    enum Wait { NoWait, WaitForPage };

    virtual std::int32_t NavigateAndWait(const QString& address, Wait wait,
                                         const std::optional<QString>& postData) = 0;
    // The current document's body element as markup ("<body ...>...</body>"), or empty text.
    // Callable from the worker thread.
    virtual QString GetBodyHtml() = 0;
    // Stops the page in progress and releases a waiting NavigateAndWait at once.
    virtual void StopAndRelease() = 0;
    // Lets the user click into the page, or not (the run disables it around each request).
    virtual void SetInputEnabled(bool enabled) = 0;

protected:
    ~IBrowserControl() = default;
};
