#pragma once

#include <QString>

struct CPassInfo;
struct CSiteResult;

// Where the run keeps the record of a pass. Keeping it never stops the pass: a call returns the
// text of the first failure (which the run shows once, in a box and the log) and an empty text
// otherwise.
class IPassRecord {
public:
    // A new pass begins; the record of an earlier one is closed.
    [[nodiscard]] virtual QString Begin(const CPassInfo& pass) = 0;
    // A site has ended (also one that a stop or a pause ended).
    [[nodiscard]] virtual QString Add(const CSiteResult& result) = 0;
    // The pass has ended, was stopped, or the program closes during it; may come more than once.
    [[nodiscard]] virtual QString Finish() = 0;
    // The pass's page, once Finish has written it; empty otherwise.
    virtual QString ReportPath() const = 0;

protected:
    ~IPassRecord() = default;
};
