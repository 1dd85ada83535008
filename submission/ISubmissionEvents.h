#pragma once

// What the worker of a run calls, in this order and each once: prepare the pass, submit to the
// sites, report how the run ended. All three run on the worker thread; each returns 1, which the
// worker ignores.
class ISubmissionEvents {
public:
    virtual int OnSubmissionStart() = 0;
    virtual int OnSubmissionProcess() = 0;
    virtual int OnSubmissionFinish() = 0;

protected:
    ~ISubmissionEvents() = default;
};
