#pragma once

#include "submission/RequestMethod.h"

// Sends the three values as a form-encoded body to the script URL.
class CPostMethod : public CRequestMethod {
public:
    CPostMethod();
    std::int32_t Submit(IBrowserControl& browser, CServerDescription server, CAppSettings settings, CCategory category,
        CJudgement* judgement = nullptr) override;
};
