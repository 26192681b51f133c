#pragma once
// A dialog service for tests: records every dialog asked for and answers from a queue. It installs
// itself while it lives.
#include "ui/forms/Dialogs.h"

#include <deque>
#include <vector>

namespace ui {

class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        bool inputBox = false;
        QString text;          // the message, or the input box's prompt
        TMsgDlgType type = mtInformation;
        TMsgDlgButtons buttons = 0;
        QString caption;       // input box only
        QString defaultText;   // input box only
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // Queues the answer to the next message dialog (mrYes, mrNo...).
    void Answer(int modalResult);
    // Queues the answer to the next input box: the text typed, or a cancel.
    void AnswerText(const QString& text);
    void AnswerCancel();

    // A message with only an OK button is answered OK without taking from the queue; any other
    // dialog without a queued answer raises std::logic_error naming it.
    int MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) override;
    QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) override;

    const std::vector<Shown>& shown() const { return shown_; }
    // The texts of the dialogs shown, in order.
    QStringList texts() const;
    size_t pendingAnswers() const { return answers_.size(); }

private:
    struct Reply {
        int result;
        QString text;
    };
    Reply next(const QString& what);
    std::vector<Shown> shown_;
    std::deque<Reply> answers_;
    DialogService* previous_;
};

}  // namespace ui
