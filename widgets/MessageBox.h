#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the program passes through here. On screen it is a modal QMessageBox owned
// by `owner`; tests preset the next answers, and the headless mode answers through a handler of its
// own (printing the box instead of showing it). Call on the user-interface thread only.
class CMessageBox {
public:
    enum Icon { IconInformation, IconError };
    enum Buttons { Ok, YesNo };
    enum Answer { AnswerOk, AnswerYes, AnswerNo };

    struct Box {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
    };
    using Handler = std::function<Answer(QWidget* owner, const Box& box)>;

    static Answer Show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons);
    static Answer Information(QWidget* owner, const QString& text); // "Information", OK
    static Answer Error(QWidget* owner, const QString& text); // "Error", OK
    static Answer Confirm(QWidget* owner, const QString& text); // "Confirmation", Yes/No
    // The boxes that Information and Confirm show, for a view that answers them another way.
    static Box InformationBox(const QString& text);
    static Box ConfirmationBox(const QString& text);
    static Box ErrorBox(const QString& text);

    // Replaces the on-screen box (the headless mode; tests). An empty handler restores the screen.
    static void SetHandler(Handler handler);
    // Tests: answer the next box with `answer` without showing it (queued in order).
    static void SetNextAnswer(Answer answer);
    // Tests: the boxes shown (or answered) since the last call, oldest first; clears the record.
    static QList<Box> TakeShown();
};
