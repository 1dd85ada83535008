#pragma once

#include "submission/RequestMethod.h"

// Sends the three values in the query of the script URL.
class CGetMethod : public CRequestMethod {
public:
    CGetMethod();
    std::int32_t Submit(IBrowserControl& browser, const CServerDescription& server, const CPassSettings& pass,
        CJudgement* judgement = nullptr) override;
};
