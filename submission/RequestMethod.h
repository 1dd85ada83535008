#pragma once

#include "data/ServerDescription.h"
#include "platform/Lockable.h"
#include "submission/PassSettings.h"
#include "submission/SiteOutcome.h"

#include <QString>

#include <cstdint>
#include <optional>

class IBrowserControl;

// A way of sending the three values to a site's script ("GET" or "POST") and judging the answer.
class CRequestMethod : public CLockable {
public:
    CRequestMethod() = default;
    CRequestMethod(const CRequestMethod&) = delete;
    CRequestMethod& operator=(const CRequestMethod&) = delete;

    QString GetName() const;
    bool IsSameName(const CRequestMethod& other) const;

    // Sends the request through `browser` and returns 0 when the site accepted the PAD (its answer
    // page came with a status below 400, is not empty and holds the sought substring), 1 otherwise,
    // a failed request included. With `judgement`, also says what the site's answer was.
    virtual std::int32_t Submit(IBrowserControl& browser, const CServerDescription& server, const CPassSettings& pass,
        CJudgement* judgement = nullptr)
        = 0;

protected:
    explicit CRequestMethod(const QString& name);

    // Performs the navigation and judges its answer.
    static std::int32_t SubmitAndJudge(IBrowserControl& browser, const QString& address,
        const std::optional<QString>& postData, const QString& sought, CJudgement* judgement);
    // "pad=<url>&cat=<encoded category>&email=<address>", shared by both methods.
    static QString BuildVariables(const CServerDescription& server, const CPassSettings& pass);

private:
    QString m_strName;
};
