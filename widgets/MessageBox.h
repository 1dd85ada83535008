#pragma once

#include "platform/Message.h"

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program passes through here. On screen it is a modal QMessageBox owned
// by `owner`; tests preset the next answers, and the headless mode answers through a handler of its
// own (printing the box instead of showing it). Call on the user-interface thread only.
class CMessageBox {
public:
    using Icon = CMessage::Icon;
    using Buttons = CMessage::Buttons;
    static constexpr Icon IconInformation = CMessage::IconInformation;
    static constexpr Icon IconError = CMessage::IconError;
    static constexpr Buttons Ok = CMessage::Ok;
    static constexpr Buttons YesNo = CMessage::YesNo;
    enum Answer { AnswerOk, AnswerYes, AnswerNo };

    using Box = CMessage;
    using Handler = std::function<Answer(QWidget* owner, const Box& box)>;

    static Answer Show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons);
    static Answer Information(QWidget* owner, const QString& text); // "Information", OK
    static Answer Error(QWidget* owner, const QString& text); // "Error", OK
    static Answer Confirm(QWidget* owner, const QString& text); // "Confirmation", Yes/No
    // Shows a message as its box.
    static Answer Show(QWidget* owner, const CMessage& message);

    // Replaces the on-screen box (the headless mode; tests). An empty handler restores the screen.
    static void SetHandler(Handler handler);
    // Tests: answer the next box with `answer` without showing it (queued in order).
    static void SetNextAnswer(Answer answer);
    // Tests: the boxes shown (or answered) since the last call, oldest first; clears the record.
    static QList<Box> TakeShown();
};
