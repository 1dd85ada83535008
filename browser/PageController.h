#pragma once

#include "platform/Event.h"
#include "submission/IBrowserControl.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;
class CHTMLPage;
class CHTMLRequestInterceptor;

// One page of the embedded browser and everything the request methods wait for on it. No widget:
// a view (CHTMLCtrl) may show the page, and a pass without a window runs it alone.
//
// The profile is its owner's, and may hold other controllers' pages at the same time; it must
// outlive the controller. Each controller has a request interceptor of its own, set on its page.
//
// Threads: the controller and its page belong to the user-interface thread. NavigateAndWait and
// GetBodyHtml may be called from a worker: they post their work to the user-interface thread and
// wait on events of their own, which StopAndRelease releases and Shutdown cuts short for good.
// Every navigation carries a generation number, so a completion or failure of an earlier page
// never releases a later wait; only the top-level document completes a navigation, never a frame.
class CPageController : public QObject, public IBrowserControl {
    Q_OBJECT

public:
    explicit CPageController(QWebEngineProfile* profile, QObject* parent = nullptr);
    ~CPageController() override;
    CPageController(const CPageController&) = delete;
    CPageController& operator=(const CPageController&) = delete;

    // Any thread; with `wait` set never the user-interface thread. Without `wait` it returns 0 at
    // once and the page's later completion signals nobody.
    std::int32_t NavigateAndWait(const QString& address, Wait wait, const std::optional<QString>& postData) override;
    // Any thread. StopAndRelease, a dead renderer and Shutdown end its wait with empty text.
    QString GetBodyHtml() override;
    // User-interface thread only.
    void StopAndRelease() override;
    // Any thread; from a worker it is posted to the user-interface thread. A view of the page
    // follows it (InputEnabledChanged).
    void SetInputEnabled(bool enabled) override;
    // Whether the user may click into the page (at first they may). User-interface thread only.
    bool IsInputEnabled() const { return m_bInputEnabled; }
    // Any thread (the worker of a run).
    void BeginSite(int timeoutMs) override;
    SiteState EndSite() override;
    Navigation LastNavigation() const override;
    SiteState GetSiteState() const override;

    // Ends every present and future wait of NavigateAndWait and GetBodyHtml at once (they return
    // ResultShutdown / empty text). The owner calls it before it joins a worker and goes away.
    void Shutdown();

    // The bytes a POST carries for `text`: the locale's 8-bit encoding, no terminating zero.
    static QByteArray EncodePostData(const QString& text);

    // The page, for a view to show; user-interface thread only.
    QWebEnginePage* Page() const;

signals:
    // On the user-interface thread, when SetInputEnabled changed the state.
    void InputEnabledChanged(bool enabled);
    // From the destructor, before the page goes: a view showing it lets it go.
    void PageAboutToBeDeleted();
    // The page was replaced by a new one (Page() gives it): the renderer of the old one had died,
    // or its site did not end on its own (a time-out, a stop within a site).
    void PageReplaced();
    // A request of the page's document to an http or https address went out.
    void RequestStarted();

private:
    struct Answer;

    void StartNavigation(std::uint64_t generation, const QString& address, bool post, const QByteArray& body);
    void OnLoadingChanged(const QWebEngineLoadingInfo& info);
    void OnRendererGone();
    // Ends the navigation of `generation` with `result`; a stale generation changes nothing.
    void Complete(std::uint64_t generation, std::int32_t result, const Navigation& navigation = {});
    void RequestBody(const std::shared_ptr<Answer>& answer);
    void StartVerbatimGet();
    // Stops the page in progress; user-interface thread.
    void StopPage();
    // Makes the page, with this controller's interceptor and signals.
    void MakePage();
    // Under m_mutex: the result a held site gives at once, or ResultOk when it is not held. And,
    // taking m_mutex, how long a wait of the site may still take (-1: no limit; 0: timed out).
    std::int32_t HeldResultLocked() const;
    int RemainingMs() const;
    // A wait of the site ran out of time: the site is held as timed out and its page stopped.
    void TimeOut();
    void ApplyInputEnabled(bool enabled);

    QWebEngineProfile* m_pProfile = nullptr;
    CHTMLPage* m_pPage = nullptr;
    // User-interface thread only: the page's renderer died, or the page did not end its site on its
    // own (a time-out, a stop within a site: its renderer may be busy in a script or a huge page
    // for good). The next navigation gets a new page with a renderer of its own, and the old page
    // goes with its renderer, so that no later site is charged with this one's fault. (A page
    // without a view does not always load again after its renderer died either.)
    bool m_bReplacePage = false;
    CHTMLRequestInterceptor* m_pInterceptor = nullptr;
    bool m_bInputEnabled = true; // user-interface thread only

    // Shared by the worker and the user-interface thread, under m_mutex.
    mutable std::mutex m_mutex;
    std::uint64_t m_nGeneration = 0; // the latest navigation asked for
    std::uint64_t m_nStoppedGeneration = 0; // navigations up to this one were stopped
    bool m_bWaitComplete = true; // the latest navigation has a caller waiting
    std::int32_t m_nResult = ResultOk; // the latest navigation's result, once known
    Navigation m_navigation; // and what it brought
    bool m_bResultKnown = false;
    std::shared_ptr<Answer> m_pPendingAnswer; // the body text a worker is waiting for
    bool m_bShutdown = false;
    CEvent m_hComplete; // auto-reset: the latest navigation has ended
    bool m_bInSite = false; // between BeginSite and EndSite
    SiteState m_eSiteState = SiteRunning; // a stop or time-out holds the site
    std::chrono::steady_clock::time_point m_siteDeadline;
    bool m_bSiteHasDeadline = false;

    // User-interface thread only: the navigation whose load signals count, 0 while none does.
    std::uint64_t m_nActiveGeneration = 0;
    bool m_bStartSeen = false; // the active navigation has begun loading
    QString m_strVerbatimAddress; // a GET to start from the blank page once it has loaded
};
