/*
 * Routes each message box through one Show method, which records it and then takes the answer from
 * the first source that has one: the queued answers, the installed handler, or a real QMessageBox.
 * The shorthands for information, error and confirmation build a CMessage and end up in the same
 * place. All of them share one static State.
 */
#include "widgets/MessageBox.h"

#include <QList>
#include <QMessageBox>

namespace {

struct State {
    CMessageBox::Handler handler;
    QList<CMessageBox::Answer> nextAnswers;
    QList<CMessageBox::Box> shown;
};

// Built on first use, so it is ready whenever the first caller arrives.
State& TheState()
{
    static State state;
    return state;
}

CMessageBox::Answer ShowOnScreen(QWidget* owner, const CMessageBox::Box& box)
{
    QMessageBox message(box.icon == CMessageBox::IconError ? QMessageBox::Critical : QMessageBox::Information,
        box.caption, box.text, box.buttons == CMessageBox::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
        owner);
    // The text may quote a site, a PAD or a list: shown as written, never guessed to be markup.
    message.setTextFormat(Qt::PlainText);
    // Closing the box or pressing Esc thus answers No, not Yes.
    if (box.buttons == CMessageBox::YesNo)
        message.setEscapeButton(QMessageBox::No);
    const int result = message.exec();
    // A box with just an OK button gives the same answer however it was closed.
    if (box.buttons == CMessageBox::Ok)
        return CMessageBox::AnswerOk;
    return result == QMessageBox::Yes ? CMessageBox::AnswerYes : CMessageBox::AnswerNo;
}

} // namespace

CMessageBox::Answer CMessageBox::Show(
    QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    State& state = TheState();
    const Box box { text, caption, icon, buttons };
    // Recorded before an answer is sought, so a handler that calls TakeShown finds this box in the
    // list.
    state.shown.append(box);
    if (!state.nextAnswers.isEmpty())
        return state.nextAnswers.takeFirst();
    if (state.handler)
        return state.handler(owner, box);
    return ShowOnScreen(owner, box);
}

CMessageBox::Answer CMessageBox::Show(QWidget* owner, const CMessage& message)
{
    return Show(owner, message.text, message.caption, message.icon, message.buttons);
}

CMessageBox::Answer CMessageBox::Information(QWidget* owner, const QString& text)
{
    return Show(owner, CMessage::Information(text));
}

CMessageBox::Answer CMessageBox::Error(QWidget* owner, const QString& text)
{
    return Show(owner, CMessage::Error(text));
}

CMessageBox::Answer CMessageBox::Confirm(QWidget* owner, const QString& text)
{
    return Show(owner, CMessage::Confirmation(text));
}

void CMessageBox::SetHandler(Handler handler)
{
    TheState().handler = std::move(handler);
}

// Answers queue up: each serves one Show call, in the order they were added.
void CMessageBox::SetNextAnswer(Answer answer)
{
    TheState().nextAnswers.append(answer);
}

QList<CMessageBox::Box> CMessageBox::TakeShown()
{
    QList<Box> shown;
    // The swap empties the record, so the next call returns just the boxes shown since.
    shown.swap(TheState().shown);
    return shown;
}
