#pragma once

#include <QString>

// A message for the user as the program's boxes show it: its text, caption, icon and buttons. The
// window shows it in a box; the console prints its caption, ": " and its text.
struct CMessage {
    enum Icon { IconInformation, IconError };
    enum Buttons { Ok, YesNo };

    QString text;
    QString caption;
    Icon icon = IconInformation;
    Buttons buttons = Ok;

    // "Information", OK.
    static CMessage Information(const QString& text);
    // "Confirmation", Yes and No.
    static CMessage Confirmation(const QString& text);
    // "Error", OK.
    static CMessage Error(const QString& text);
};
