/*
 * Turns an exception into a modal window with a readable message and keeps the raw one for the
 * clipboard. Translate is the entry: an accounting refusal goes through ProcessaContabilizacao
 * first, and the window opens for it only when nothing was listed. Translate fills
 * sMensagemTecnica and Memo1 before ShowModal, and the copy command reads both back.
 */
#include "U_Erro.h"

#include "ErrorMessages.h"
#include "db/Exceptions.h"
#include "db/TQuery.h"
#include "resources/Glyphs.h"
#include "resources/Pictures.h"
#include "ui/forms/TApplication.h"
#include "ui/forms/TMenuItem.h"
#include "ui/forms/TPopupMenu.h"
#include "ui/forms/TSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>

ui::OnDemandForm<TF_Erro> F_Erro;

TF_Erro::TF_Erro(QObject* owner, ui::TBuild when) : ui::TForm(owner, QStringLiteral("F_Erro"))
{
    Build(when, [this] { buildControls(); });
}

void TF_Erro::buildControls()
{
    setWindowTitle(QStringLiteral("Mensagem"));
    // Without a frame there is no title bar to close by: the OK button and the menu's Fechar both
    // end in SpeedButton1Click.
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture is a row taller than the window: the label keeps to the window.
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(Pictures::ErrorBackground());

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(Pictures::ExclamationIcon());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; background: white; }"));

    SpeedButton1 = new ui::TSpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->OnClick = [this](QObject* sender) { SpeedButton1Click(sender); };

    PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->Add(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->OnClick = [this](QObject* sender) { Copiarinformaestcnicas1Click(sender); };
    Fechar1 = PopupMenu1->Add(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return));
    Fechar1->OnClick = [this](QObject* sender) { SpeedButton1Click(sender); };
    PopupMenu1->Attach(Memo1);
    Glyphs::Apply(this);
}

void TF_Erro::Translate(QObject*, const std::exception& E)
{
    const QString message = ui::ExceptionMessage(E);
    // The pointer cast gives null for an exception of another type instead of throwing, so engine
    // is tested before each use.
    const auto* engine = dynamic_cast<const db::EDBEngineError*>(&E);
    // With nothing recorded there is nothing to list: the refusal is shown as any other error,
    // rather than the operation failing without a word.
    if (engine && engine->kind() == db::ErrorKind::Application && engine->number() == hostdb::kAccountingRefusal
        && ProcessaContabilizacao())
        return;
    sMensagemTecnica = message;
    // An engine error is worded from its detail (kind, table, constraint and so on), any other
    // from its message alone.
    Memo1->setPlainText(engine ? hostdb::userMessage(engine->detail(), message) : hostdb::userMessage(message));
    ShowModal();
}

// Runs inside the error handler and changes the database, so Translate calls it last in its
// condition, after kind and number have matched.
bool TF_Erro::ProcessaContabilizacao()
{
    auto executa = [this](const QString& bloco) {
        db::TQuery q(this, QStringLiteral("Q_Contabilizacao"));
        q.SQL().Add(bloco);
        q.ExecSQL();
    };
    // The leading blanks keep BEGIN apart from the name that follows; before END the semicolon
    // does it.
    executa(QStringLiteral("BEGIN") + QStringLiteral("  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") + QStringLiteral("END;"));
    auto zera = [&] {
        executa(QStringLiteral("BEGIN") + QStringLiteral("  KELBA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
                QStringLiteral("  DELETE KELBA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
    };
    // The recorded rows go whatever happens while they are shown.
    bool listadas = false;
    try {
        // With no callback set this is false, the rows are still cleared, and Translate shows the
        // ordinary message.
        listadas = MostraInconsistenciasContabeis && MostraInconsistenciasContabeis();
    } catch (...) {
        // Should clearing fail here as well, its exception leaves in place of the one from the
        // listing.
        zera();
        throw;
    }
    zera();
    return listadas;
}

void TF_Erro::SpeedButton1Click(QObject*) { SetModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    // Line ends are first reduced to \n and then all widened, so "a\r\nb\nc" becomes
    // "a\r\nb\r\nc"; widening directly would turn the first into \r\r\n.
    auto crlf = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n")); };
    const QString text = QStringLiteral("****** Mensagem Exibida ******\r\n") + crlf(Memo1->toPlainText()) + QStringLiteral("\r\n") +
                         QStringLiteral("\r\n") + QStringLiteral("****** Mensagem Técnica ******\r\n") + crlf(sMensagemTecnica) +
                         QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}
