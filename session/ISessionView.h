#pragma once

#include "submission/IRunView.h"

#include <QString>

// What a session needs of the face that shows it (the main window or the headless console): the
// run's view, and a place for the errors of loading and saving its files. ShowError is called on
// the user-interface thread only.
class ISessionView : public IRunView {
public:
    // An "Error" box with an OK button.
    virtual void ShowError(const QString& text) = 0;

protected:
    ~ISessionView() = default;
};
