// The dialog service: the scripted one used by every screen test, and the real windows behind it.
#include "UiFixture.h"

#include "ui/languages/TsiLangDispatcher.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

using Dialogs = UiTest;

TEST_F(Dialogs, ScriptedAnswersComeInOrderAndEveryDialogIsRecorded)
{
    // The answers wait in a queue and go to the dialogs that need one: mrYes to the first
    // question, "0101" to the first input box, the cancel to the second.
    dialogs.Answer(ui::mrYes);
    dialogs.AnswerText("0101");
    dialogs.AnswerCancel();
    EXPECT_EQ(ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, ui::mbYesNo), ui::mrYes);
    EXPECT_EQ(ui::MessageDlg("Registro gravado.", ui::mtInformation, ui::mbOK), ui::mrOk);   // OK needs no script
    EXPECT_EQ(ui::InputBox("NCM", "Informe o NCM", "0000"), "0101");
    EXPECT_EQ(ui::InputBox("NCM", "Informe o NCM", "0000"), "0000");   // a cancel gives the default back

    // Asserted rather than expected because the lines below index into the list; entry 2 is the
    // first input box, after the question and the information.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[0].type, ui::mtConfirmation);
    EXPECT_EQ(dialogs.shown()[0].buttons, ui::mbYes | ui::mbNo);
    EXPECT_TRUE(dialogs.shown()[2].inputBox);
    EXPECT_EQ(dialogs.shown()[2].caption, "NCM");
    EXPECT_EQ(dialogs.shown()[2].defaultText, "0000");
    // Nothing is left over and no call ran short, so the OK message between the others took no
    // answer from the queue.
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
}

// The script throws instead of choosing an answer, so a screen that asks something its test did
// not foresee makes that test fail instead of going on with a guess.
TEST_F(Dialogs, AQuestionWithoutAScriptedAnswerIsAnError)
{
    EXPECT_THROW(ui::MessageDlg("Dados alterados. Deseja gravar o registro?", ui::mtConfirmation, ui::mbYesNoCancel),
                 std::logic_error);
}

TEST_F(Dialogs, AnInnerScriptReplacesTheOuterOneWhileItLives)
{
    {
        // Takes over as the dialog service when constructed and hands it back at the end of the
        // block, so "dentro" never reaches the outer record.
        ui::ScriptedDialogs inner;
        ui::MessageDlg("dentro", ui::mtWarning, ui::mbOK);
        EXPECT_EQ(inner.texts(), QStringList{"dentro"});
    }
    ui::MessageDlg("fora", ui::mtWarning, ui::mbOK);
    EXPECT_EQ(dialogs.texts(), QStringList{"fora"});
}

// The real window: Portuguese buttons, each mapped to its result.
TEST_F(Dialogs, TheRealMessageBoxHasPortugueseButtonsAndReturnsTheOneClicked)
{
    ui::QtDialogs real;
    QStringList captions;
    // MessageDlg blocks in its own event loop until a button is clicked. The timer is therefore
    // set first; it fires inside that loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) captions << b->text();
        // The captions are collected in a loop of their own first, since this click closes the
        // box.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Não") b->click();
    });
    EXPECT_EQ(real.MessageDlg("Deseja gravar?", ui::mtConfirmation, ui::mbYesNoCancel), ui::mrNo);
    // Qt arranges the buttons to suit the platform, so they are sorted before the comparison.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Cancelar", "Não", "Sim"}));
}

// Words that look like markup are shown as they are written.
TEST_F(Dialogs, TheRealMessageBoxShowsMarkupAsText)
{
    ui::QtDialogs real;
    // Starts with a value other than the expected one, so the test also fails if the lambda never
    // reached the box.
    Qt::TextFormat formato = Qt::AutoText;
    QString mostrado;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        formato = box->textFormat();
        // This is the object name Qt gives the label with the message. If it were not found,
        // mostrado would stay empty and the last check would fail.
        if (auto* rotulo = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) mostrado = rotulo->text();
        box->buttons().constFirst()->click();
    });
    // Under Qt::AutoText a string like this would be taken for rich text, and the user would see a
    // heading and a link instead of the words.
    const QString erro = "<h1 style='color:red'>Atualize</h1><a href='http://x.invalid/'>clique aqui</a>";
    real.MessageDlg(erro, ui::mtWarning, ui::mbOK);
    EXPECT_EQ(formato, Qt::PlainText);
    EXPECT_EQ(mostrado, erro);
}

}  // namespace

namespace {

// The real window's buttons and title follow the screens' language.
TEST_F(Dialogs, TheRealMessageBoxSpeaksTheActiveLanguage)
{
    struct Case {
        int language;
        QStringList buttons;   // sorted
        QString title;
    };
    const Case cases[] = {
        {1, {"Cancelar", "Não", "Sim"}, "Confirmação"},
        {2, {"Cancelar", "No", "Sí"}, "Confirmación"},
        {3, {"Cancel", "No", "Yes"}, "Confirm"},
    };
    ui::TsiLangDispatcher dispatcher(nullptr, "siLangDispatcher_Main");
    ui::QtDialogs real;
    for (const Case& c : cases) {
        dispatcher.SetActiveLanguage(c.language);
        // Declared inside the loop so that one language's captions do not add to the next one's.
        // The lambda holds them by reference, which works because MessageDlg returns only after
        // the lambda has closed the box.
        QStringList captions;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            for (QAbstractButton* b : box->buttons()) captions << b->text();
            // Any button will do to close the box, since only its texts matter here and the result
            // is not looked at.
            box->buttons().constFirst()->click();
        });
        real.MessageDlg("?", ui::mtConfirmation, ui::mbYesNoCancel);
        captions.sort();
        EXPECT_EQ(captions, c.buttons) << "language " << c.language;
        EXPECT_EQ(title, c.title) << "language " << c.language;
    }
}

}  // namespace
