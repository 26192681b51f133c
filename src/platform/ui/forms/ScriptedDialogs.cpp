/*
 * Message and input dialogs draw on one first-in, first-out queue, so replies must be queued in
 * the order the dialogs will ask, whatever their kind.
 */
#include "ui/forms/ScriptedDialogs.h"

#include <stdexcept>

namespace ui {

ScriptedDialogs::ScriptedDialogs() : previous_(SetDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // Nested instances must go in reverse order of creation, or this reinstalls the wrong service.
    SetDialogs(previous_);
}

void ScriptedDialogs::Answer(int modalResult)
{
    answers_.push_back({modalResult, {}});
}

void ScriptedDialogs::AnswerText(const QString& text)
{
    answers_.push_back({mrOk, text});
}

void ScriptedDialogs::AnswerCancel()
{
    answers_.push_back({mrCancel, {}});
}

ScriptedDialogs::Reply ScriptedDialogs::next(const QString& what)
{
    if (answers_.empty()) throw std::logic_error("No scripted answer for: " + what.toStdString());
    Reply reply = answers_.front();
    answers_.pop_front();
    return reply;
}

int ScriptedDialogs::MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons)
{
    // Recorded before the reply is sought, so a dialog that throws for lack of one is still
    // listed.
    shown_.push_back({false, Msg, DlgType, Buttons, {}, {}});
    if (Buttons == mbOK) return mrOk;
    return next(Msg).result;
}

QString ScriptedDialogs::InputBox(const QString& Caption, const QString& Prompt, const QString& Default)
{
    shown_.push_back({true, Prompt, mtInformation, mbOKCancel, Caption, Default});
    const Reply reply = next(Prompt);
    // Answer(mrOk) queues no text, so here it gives an empty string, not Default.
    return reply.result == mrOk ? reply.text : Default;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Shown& s : shown_) list << s.text;
    return list;
}

}  // namespace ui
