#pragma once

#include "submission/RequestMethod.h"

// Sends the three values as a form-encoded body to the script URL.
class CPostMethod : public CRequestMethod {
public:
    CPostMethod();
    std::int32_t Submit(IBrowserControl& browser, const CServerDescription& server, const CPassSettings& pass,
        CJudgement* judgement = nullptr) override;
};
