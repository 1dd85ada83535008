#pragma once

#include <memory>

class QWebEngineProfile;

// The browser's profile: off the record (no cookies, cache or history reach the disk), with no
// HTTP cache and every download cancelled. Every page controller of a pass shares one.
//
// Its owner keeps it alive longer than every page made in it (page controllers, then the profile),
// and both go before the application object. User-interface thread only.
class CBrowserProfile {
public:
    CBrowserProfile();
    ~CBrowserProfile();
    CBrowserProfile(const CBrowserProfile&) = delete;
    CBrowserProfile& operator=(const CBrowserProfile&) = delete;

    QWebEngineProfile* Get() const { return m_pProfile.get(); }

    // Called by main() before the application object exists. The browser view is drawn by Qt
    // Quick's software renderer unless the environment names another (QT_QUICK_BACKEND). Each
    // renderer's JavaScript heap is bounded (kJavaScriptFlags, added to QTWEBENGINE_CHROMIUM_FLAGS
    // unless those name --js-flags already). The browser's sandbox is not touched here: main()
    // checks it.
    static void PrepareEnvironment();
    static const char kJavaScriptFlags[];

private:
    std::unique_ptr<QWebEngineProfile> m_pProfile;
};
